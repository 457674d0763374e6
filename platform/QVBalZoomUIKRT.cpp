/*
 * The zoom overlay over the graphics service (group 57) and the resource service (group 143).
 * The zoom value, the bar rectangle and the bitmaps are the module's zoom state (QVBalUtil);
 * the icon rectangles, their home positions, the limit flags and the drag are kept here.
 */
#include "platform/QVBalZoomUIKRT.h"

#include "krt/KrtResourceService.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalService.h"
#include "platform/QVBalUtil.h"

#include <string.h>

/* Layout of the overlay, pixels. */
#define QVBAL_ZOOM_SIDE_THRESHOLD 115
#define QVBAL_ZOOM_DISTANCE_X 30
#define QVBAL_ZOOM_POPUP_GAP 1
#define QVBAL_ZOOM_POPUP_LIFT 13
#define QVBAL_ZOOM_GAP_Y 5
#define QVBAL_ZOOM_MARGIN 5

static const char kQVBalZoomResourceFile[] = "QVBrowserRsrc.rbm";

/* Indexes of the bitmaps in the zoom state. */
enum { ZOOM_IN,
    ZOOM_IN_DIM,
    ZOOM_OUT,
    ZOOM_OUT_DIM,
    ZOOM_BAR,
    ZOOM_POPUP,
    ZOOM_BITMAP_COUNT };

static const int kQVBalZoomItems[ZOOM_BITMAP_COUNT] = { QVBAL_ZOOM_ITEM_IN, QVBAL_ZOOM_ITEM_IN_DIM, QVBAL_ZOOM_ITEM_OUT,
    QVBAL_ZOOM_ITEM_OUT_DIM, QVBAL_ZOOM_ITEM_BAR, QVBAL_ZOOM_ITEM_POPUP };

static struct {
    QVBalZoomRect zoomIn;
    QVBalZoomRect zoomOut;
    QVBalZoomRect bar;
    QVBalZoomRect popup;
    QVBalZoomRect zoomInHome;
    QVBalZoomRect zoomOutHome;
    int minimumReached;
    int maximumReached;
    float drag;
    int popupEnabled;
} sQVBalZoomUIVar;

/* Returns the graphics service, or null. */
static const KrtGraphicsService* qvbalZoomGraphics(void)
{
    return (const KrtGraphicsService*)QVBalGetGroup(KRT_GROUP_GRAPHICS);
}

/* Returns the resource service, or null. */
static const KrtResourceService* qvbalZoomResources(void)
{
    return (const KrtResourceService*)QVBalGetGroup(KRT_GROUP_RESOURCE);
}

/* Returns bitmap index of the zoom state (null when not loaded). */
static KrtBitmap* qvbalZoomBitmap(int index)
{
    return (KrtBitmap*)QVBalZoomGetState()->bitmaps[index];
}

/* Loads the bitmaps not loaded yet; those the resource file lacks stay null. */
static void qvbalZoomLoadBitmaps(void)
{
    const KrtResourceService* resources = qvbalZoomResources();
    QVBalZoomState* state = QVBalZoomGetState();
    int i;
    if (!resources || !resources->ResLoadBitmap)
        return;
    for (i = 0; i < ZOOM_BITMAP_COUNT; ++i) {
        if (!state->bitmaps[i])
            state->bitmaps[i] = resources->ResLoadBitmap(kQVBalZoomResourceFile, kQVBalZoomItems[i]);
    }
}

/* Draws bitmap at the rectangle's corner; returns 1 when it was drawn. */
static int qvbalZoomDraw(QVBalGCHandle gc, const KrtBitmap* bitmap, const QVBalZoomRect* at)
{
    const KrtGraphicsService* g = qvbalZoomGraphics();
    if (!bitmap || !g || !g->GcDrawBitmap)
        return 0;
    return g->GcDrawBitmap(gc, at->x, at->y, bitmap) ? 1 : 0;
}

/* Sets the size of rect to the bitmap's (0 x 0 without one). */
static void qvbalZoomSize(QVBalZoomRect* rect, const KrtBitmap* bitmap)
{
    rect->width = bitmap ? bitmap->width : 0;
    rect->height = bitmap ? bitmap->height : 0;
}

/* Reads the screen's top and height from the window's GC; returns 1, or 0 without a GC. */
static int qvbalZoomScreen(QVBalWindowHandle window, int* top, int* height)
{
    KrtGCInfo info;
    QVBalGCHandle gc = QVBalCreateClientGC(window);
    if (gc == QVBAL_INVALID_GC)
        return 0;
    memset(&info, 0, sizeof(info));
    QVBalGetGCInfo(gc, &info);
    QVBalDeleteGC(gc);
    *top = info.y;
    *height = info.height;
    return 1;
}

/* Places the icons, the bar and the popup for a zoom starting at (x, y) on a screen of
 * height screenHeight. */
static void qvbalZoomLayout(int x, int y, int screenHeight)
{
    QVBalZoomState* state = QVBalZoomGetState();
    qvbalZoomSize(&sQVBalZoomUIVar.zoomIn, qvbalZoomBitmap(ZOOM_IN));
    qvbalZoomSize(&sQVBalZoomUIVar.zoomOut, qvbalZoomBitmap(ZOOM_OUT));
    qvbalZoomSize(&sQVBalZoomUIVar.bar, qvbalZoomBitmap(ZOOM_BAR));
    qvbalZoomSize(&sQVBalZoomUIVar.popup, qvbalZoomBitmap(ZOOM_POPUP));
    QVBalZoomRect* in = &sQVBalZoomUIVar.zoomIn;
    QVBalZoomRect* out = &sQVBalZoomUIVar.zoomOut;
    QVBalZoomRect* bar = &sQVBalZoomUIVar.bar;
    QVBalZoomRect* popup = &sQVBalZoomUIVar.popup;
    if (x > QVBAL_ZOOM_SIDE_THRESHOLD) {
        in->x = x - QVBAL_ZOOM_DISTANCE_X - in->width;
        popup->x = in->x - QVBAL_ZOOM_POPUP_GAP - popup->width;
    } else {
        in->x = x + QVBAL_ZOOM_DISTANCE_X;
        popup->x = in->x + in->width + QVBAL_ZOOM_POPUP_GAP;
    }
    out->x = in->x;
    bar->x = in->x;
    bar->y = y;
    in->y = y - in->height - QVBAL_ZOOM_GAP_Y;
    if (in->y < QVBAL_ZOOM_MARGIN) {
        in->y = QVBAL_ZOOM_MARGIN;
        bar->y = QVBAL_ZOOM_MARGIN + in->height + QVBAL_ZOOM_GAP_Y;
    }
    out->y = bar->y + bar->height + QVBAL_ZOOM_GAP_Y;
    if (out->y + out->height > screenHeight - QVBAL_ZOOM_MARGIN) {
        out->y = screenHeight - QVBAL_ZOOM_MARGIN - out->height;
        bar->y = out->y - QVBAL_ZOOM_GAP_Y - bar->height;
        in->y = bar->y - QVBAL_ZOOM_GAP_Y - in->height;
    }
    popup->y = bar->y - QVBAL_ZOOM_POPUP_LIFT;
    sQVBalZoomUIVar.zoomInHome = *in;
    sQVBalZoomUIVar.zoomOutHome = *out;
    state->barRect[0] = bar->x;
    state->barRect[1] = bar->y;
    state->barRect[2] = bar->width;
    state->barRect[3] = bar->height;
}

/* Lays out and draws the overlay for a zoom starting at (x, y); returns 1, or 0 after a
 * trace when no GC could be made or a bitmap could not be drawn. */
int QVBalDrawZoomBitmap(QVBalGCHandle screenGC, int x, int y, QVBalWindowHandle window)
{
    KrtGCInfo info;
    QVBalGCHandle gc;
    int result = 0;
    (void)screenGC;
    gc = QVBalCreateClientGC(window);
    if (gc == QVBAL_INVALID_GC) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDrawZoomBitmap : QVBalCreateClientGC :  hScreenGC == INVALID_HOBJ \n");
        return 0;
    }
    memset(&info, 0, sizeof(info));
    QVBalGetGCInfo(gc, &info);
    qvbalZoomLoadBitmaps();
    sQVBalZoomUIVar.drag = 0.0f;
    qvbalZoomLayout(x, y, info.height);
    if (!qvbalZoomDraw(gc, qvbalZoomBitmap(ZOOM_IN), &sQVBalZoomUIVar.zoomIn))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDrawZoomBitmap : QVBalDrawBitmap : m_pBmpZoomIn failed\n");
    else if (!qvbalZoomDraw(gc, qvbalZoomBitmap(ZOOM_OUT), &sQVBalZoomUIVar.zoomOut))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDrawZoomBitmap : QVBalDrawBitmap : m_pBmpZoomOut failed\n");
    else if (!qvbalZoomDraw(gc, qvbalZoomBitmap(ZOOM_BAR), &sQVBalZoomUIVar.bar))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDrawZoomBitmap : QVBalDrawBitmap : m_pBmpZoomBar failed\n");
    else if (sQVBalZoomUIVar.popupEnabled == 1 && !qvbalZoomDraw(gc, qvbalZoomBitmap(ZOOM_POPUP), &sQVBalZoomUIVar.popup))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDrawZoomBitmap : QVBalDrawBitmap : m_pBmpPopup failed\n");
    else
        result = 1;
    QVBalDeleteGC(gc);
    return result;
}

/* Draws icon index at its rectangle for DrawPageZoomedIcon; returns 1, or 0 after a trace. */
static int qvbalZoomDrawIcon(QVBalGCHandle gc, int index, const QVBalZoomRect* at)
{
    static const char* const failures[ZOOM_BITMAP_COUNT] = {
        "DrawPageZoomedIcon : QVBalDrawBitmap : m_pBmpZoomIn failed\n",
        "DrawPageZoomedIcon : QVBalDrawBitmap : m_pBmpZoomInDim failed\n",
        "DrawPageZoomedIcon : QVBalDrawBitmap : m_pBmpZoomOut failed\n",
        "DrawPageZoomedIcon : QVBalDrawBitmap : m_pBmpZoomOutDim failed\n",
        NULL,
        NULL,
    };
    if (qvbalZoomDraw(gc, qvbalZoomBitmap(index), at))
        return 1;
    if (failures[index])
        QVBalDebug(QVBAL_TRACE_ERROR, failures[index]);
    return 0;
}

/* Draws the icons again at their rectangles, dimmed at a limit, and the bar; returns 1, or 0
 * after a trace for an invalid GC, a missing bitmap or a failed drawing. */
int DrawPageZoomedIcon(QVBalGCHandle screenGC, QVBalWindowHandle window)
{
    (void)window;
    if (screenGC == QVBAL_INVALID_GC) {
        QVBalDebug(QVBAL_TRACE_ERROR, "DrawPageZoomedIcon : hScreenGC == INVALID_HOBJ\n");
        return 0;
    }
    if (!qvbalZoomBitmap(ZOOM_IN) || !qvbalZoomBitmap(ZOOM_OUT) || !qvbalZoomBitmap(ZOOM_BAR) || !qvbalZoomBitmap(ZOOM_IN_DIM) || !qvbalZoomBitmap(ZOOM_OUT_DIM)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "DrawPageZoomedIcon : m_pBmpZoomIn == NULL || m_pBmpZoomOut == NULL || m_pBmpZoomBar || sQVBalZoomUIVar.m_pBmpZoomInDim == NULL || sQVBalZoomUIVar.m_pBmpZoomOutDim == NULL\n");
        return 0;
    }
    if (!qvbalZoomDrawIcon(screenGC, sQVBalZoomUIVar.maximumReached ? ZOOM_IN_DIM : ZOOM_IN, &sQVBalZoomUIVar.zoomIn))
        return 0;
    if (!qvbalZoomDrawIcon(screenGC, sQVBalZoomUIVar.minimumReached ? ZOOM_OUT_DIM : ZOOM_OUT, &sQVBalZoomUIVar.zoomOut))
        return 0;
    qvbalZoomDraw(screenGC, qvbalZoomBitmap(ZOOM_BAR), &sQVBalZoomUIVar.bar);
    return 1;
}

/* Moves the icons by the drag dy and works out the zoom value; at a limit the icon that moved
 * goes back and the value stays at the limit. */
void QVBalZoomMove(int dx, int dy, QVBalWindowHandle window, float current, float minimum, float maximum)
{
    QVBalZoomState* state = QVBalZoomGetState();
    QVBalZoomRect* in = &sQVBalZoomUIVar.zoomIn;
    QVBalZoomRect* out = &sQVBalZoomUIVar.zoomOut;
    QVBalZoomRect previousIn = *in;
    QVBalZoomRect previousOut = *out;
    float previousDrag = sQVBalZoomUIVar.drag;
    int top = 0;
    int height = 0;
    double factor;
    float d;
    QVBalDebug(QVBAL_TRACE_UI, "QVBalZoomMove called : zoomX : %d, zoomY : %d\n", dx, dy);
    sQVBalZoomUIVar.minimumReached = 0;
    sQVBalZoomUIVar.maximumReached = 0;
    qvbalZoomScreen(window, &top, &height);
    /* Without a screen height the drag means no zoom. */
    if (height <= 0)
        return;
    if (dy < 0) {
        if (in->y < sQVBalZoomUIVar.zoomInHome.y) {
            in->y -= dy;
            if (in->y > sQVBalZoomUIVar.zoomInHome.y)
                in->y = sQVBalZoomUIVar.zoomInHome.y;
        } else {
            int lowest = top + height - out->height - QVBAL_ZOOM_MARGIN;
            out->y -= dy;
            if (out->y > lowest)
                out->y = lowest;
        }
    } else if (dy > 0) {
        if (out->y > sQVBalZoomUIVar.zoomOutHome.y) {
            out->y -= dy;
            if (out->y < sQVBalZoomUIVar.zoomOutHome.y)
                out->y = sQVBalZoomUIVar.zoomOutHome.y;
        } else {
            in->y -= dy;
            if (in->y < top + QVBAL_ZOOM_MARGIN)
                in->y = top + QVBAL_ZOOM_MARGIN;
        }
    }
    QVBalDebug(QVBAL_TRACE_UI, "QVBalZoomMove : m_rectZoomIn.x : %d, m_rectZoomIn.y : %d\n", in->x, in->y);
    QVBalDebug(QVBAL_TRACE_UI, "QVBalZoomMove : m_rectZoomOut.x : %d, m_rectZoomOut.y : %d\n", out->x, out->y);
    sQVBalZoomUIVar.drag += (float)dy;
    d = sQVBalZoomUIVar.drag;
    factor = 1.0 + (double)(d < 0 ? -d : d) * 2.0 / (double)height;
    state->value = d >= 0 ? (float)(current * factor) : (float)(current / factor);
    if (state->value < minimum) {
        *out = previousOut;
        sQVBalZoomUIVar.drag = previousDrag;
        state->value = minimum;
        sQVBalZoomUIVar.minimumReached = 1;
    } else if (state->value > maximum) {
        *in = previousIn;
        sQVBalZoomUIVar.drag = previousDrag;
        state->value = maximum;
        sQVBalZoomUIVar.maximumReached = 1;
    }
    QVBalDebug(QVBAL_TRACE_UI, "QVBalZoomMove : zoomValue : %f \n", (double)state->value);
}

/* Sets whether the popup is drawn (only 1 draws it). */
void QVBalSetZoomPopup(int value)
{
    sQVBalZoomUIVar.popupEnabled = value;
}

/* Gives the six bitmaps back to the resource service and clears their handles; the drag
 * starts again from nothing. */
void QVBalFreeZoomBitmaps(void)
{
    const KrtResourceService* resources = qvbalZoomResources();
    QVBalZoomState* state = QVBalZoomGetState();
    int i;
    for (i = 0; i < ZOOM_BITMAP_COUNT; ++i) {
        if (state->bitmaps[i] && resources && resources->ResFreeBitmap)
            resources->ResFreeBitmap((KrtBitmap*)state->bitmaps[i]);
        state->bitmaps[i] = NULL;
    }
    sQVBalZoomUIVar.drag = 0.0f;
}

/* Copies one of the overlay's rectangles; returns 1, or 0 for an unknown index. */
int QVBalZoomGetRect(int index, QVBalZoomRect* rect)
{
    const QVBalZoomRect* rects[] = { &sQVBalZoomUIVar.zoomIn, &sQVBalZoomUIVar.zoomOut, &sQVBalZoomUIVar.bar, &sQVBalZoomUIVar.popup };
    if (!rect || index < 0 || index > 3)
        return 0;
    *rect = *rects[index];
    return 1;
}

/* Returns 1 when the last move reached the minimum, 2 the maximum, else 0. */
int QVBalZoomGetLimit(void)
{
    if (sQVBalZoomUIVar.minimumReached)
        return 1;
    return sQVBalZoomUIVar.maximumReached ? 2 : 0;
}
