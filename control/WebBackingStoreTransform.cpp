/*
 * Keeps a web page painted in an off-screen bitmap and copies the visible part to the window, so a
 * short scroll needs no repaint. Positions and page rects are in content pixels, while bitmap and
 * window sizes are in device pixels, with m_zoom converting between them. Changed content gathers
 * in m_dirtyRegion; updateBackingStore lays out, paints it into the bitmap and queues it in
 * m_windowUpdateRegion, from which PaintToWindow copies and flushes, drawing the scroll bars last.
 * Scrolling moves the view and shifts the bitmap only when the view leaves it. Zooming and
 * rotating resize the bitmap, paint from the page origin and then scroll back, so the bitmap keeps
 * containing the view.
 */
#include "control/WebBackingStore.h"

#include "control/WebControl.h"
#include "engine/history/HistoryItem.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "port/platform/qvb/PlatformScrollbar.h"
#include "platform/QVBalZoomUIKRT.h"
#include "port/platform/sgl/PlatformGraphicsContext.h"
#include "sgl/SglBitmap.h"
#include "sgl/SglCanvas.h"
#include "sgl/SglRegion.h"

#include <math.h>

using namespace WebCore;

namespace WebControl {

namespace {

    const float defaultZoom = 1.0f;
    const float defaultMinimumZoom = 0.33f;
    const float defaultMaximumZoom = 2.0f;
    const float defaultLayoutScale = 1.0f;
    // The share of total memory that may be in use once a new bitmap is counted in. The mini ratio
    // is looser, so the change to a small bitmap can still pass when an ordinary resize would be
    // refused.
    const double memoryRatio = 0.81;
    const double miniMemoryRatio = 0.86;
    const uint32_t updateThrottleMilliseconds = 5000;
    const char* const updateTimerName = "WebBackingStoreUpdate";
    const uint32_t touchScrollBarMilliseconds = 2000;
    const char* const touchScrollBarTimerName = "WebBackingStoreScrollBar";

    void report(const char* expression)
    {
        // The file and line recorded are those of this helper, so the expression text is what
        // tells one caller from another.
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT", expression, __FILE__, __LINE__);
    }

    // A one-shot timer of the window manager, started at once; -1 (reported) when it cannot be made.
    QVBalTimerHandle startNamedTimer(const char* name, uint32_t milliseconds, QVBalTimerCallback callback, void* param, const char* invalidReport)
    {
        QVBalTimerHandle timer = QVBalCreateTimerAt(name, __FILE__, __LINE__);
        if (timer == -1) {
            report(invalidReport);
            return -1;
        }
        // A failed start is only reported. The handle is returned all the same, so the caller owns
        // it and has to destroy it.
        if (QVBalStartTimer(timer, milliseconds, callback, param) != 1)
            report("bResult");
        return timer;
    }

    // Takes the handle by reference and sets it back to -1, which makes a second call harmless and
    // lets callers test the handle to see whether a timer exists.
    void destroyNamedTimer(QVBalTimerHandle& timer)
    {
        if (timer == -1)
            return;
        QVBalDestroyTimerAt(timer, __FILE__, __LINE__);
        timer = -1;
    }

    // The width is widened before the multiplication: 50000 by 50000 is 2.5 billion, too much for
    // a 32-bit int.
    int64_t area(const IntRect& rect) { return static_cast<int64_t>(rect.width()) * rect.height(); }

    // Turns a device-pixel size into content pixels. The origin is passed through untouched
    // because callers give it in content pixels already: a 240 wide control at zoom 0.5 shows 480
    // content pixels. Fractions are cut off.
    IntRect scaled(const IntRect& rect, float zoom)
    {
        return IntRect(rect.x(), rect.y(), static_cast<int>(rect.width() / zoom), static_cast<int>(rect.height() / zoom));
    }

} // namespace

WebBackingStore::WebBackingStore(WebControl* control)
    : m_control(control)
    , m_dirtyRegion(new SglRegion)
    , m_windowUpdateRegion(new SglRegion)
    , m_minimumZoom(defaultMinimumZoom)
    , m_maximumZoom(defaultMaximumZoom)
    , m_layoutScale(defaultLayoutScale)
{
    m_horizontalScrollbar = std::make_unique<PlatformScrollbar>(this, HorizontalScrollbar, RegularScrollbar);
    m_verticalScrollbar = std::make_unique<PlatformScrollbar>(this, VerticalScrollbar, RegularScrollbar);
    // The scroll bars exist by now, because the new window GC is handed to both of them just
    // below.
    m_hWindowGC = QVBalCreateClientGC(control->parentWindow());
    if (m_hWindowGC == QVBAL_INVALID_GC)
        report("m_hWindowGC != INVALID_HOBJ");
    m_horizontalScrollbar->setGraphicsContextHandle(m_hWindowGC);
    m_verticalScrollbar->setGraphicsContextHandle(m_hWindowGC);
    int bitsPerPixel = 16;
    // The depth must be known before resizeBitmap runs, since createBitmapGC and the context
    // format both go by m_32bit. If the query fails, the store stays at 16 bits.
    if (m_hWindowGC != QVBAL_INVALID_GC && QVBalGetGCBitmapInfo(m_hWindowGC, nullptr, nullptr, &bitsPerPixel) && bitsPerPixel == 32)
        m_32bit = true;
    // A 32-bit window composes the page over what lies below it: no white base.
    Frame* frame = control->mainFrame();
    if (m_32bit && frame && frame->view())
        frame->view()->setTransparent(true);
    m_lastControlRect = controlRect();
    // The first bitmap is only as large as the control; the larger size comes with a later
    // resizeBitmap call, such as the one in RotateBackingStore or resetForNewPage.
    resizeBitmap(controlRect().size());
    if (m_backingStoreGC == QVBAL_INVALID_GC)
        report("m_backingStoreGC != INVALID_HOBJ");
    addWindowUpdateRect(controlRect(), false);
}

WebBackingStore::~WebBackingStore()
{
    // The timers go first: their callbacks hold a raw pointer to this object.
    destroyUpdateTimer();
    destroyTouchScrollBarTimer();
    PlatformGraphicsContext::destroy(m_bitmapContext);
    PlatformGraphicsContext::destroy(m_windowContext);
    if (m_backingStoreGC != QVBAL_INVALID_GC)
        QVBalDeleteGC(m_backingStoreGC);
    if (m_hWindowGC != QVBAL_INVALID_GC)
        QVBalDeleteGC(m_hWindowGC);
    delete m_dirtyRegion;
    delete m_windowUpdateRegion;
}

IntRect WebBackingStore::controlRect() const { return IntRect(0, 0, m_control->width(), m_control->height()); }

// The page size in content pixels, but never less than what the control shows at this zoom. A 100
// wide page in a 240 wide control at zoom 0.5 counts as 480, so the scroll limits computed from it
// do not fall below zero. Without a frame or view, the result is the visible size alone.
IntSize WebBackingStore::contentsSize() const
{
    Frame* frame = m_control->mainFrame();
    IntSize size = frame && frame->view() ? frame->view()->contentsSize() : IntSize();
    IntSize view = scaled(controlRect(), m_zoom).size();
    return IntSize(std::max(size.width(), view.width()), std::max(size.height(), view.height()));
}

IntRect WebBackingStore::frameRect() const { return IntRect(IntPoint(), contentsSize()); }

// The part of the page the bitmap holds, in content pixels. It is cut to the page, so it can be
// smaller than the bitmap when the page ends inside it.
IntRect WebBackingStore::backingStoreRect() const
{
    IntRect rect = scaled(IntRect(m_backingStorePosition, m_bitmapSize), m_zoom);
    rect.intersect(frameRect());
    return rect;
}

IntRect WebBackingStore::viewRect() const
{
    IntRect rect = scaled(IntRect(m_viewPosition, controlRect().size()), m_zoom);
    rect.intersect(frameRect());
    return rect;
}

// Divides by the zoom before adding the view position, which is in content pixels. Both
// conversions cut fractions, so a round trip can lose a pixel: at zoom 2 with the view at 0, 101
// becomes 50 and comes back as 100.
IntPoint WebBackingStore::viewToContent(const IntPoint& point) const
{
    return IntPoint(static_cast<int>(point.x() / m_zoom) + m_viewPosition.x(), static_cast<int>(point.y() / m_zoom) + m_viewPosition.y());
}

IntPoint WebBackingStore::contentToView(const IntPoint& point) const
{
    return IntPoint(static_cast<int>((point.x() - m_viewPosition.x()) * m_zoom), static_cast<int>((point.y() - m_viewPosition.y()) * m_zoom));
}

void WebBackingStore::setViewPosition(const IntPoint& position) { m_viewPosition = position; }

// The position is stored even when the bitmap no longer covers the view; that case is only
// reported.
void WebBackingStore::setBackingStorePosition(const IntPoint& position)
{
    m_backingStorePosition = position;
    if (!backingStoreRect().contains(viewRect()))
        report("rcBackingStore.contains(rcView)");
}

// Tests the nesting that painting relies on: the page contains the bitmap's rect, and that
// contains the view. It reports a breach and returns false, but corrects nothing.
bool WebBackingStore::checkInvariants() const
{
    bool sound = true;
    if (!frameRect().contains(backingStoreRect())) {
        report("( rcDbgFrameView.contains( rcDbgBackingStore ) )");
        sound = false;
    }
    if (!backingStoreRect().contains(viewRect())) {
        report("( rcDbgBackingStore.contains( rcDbgView ) )");
        sound = false;
    }
    return sound;
}

void WebBackingStore::setLarge(bool large)
{
    if (m_large == large)
        return;
    m_large = large;
    // Forced, because the control's size has not changed and the rebuild would otherwise stop
    // early. The new flag has to be set before this, since the bitmap size is computed from it.
    RotateBackingStore(0, 0, m_control->width(), m_control->height(), true);
}

// Clamps to 0.33 to 2.0, so once this has run m_fitZoom is above zero, which zoomToggle and
// fitPageWidth take as the sign that a fit zoom is set. A messenger control takes the value over
// at once, but nothing is resized or painted here.
void WebBackingStore::setFitZoom(float zoom)
{
    m_fitZoom = std::min(std::max(zoom, defaultMinimumZoom), defaultMaximumZoom);
    if (m_control->kind() == CONTROL_KIND_MESSENGER)
        m_zoom = m_fitZoom;
}

void WebBackingStore::setLayoutScale(float scale)
{
    // Zero and negative scales are ignored because the layout size is found by dividing by this
    // value.
    if (scale > 0)
        m_layoutScale = scale;
}

// The largest bitmap for the control's kind and the large flag.
IntSize WebBackingStore::maximumBitmapSize() const
{
    int width = m_control->width();
    int height = m_control->height();
    if (m_control->kind() == CONTROL_KIND_MESSENGER)
        return IntSize(2 * width, 7 * height);
    // The factor applies to both sides, so the large flag allows nine times the control's pixels.
    float factor = m_large ? 3.0f : 1.0f;
    return IntSize(static_cast<int>(factor * width), static_cast<int>(factor * height));
}

// The bitmap a zoom needs: the view's content size times the zoom, within the limits.
IntSize WebBackingStore::bitmapSizeForZoom(float zoom) const
{
    IntSize limit = maximumBitmapSize();
    // A messenger page is laid out long and kept whole.
    if (m_control->kind() == CONTROL_KIND_MESSENGER)
        return limit;
    // With the large flag, a 240x320 control and a minimum zoom of 0.33, zoom 0.5 gives 363x484,
    // while zoom 1 gives 727x969, cut to the limit of 720x960. Without the flag the limit equals
    // the control, so the result is the control's size at every zoom.
    float divisor = m_large ? m_minimumZoom : 1.0f;
    int64_t width = static_cast<int64_t>(m_control->width() / divisor * zoom);
    int64_t height = static_cast<int64_t>(m_control->height() / divisor * zoom);
    // The lower bound is applied last, so the bitmap can fill the control even when a small zoom
    // asks for less.
    width = std::max<int64_t>(std::min<int64_t>(width, limit.width()), m_control->width());
    height = std::max<int64_t>(std::min<int64_t>(height, limit.height()), m_control->height());
    return IntSize(static_cast<int>(width), static_cast<int>(height));
}

// Lets a bitmap through only if one free block can hold it and total use stays under the ratio.
// For 240x320 at two bytes a pixel the need is 153,600 bytes; with 10,000,000 bytes in total and a
// ratio of 0.81, use before the bitmap must be below 7,946,400. Two bytes are assumed while there
// is no bitmap to ask.
bool WebBackingStore::memoryGate(int64_t pixels, double ratio) const
{
    int bitsPerPixel = 16;
    int bytesPerPixel = 2;
    if (m_backingStoreGC != QVBAL_INVALID_GC && QVBalGetGCBitsPerPixel(m_backingStoreGC, &bitsPerPixel) && bitsPerPixel > 0)
        bytesPerPixel = bitsPerPixel / 8;
    uint64_t need = static_cast<uint64_t>(pixels) * static_cast<uint64_t>(bytesPerPixel);
    uint64_t largest = QVBalMemGetLargestFreeBlock();
    uint64_t used = QVBalMemGetUsedSize();
    uint64_t total = QVBalMemGetTotalSize();
    return largest > need && static_cast<double>(used + need) < ratio * static_cast<double>(total);
}

// The caller owns the handle and must delete it or store it as the backing store; it can be
// QVBAL_INVALID_GC.
QVBalGCHandle WebBackingStore::createBitmapGC(const IntSize& size) const
{
    int32_t window = m_control->parentWindow();
    if (!m_32bit)
        return QVBalCreateMemGC(window, 0, 0, size.width(), size.height());
    if (m_hWindowGC != QVBAL_INVALID_GC)
        QVBalSetGCColor(m_hWindowGC, 2);
    return QVBalCreateMemGC32(window, 0, 0, size.width(), size.height());
}

// Replaces the bitmap without painting it, so callers have to repaint after a change of size. True
// means a bitmap of this size is in place, including when it already was.
bool WebBackingStore::resizeBitmap(const IntSize& size)
{
    bool same = size == m_bitmapSize && m_backingStoreGC != QVBAL_INVALID_GC;
    if (same)
        return true;
    // Checked before the old bitmap is deleted, so a refusal leaves that bitmap usable. The zoom
    // does change, though: it drops to 1, and callers must read m_zoom again afterwards.
    if (!memoryGate(area(IntRect(IntPoint(), size)), memoryRatio)) {
        m_zoom = defaultZoom;
        m_bitmapNotGrown = true;
        return false;
    }
    if (m_backingStoreGC != QVBAL_INVALID_GC)
        QVBalDeleteGC(m_backingStoreGC);
    m_backingStoreGC = createBitmapGC(size);
    if (m_backingStoreGC == QVBAL_INVALID_GC) {
        report("m_backingStoreGC != INVALID_HOBJ");
        // With the size empty and the context gone, updateBackingStore returns -1 until a later
        // resize succeeds.
        m_bitmapSize = IntSize();
        rebuildBitmapContext();
        return false;
    }
    m_bitmapNotGrown = false;
    m_bitmapSize = size;
    rebuildBitmapContext();
    return true;
}

// Has to follow each change of m_backingStoreGC, because the context draws into one particular GC.
// Without a GC the context stays null.
void WebBackingStore::rebuildBitmapContext()
{
    PlatformGraphicsContext::destroy(m_bitmapContext);
    m_bitmapContext = nullptr;
    if (m_backingStoreGC == QVBAL_INVALID_GC)
        return;
    int format = m_32bit ? PlatformGraphicsContext::ARGB8888 : PlatformGraphicsContext::RGB565;
    m_bitmapContext = PlatformGraphicsContext::createForPlatformGC(m_backingStoreGC, false, format);
}

// Only marks content as dirty, in content pixels; painting waits for updateBackingStore. The rect
// grows by two pixels to the right and below, so 10x10 marks 12x12.
void WebBackingStore::invalidateContentRect(const IntRect& rect)
{
    if (rect.isEmpty())
        return;
    IntRect grown(rect.x(), rect.y(), rect.width() + 2, rect.height() + 2);
    m_dirtyRegion->op(SglIRect(grown), SglRegion::kUnion_Op);
}

// Queues an area for copying to the window. The region is kept in bitmap pixels: content rects are
// shifted and scaled into it, while other rects are taken as they are.
void WebBackingStore::addWindowUpdateRect(const IntRect& rect, bool fromContent)
{
    IntRect bitmapRect = rect;
    if (fromContent) {
        // The origin rounds down and the size rounds up, so partly touched pixels count: at zoom
        // 0.5 with the bitmap at 0, x 3 and width 5 become x 1 and width 3.
        int x = static_cast<int>(floorf((rect.x() - m_backingStorePosition.x()) * m_zoom));
        int y = static_cast<int>(floorf((rect.y() - m_backingStorePosition.y()) * m_zoom));
        bitmapRect = IntRect(x, y, static_cast<int>(ceilf(rect.width() * m_zoom)), static_cast<int>(ceilf(rect.height() * m_zoom)));
    }
    if (!bitmapRect.isEmpty())
        m_windowUpdateRegion->op(SglIRect(bitmapRect), SglRegion::kUnion_Op);
}

// Gives the frame view the control's size divided by the layout scale, so 480 at scale 1.5 lays
// out at 320. It resizes only on a real change, and returns null when there is no view to lay out.
FrameView* WebBackingStore::resizeFrameView()
{
    Frame* frame = m_control->mainFrame();
    if (!frame || !frame->view())
        return nullptr;
    FrameView* view = frame->view();
    int width = static_cast<int>(m_control->width() / m_layoutScale);
    int height = static_cast<int>(m_control->height() / m_layoutScale);
    if (view->width() != width || view->height() != height)
        view->resize(width, height);
    return view;
}

void WebBackingStore::layoutFrame()
{
    if (FrameView* view = resizeFrameView())
        view->layout();
}

// Brings the bitmap up to date, either whole or only where content is dirty. Returns -1 without a
// bitmap, 0 when nothing was dirty and 1 otherwise. The window is not touched; paintRect queues
// the painted areas for it.
int WebBackingStore::updateBackingStore(bool full)
{
    if (m_backingStoreGC == QVBAL_INVALID_GC || !m_bitmapContext)
        return -1;
    if (!full && m_dirtyRegion->isEmpty())
        return 0;
    // Layout comes before the dirty region is read, so whatever is marked during layout is painted
    // in this same pass.
    layoutFrame();
    std::vector<IntRect> rects;
    if (full) {
        rects.push_back(backingStoreRect());
    } else {
        SglRegion region(*m_dirtyRegion);
        region.op(SglIRect(backingStoreRect()), SglRegion::kIntersect_Op);
        std::vector<SglIRect> parts = region.rects();
        IntRect box = region.getBounds();
        int64_t sum = 0;
        for (const SglIRect& part : parts)
            sum += area(IntRect(part));
        // Paints the parts one by one only when over three quarters of their bounding box is
        // untouched. Two 10x10 parts in opposite corners of a 100x100 box cover 2 percent, so they
        // are painted apart; parts covering 60 percent are painted as one box in a single pass.
        bool sparse = area(box) > 0 && 1.0 - static_cast<double>(sum) / static_cast<double>(area(box)) > 0.75;
        if (parts.size() > 1 && sparse) {
            for (const SglIRect& part : parts)
                rects.push_back(IntRect(part));
        } else if (!box.isEmpty()) {
            rects.push_back(box);
        }
    }
    // Dirty content outside the bitmap is dropped too. That loses nothing, as moveBackingStore
    // marks each newly covered strip when the bitmap gets there.
    m_dirtyRegion->setEmpty();
    for (const IntRect& rect : rects)
        paintRect(rect);
    return 1;
}

void WebBackingStore::paintRect(const IntRect& rect)
{
    Frame* frame = m_control->mainFrame();
    if (rect.isEmpty() || !frame || !frame->view())
        return;
    // Each painted rect is also queued for the window, so a later PaintToWindow without a size
    // picks it up.
    addWindowUpdateRect(rect, true);
    m_paintedPixels += static_cast<uint64_t>(area(rect));
    GraphicsContext context(m_bitmapContext);
    context.save();
    // Scaling first and then translating puts a content point at its distance from the bitmap's
    // position times the zoom: with the bitmap at y 100 and zoom 0.5, content y 300 lands on row
    // 100. The clip and the paint below can therefore use content coordinates.
    context.scale(FloatSize(m_zoom, m_zoom));
    context.translate(-m_backingStorePosition.x() + m_paintOffset[0], -m_backingStorePosition.y() + m_paintOffset[1]);
    context.clip(FloatRect(rect.x(), rect.y(), rect.width(), rect.height()));
    FrameView* view = frame->view();
    // A transparent view does not cover what lies under it, so the old pixels would show through
    // unless cleared.
    if (view->isTransparent())
        context.clearRect(FloatRect(rect.x(), rect.y(), rect.width(), rect.height()));
    // The frame view paints in its own coordinates from its scroll position, kept at 0.
    view->paint(&context, rect);
    context.restore();
}

// Copies from the bitmap to the window GC. A positive width and height name a window rect;
// otherwise the queued update region is used. Nothing is painted into the bitmap here, so
// updateBackingStore must have run for new content to appear. Returns 1, or -1 when either GC is
// missing.
int WebBackingStore::PaintToWindow(int x, int y, int width, int height, bool copy, bool flush)
{
    if (m_backingStoreGC == QVBAL_INVALID_GC)
        return -1;
    if (m_hWindowGC == QVBAL_INVALID_GC) {
        QVBalDebug(184, "PaintToWindow : m_hWindowGC is invalid\n");
        return -1;
    }
    if (m_windowContextStale)
        rebuildWindowContext();
    // The distance from the bitmap's corner to the view's, in device pixels. With the view at y
    // 300, the bitmap at y 100 and zoom 0.5 it is 100, so a queued rect at bitmap row 150 appears
    // on window row 50.
    int offsetX = static_cast<int>((m_viewPosition.x() - m_backingStorePosition.x()) * m_zoom);
    int offsetY = static_cast<int>((m_viewPosition.y() - m_backingStorePosition.y()) * m_zoom);
    std::vector<IntRect> rects;
    if (width > 0 && height > 0) {
        rects.push_back(IntRect(x, y, width, height));
    } else {
        for (const SglIRect& part : m_windowUpdateRegion->rects())
            rects.push_back(IntRect(IntRect(part).x() - offsetX, IntRect(part).y() - offsetY, part.width(), part.height()));
    }
    IntRect control = windowPaintArea();
    for (IntRect rect : rects) {
        rect.intersect(control);
        if (rect.isEmpty())
            continue;
        if (copy)
            QVBalBitBlt(m_hWindowGC, rect.x(), rect.y(), m_backingStoreGC, rect.x() + offsetX, rect.y() + offsetY, rect.width(), rect.height());
        if (flush)
            QVBalFlushGCRect(m_hWindowGC, rect.x(), rect.y(), rect.width(), rect.height());
    }
    // The queue is emptied only when it was the source and the result was flushed. A call with its
    // own rect, or without a flush, leaves it for the next one.
    if (flush && !(width > 0 && height > 0))
        m_windowUpdateRegion->setEmpty();
    paintScrollbars(flush);
    return 1;
}

void WebBackingStore::rebuildWindowContext()
{
    PlatformGraphicsContext::destroy(m_windowContext);
    m_windowContext = nullptr;
    m_windowContextStale = false;
    if (m_hWindowGC == QVBAL_INVALID_GC)
        return;
    int format = m_32bit ? PlatformGraphicsContext::ARGB8888 : PlatformGraphicsContext::RGB565;
    // The whole window bitmap: the bars place themselves by the window's origin.
    m_windowContext = PlatformGraphicsContext::createForPlatformGC(m_hWindowGC, false, format);
}

// Decides which bars are needed by comparing the scaled page with the control, and gives those
// bars their place, range and value. With a 240x320 control, a 480x1000 page at zoom 0.5 measures
// 240x500, so only the vertical bar is set. When both show, each is shortened to leave the corner
// free. A bar that is not needed keeps its old rect.
void WebBackingStore::placeScrollbars(bool& vertical, bool& horizontal)
{
    IntSize contents = contentsSize();
    int width = m_control->width();
    int height = m_control->height();
    int64_t totalWidth = static_cast<int64_t>(contents.width() * m_zoom);
    int64_t totalHeight = static_cast<int64_t>(contents.height() * m_zoom);
    vertical = totalHeight > height;
    horizontal = totalWidth > width;
    int barWidth = PlatformScrollbar::verticalScrollbarWidth();
    int barHeight = PlatformScrollbar::horizontalScrollbarHeight();
    if (vertical) {
        m_verticalScrollbar->setRect(IntRect(width - barWidth, 0, barWidth, height - (horizontal ? barHeight : 0)));
        m_verticalScrollbar->setProportion(height, static_cast<int>(std::min<int64_t>(totalHeight, INT32_MAX)));
        m_verticalScrollbar->setValue(static_cast<int>(m_viewPosition.y() * m_zoom));
    }
    if (horizontal) {
        m_horizontalScrollbar->setRect(IntRect(0, height - barHeight, width - (vertical ? barWidth : 0), barHeight));
        m_horizontalScrollbar->setProportion(width, static_cast<int>(std::min<int64_t>(totalWidth, INT32_MAX)));
        m_horizontalScrollbar->setValue(static_cast<int>(m_viewPosition.x() * m_zoom));
    }
}

// While the bars show, their strips are left out, so that copying the page does not draw over
// them.
IntRect WebBackingStore::windowPaintArea()
{
    IntRect area = controlRect();
    if (!touchScrollBarsShown())
        return area;
    bool vertical = false;
    bool horizontal = false;
    placeScrollbars(vertical, horizontal);
    if (vertical)
        area.setWidth(area.width() - PlatformScrollbar::verticalScrollbarWidth());
    if (horizontal)
        area.setHeight(area.height() - PlatformScrollbar::horizontalScrollbarHeight());
    return area;
}

void WebBackingStore::paintScrollbars(bool flush)
{
    if (!touchScrollBarsShown() || !m_windowContext)
        return;
    bool vertical = false;
    bool horizontal = false;
    placeScrollbars(vertical, horizontal);
    GraphicsContext context(m_windowContext);
    PlatformScrollbar* bars[2] = { vertical ? m_verticalScrollbar.get() : nullptr, horizontal ? m_horizontalScrollbar.get() : nullptr };
    for (PlatformScrollbar* bar : bars) {
        if (!bar)
            continue;
        bar->paint(&context, IntRect());
        if (flush)
            QVBalFlushGCRect(m_hWindowGC, bar->x(), bar->y(), bar->width(), bar->height());
    }
}

// Starting again destroys the running timer, so the bars stay for the full time after the latest
// scroll.
void WebBackingStore::startTouchScrollBarTimer()
{
    destroyTouchScrollBarTimer();
    m_hTouchScrollBarTimer = startNamedTimer(touchScrollBarTimerName, touchScrollBarMilliseconds, touchScrollBarTimerFired, this, "m_hTouchScrollBarTimer != INVALID_HOBJ");
}

void WebBackingStore::destroyTouchScrollBarTimer() { destroyNamedTimer(m_hTouchScrollBarTimer); }

// The bars' time is up: the page under their strips goes back to the window.
void WebBackingStore::touchScrollBarTimerFired(QVBalTimerHandle, void* param)
{
    WebBackingStore* store = static_cast<WebBackingStore*>(param);
    bool vertical = false;
    bool horizontal = false;
    // The bars are placed once more so that the strips copied below match the current page and
    // zoom.
    store->placeScrollbars(vertical, horizontal);
    store->destroyTouchScrollBarTimer();
    if (vertical)
        store->PaintToWindow(store->m_verticalScrollbar->x(), 0, store->m_verticalScrollbar->width(), store->m_control->height(), true, true);
    if (horizontal)
        store->PaintToWindow(0, store->m_horizontalScrollbar->y(), store->m_control->width(), store->m_horizontalScrollbar->height(), true, true);
    if (IControlListener* listener = store->m_control->controlListener())
        listener->backingStoreNotify();
}

void WebBackingStore::drawZoomOverlay()
{
    IntRect control = controlRect();
    // Copied without a flush, so the page and the icon reach the screen together in the single
    // flush below.
    if (PaintToWindow(control.x(), control.y(), control.width(), control.height(), true, false) != 1)
        return;
    DrawPageZoomedIcon(m_hWindowGC, m_control->parentWindow());
    QVBalFlushGCRect(m_hWindowGC, control.x(), control.y(), control.width(), control.height());
}

// Borrows PaintToWindow by putting another GC in the window's place for one call. It does not
// flush, so the queued update region survives for the real window.
int WebBackingStore::paintToOtherGC(QVBalGCHandle gc, int x, int y, int width, int height)
{
    // The window context follows the GC swapped in, and back.
    QVBalGCHandle window = m_hWindowGC;
    m_hWindowGC = gc;
    m_windowContextStale = true;
    int result = PaintToWindow(x, y, width, height, true, false);
    m_hWindowGC = window;
    // Marked again so that the next PaintToWindow drops the context made for the borrowed GC.
    m_windowContextStale = true;
    return result;
}

// The source point is given in view pixels and shifted by the view's place in the bitmap, so (0,
// 0) is the top left of what is visible.
int WebBackingStore::copyViewToGC(QVBalGCHandle gc, int x, int y, int sx, int sy, int width, int height)
{
    int offsetX = static_cast<int>((m_viewPosition.x() - m_backingStorePosition.x()) * m_zoom);
    int offsetY = static_cast<int>((m_viewPosition.y() - m_backingStorePosition.y()) * m_zoom);
    return QVBalBitBlt(gc, x, y, m_backingStoreGC, sx + offsetX, sy + offsetY, width, height);
}

// Limits painting while a page loads. The first request paints at once and starts the timer; later
// ones only set a flag until it fires. Requests at 0, 1000 and 3000 ms thus paint at 0 and once
// more at 5000. If the timer could not be made, its handle is -1 and each request paints directly.
// Outside loading there is no delay.
void WebBackingStore::repaintRequest()
{
    m_control->setPaintPending(false);
    if (m_loading && m_hUpdateContentsTimer != -1) {
        m_updatePending = true;
        return;
    }
    if (m_loading)
        startUpdateTimer();
    paintAndTellHost();
}

// Paints what is dirty, copies it to the window and asks the host to show it.
void WebBackingStore::paintAndTellHost()
{
    updateBackingStore(false);
    PaintToWindow(0, 0, 0, 0, true, true);
    if (IControlListener* listener = m_control->controlListener())
        listener->backingStoreNotify();
}

void WebBackingStore::startUpdateTimer()
{
    m_hUpdateContentsTimer = startNamedTimer(updateTimerName, updateThrottleMilliseconds, updateTimerFired, this, "m_hUpdateContentsTimer != INVALID_HOBJ");
}

void WebBackingStore::destroyUpdateTimer() { destroyNamedTimer(m_hUpdateContentsTimer); }

void WebBackingStore::updateTimerFired(QVBalTimerHandle, void* param)
{
    WebBackingStore* store = static_cast<WebBackingStore*>(param);
    // The timer runs once per start. Destroying it resets the handle, so the next request during
    // loading paints at once and starts a new interval.
    store->destroyUpdateTimer();
    if (!store->m_updatePending)
        return;
    store->m_updatePending = false;
    store->paintAndTellHost();
}

// Moves the bitmap's content by whole pixels, keeps what stays and marks the new strips.
void WebBackingStore::moveBackingStore(int dx, int dy)
{
    if (!dx && !dy)
        return;
    IntRect before = backingStoreRect();
    int shiftX = static_cast<int>(dx * m_zoom);
    int shiftY = static_cast<int>(dy * m_zoom);
    int keptWidth = m_bitmapSize.width() - abs(shiftX);
    int keptHeight = m_bitmapSize.height() - abs(shiftY);
    m_backingStorePosition.move(dx, dy);
    IntRect after = backingStoreRect();
    // Nothing of the old picture can be kept, so the whole bitmap is painted anew and the dirty
    // marks, covered by that, are dropped.
    if (keptWidth <= 0 || keptHeight <= 0 || !after.intersects(before)) {
        m_dirtyRegion->setEmpty();
        updateBackingStore(true);
        return;
    }
    int sx = std::max(shiftX, 0);
    int sy = std::max(shiftY, 0);
    // The source starts at the shift when moving forward and at 0 when moving back. For a shift of
    // 380 rows, row 380 is copied to row 0; for -380, row 0 is copied to row 380.
    QVBalCopyGC(m_backingStoreGC, sx - shiftX, sy - shiftY, m_backingStoreGC, sx, sy, keptWidth, keptHeight, 0);
    SglRegion strips(static_cast<SglIRect>(after));
    strips.op(SglIRect(before), SglRegion::kDifference_Op);
    for (const SglIRect& strip : strips.rects())
        invalidateContentRect(IntRect(strip));
    // Older dirty marks need no shifting because they are in content pixels; only those outside
    // the new area are cut away.
    m_dirtyRegion->op(SglIRect(after), SglRegion::kIntersect_Op);
    updateBackingStore(false);
}

// Collects fractions of a content pixel, since positions are whole numbers. At zoom 2, one device
// pixel is 0.5: the first call moves nothing and the second moves by 1. The cast cuts towards
// zero, so both directions behave alike.
bool WebBackingStore::scrollBy(float dx, float dy)
{
    m_scrollRemainder[0] += dx;
    m_scrollRemainder[1] += dy;
    int wholeX = static_cast<int>(m_scrollRemainder[0]);
    int wholeY = static_cast<int>(m_scrollRemainder[1]);
    m_scrollRemainder[0] -= wholeX;
    m_scrollRemainder[1] -= wholeY;
    return scrollView(wholeX, wholeY);
}

void WebBackingStore::scrollByPixels(int dx, int dy)
{
    if (scrollBy(dx / m_zoom, dy / m_zoom))
        startTouchScrollBarTimer();
}

// Applies the limits of scrollView to a distance in device pixels without moving anything. The
// leftover fraction in m_scrollRemainder is not counted, so one pixel at zoom 2 gives false.
bool WebBackingStore::canScrollVertically(int dy) const
{
    IntSize contents = contentsSize();
    int viewHeight = static_cast<int>(m_control->height() / m_zoom);
    int target = m_viewPosition.y() + static_cast<int>(dy / m_zoom);
    target = std::max(0, std::min(target, contents.height() - viewHeight));
    return target != m_viewPosition.y();
}

// Moves the view by content pixels, held within the page, and returns whether it moved. The bitmap
// follows if necessary, but the window changes only with the next PaintToWindow.
bool WebBackingStore::scrollView(int dx, int dy)
{
    IntSize contents = contentsSize();
    IntSize view = scaled(controlRect(), m_zoom).size();
    int x = std::max(0, std::min(m_viewPosition.x() + dx, contents.width() - view.width()));
    int y = std::max(0, std::min(m_viewPosition.y() + dy, contents.height() - view.height()));
    if (x == m_viewPosition.x() && y == m_viewPosition.y())
        return false;
    m_viewPosition = IntPoint(x, y);
    fixPositions();
    // Every window pixel now comes from another place in the bitmap, so the whole bitmap is queued
    // even when nothing was repainted.
    addWindowUpdateRect(IntRect(IntPoint(), m_bitmapSize), false);
    checkInvariants();
    return true;
}

// Re-centres the backing store on the view when the view left it.
void WebBackingStore::fixPositions()
{
    IntRect frame = frameRect();
    IntRect view = viewRect();
    if (backingStoreRect().contains(view))
        return;
    IntSize size = scaled(IntRect(IntPoint(), m_bitmapSize), m_zoom).size();
    // Half of the spare size goes on each side of the view. With a bitmap 960 high, a control 320
    // high, zoom 1 and a 5000 high page, a view at y 700 ends at 1020, past a bitmap at 0; the new
    // position is 700 - 320 = 380.
    int x = view.x() - (size.width() - view.width()) / 2;
    int y = view.y() - (size.height() - view.height()) / 2;
    x = std::max(frame.x(), std::min(x, frame.right() - size.width()));
    y = std::max(frame.y(), std::min(y, frame.bottom() - size.height()));
    // When the bitmap is larger than the page the limit above turns negative, so 0 is the floor,
    // and the bitmap must never start beyond the view.
    x = std::min(std::max(x, 0), view.x());
    y = std::min(std::max(y, 0), view.y());
    moveBackingStore(x - m_backingStorePosition.x(), y - m_backingStorePosition.y());
}

// Finds the smallest shift in content pixels and leaves the page limits to scrollView. A rect
// outside the view is brought to the nearer edge: with the view at 0 to 320 and the rect at 500 to
// 520, dy is 200. For an overlapping rect only the first edge found sticking out counts, in the
// order left, top, right.
void WebBackingStore::scrollRectIntoView(const IntRect& rect)
{
    IntRect view = viewRect();
    int dx = 0;
    int dy = 0;
    if (!rect.intersects(view)) {
        dx = rect.right() - view.right();
        dy = rect.bottom() - view.bottom();
        if (rect.x() < view.x())
            dx = rect.x() - view.x();
        if (rect.y() < view.y())
            dy = rect.y() - view.y();
    } else if (rect.x() < view.x()) {
        dx = rect.x() - view.x();
    } else if (rect.y() < view.y()) {
        dy = rect.y() - view.y();
    } else if (rect.right() > view.right()) {
        dx = rect.right() - view.right();
    }
    scrollView(dx, dy);
}

// Changes the zoom for good and centres the view on a content point, or on the current centre when
// x or y is negative. The zoom is clamped first, and without the large flag it cannot go below 1.
// If memory is short it falls back to zoom 1, and if that does not fit either it reports an error
// and leaves the zoom as it was.
bool WebBackingStore::setZoom(float zoom, int x, int y)
{
    m_liveZoomRunning = false;
    float lower = m_large ? m_minimumZoom : 1.0f;
    zoom = std::min(std::max(zoom, lower), m_maximumZoom);
    IntSize size = bitmapSizeForZoom(zoom);
    if (!memoryGate(area(IntRect(IntPoint(), size)), memoryRatio)) {
        zoom = defaultZoom;
        size = bitmapSizeForZoom(zoom);
        if (!memoryGate(area(IntRect(IntPoint(), size)), memoryRatio)) {
            addWindowUpdateRect(controlRect(), false);
            if (IControlListener* listener = m_control->controlListener())
                listener->reportError(214, nullptr, 0);
            return false;
        }
    }
    // The centre must be taken before m_zoom changes, because viewRect depends on it.
    IntRect view = viewRect();
    IntPoint centre = x >= 0 && y >= 0 ? IntPoint(x, y) : IntPoint(view.x() + view.width() / 2, view.y() + view.height() / 2);
    m_zoom = zoom;
    resizeBitmap(size);
    layoutFrame();
    // Computed after resizeBitmap, which may itself have put the zoom back to 1.
    IntSize newView = scaled(controlRect(), m_zoom).size();
    m_viewPosition = IntPoint(0, 0);
    m_backingStorePosition = IntPoint(0, 0);
    m_dirtyRegion->setEmpty();
    // From zoom 1 to 2, a 240x320 view at the origin has its centre at (120, 160). The new view is
    // 120x160, so the target is (60, 80). With the view reset to 0, scrollView can take this as a
    // distance.
    int targetX = std::max(0, centre.x() - newView.width() / 2);
    int targetY = std::max(0, centre.y() - newView.height() / 2);
    updateBackingStore(true);
    scrollView(targetX, targetY);
    addWindowUpdateRect(controlRect(), false);
    checkInvariants();
    return true;
}

// Shows a quick preview by stretching the pixels already in the bitmap, with no layout or page
// painting. Here x and y are window pixels, unlike in setZoom. Neither m_zoom nor the bitmap
// changes, so setZoom still has to follow to make the zoom real.
bool WebBackingStore::liveZoom(float zoom, int x, int y)
{
    if (m_backingStoreGC == QVBAL_INVALID_GC || m_hWindowGC == QVBAL_INVALID_GC)
        return false;
    zoom = std::min(std::max(zoom, m_large ? m_minimumZoom : 1.0f), m_maximumZoom);
    IntRect control = controlRect();
    if (!memoryGate(area(control), memoryRatio))
        return false;
    void* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bits = 0;
    if (!QVBalGetGCPixels(m_backingStoreGC, &pixels) || !pixels || !QVBalGetGCBitmapInfo(m_backingStoreGC, &width, &height, &bits))
        return false;
    QVBalGCHandle preview = createBitmapGC(control.size());
    if (preview == QVBAL_INVALID_GC)
        return false;
    int format = m_32bit ? PlatformGraphicsContext::ARGB8888 : PlatformGraphicsContext::RGB565;
    PlatformGraphicsContext* context = PlatformGraphicsContext::createForPlatformGC(preview, false, format);
    if (context && context->canvas()) {
        SglBitmap source;
        source.setConfig(bits == 32 ? SglBitmap::kARGB_8888_Config : SglBitmap::kRGB_565_Config, width, height, static_cast<size_t>(width) * (bits / 8));
        source.setPixels(pixels);
        SglCanvas* canvas = context->canvas();
        canvas->drawColor(SglColorSetARGB(m_32bit ? 0 : 255, 255, 255, 255), SglPorterDuff::kSrc_Mode);
        // The window point (x, y) stays put while the picture around it grows or shrinks.
        float factor = zoom / m_zoom;
        // With the point at x 100 and a factor of 1.5, a pixel at window x 40 moves to 100 - 60 *
        // 1.5 = 10.
        canvas->translate(static_cast<float>(x), static_cast<float>(y));
        canvas->scale(factor, factor);
        canvas->translate(static_cast<float>(-x), static_cast<float>(-y));
        int offsetX = static_cast<int>((m_viewPosition.x() - m_backingStorePosition.x()) * m_zoom);
        int offsetY = static_cast<int>((m_viewPosition.y() - m_backingStorePosition.y()) * m_zoom);
        // The negative offset puts the visible part of the bitmap at the window's origin before
        // the stretch is applied.
        canvas->drawBitmap(source, static_cast<float>(-offsetX), static_cast<float>(-offsetY));
    }
    PlatformGraphicsContext::destroy(context);
    QVBalBitBlt(m_hWindowGC, 0, 0, preview, 0, 0, control.width(), control.height());
    QVBalFlushGCRect(m_hWindowGC, 0, 0, control.width(), control.height());
    QVBalDeleteGC(preview);
    m_liveZoomRunning = true;
    return true;
}

// The zoom that shows the whole page, contents counted at least at the layout size.
float WebBackingStore::wholePageZoom() const
{
    IntSize contents = contentsSize();
    float width = static_cast<float>(m_control->width());
    float height = static_cast<float>(m_control->height());
    float contentsWidth = std::max(static_cast<float>(contents.width()), width / m_layoutScale);
    float contentsHeight = std::max(static_cast<float>(contents.height()), height / m_layoutScale);
    float widthRatio = width / contentsWidth;
    float zoom = std::min(widthRatio, height / contentsHeight);
    // A page no wider than the control is treated apart: 0.95 replaces 1 so that the result
    // differs from the default zoom, and a long page stops at 0.5. At 240x320 and layout scale 1,
    // a 240x1280 page would need 0.25 and gets 0.5.
    if (widthRatio == 1.0f) {
        if (zoom == 1.0f)
            zoom = 0.95f;
        return std::max(zoom, 0.5f);
    }
    return std::max(zoom, m_large ? m_minimumZoom : 1.0f);
}

// With a fit zoom set, this goes to that zoom and counts being there already as success. Otherwise
// it switches between zoom 1 and the whole page, and any zoom other than 1 leads back to 1.
bool WebBackingStore::zoomToggle(const IntPoint& point)
{
    if (m_fitZoom > 0)
        return m_zoom == m_fitZoom || setZoom(m_fitZoom, point.x(), point.y());
    float target = m_zoom == defaultZoom ? wholePageZoom() : defaultZoom;
    return setZoom(target, point.x(), point.y());
}

void WebBackingStore::fitPageWidth()
{
    if (m_fitZoom > 0)
        return;
    float width = static_cast<float>(m_control->width());
    float contents = std::max(static_cast<float>(contentsSize().width()), width / m_layoutScale);
    float zoom = width / contents;
    if (zoom == 1.0f)
        zoom = 0.95f;
    zoom = std::max(zoom, m_large ? m_minimumZoom : 1.0f);
    if (zoom == m_zoom)
        return;
    // The negative point makes setZoom keep the current centre of the view.
    setZoom(zoom, -1, -1);
}

// Rebuilds the window GC and the bitmap for the control's present size, which is read from the
// control and not from the arguments. If the size is unchanged and the call is not forced, the
// window is only queued for copying.
void WebBackingStore::RotateBackingStore(int, int, int, int, bool forced)
{
    destroyTouchScrollBarTimer();
    m_rebuilding = true;
    IntRect control = controlRect();
    if (control == m_lastControlRect && !forced) {
        addWindowUpdateRect(control, false);
        m_rebuilding = false;
        return;
    }
    if (m_hWindowGC != QVBAL_INVALID_GC)
        QVBalDeleteGC(m_hWindowGC);
    m_hWindowGC = QVBalCreateClientGC(m_control->parentWindow());
    if (m_hWindowGC == QVBAL_INVALID_GC) {
        QVBalDebug(184, "RotateBackingStore : m_hWindowGC is invalid\n");
        m_rebuilding = false;
        return;
    }
    m_horizontalScrollbar->setGraphicsContextHandle(m_hWindowGC);
    m_verticalScrollbar->setGraphicsContextHandle(m_hWindowGC);
    m_windowContextStale = true;
    addWindowUpdateRect(control, false);
    layoutFrame();
    // If the wanted size is refused, a bitmap of just the control's size is tried.
    if (!resizeBitmap(bitmapSizeForZoom(m_zoom)))
        resizeBitmap(control.size());
    // Recorded only once a window GC exists, so after a failed attempt at a new size the next call
    // tries again.
    m_lastControlRect = control;
    m_backingStorePosition = IntPoint();
    // The view is set to the origin, which the bitmap surely covers, and then scrolled back, so
    // that scrollView fits the old position to the new page size and moves the bitmap along.
    IntPoint view = m_viewPosition;
    m_viewPosition = IntPoint();
    m_dirtyRegion->setEmpty();
    updateBackingStore(true);
    scrollView(view.x(), view.y());
    m_rebuilding = false;
}

// Swaps a larger bitmap for one of the control's size that holds just the visible pixels, without
// repainting. Returns true at once if the bitmap is that small already. A refusal for memory keeps
// the old bitmap but sets the zoom to 1.
bool WebBackingStore::useMiniBackingStore()
{
    IntSize control = controlRect().size();
    if (m_bitmapSize.width() <= control.width() && m_bitmapSize.height() <= control.height())
        return true;
    if (!memoryGate(area(controlRect()), miniMemoryRatio)) {
        m_zoom = defaultZoom;
        m_bitmapNotGrown = true;
        return false;
    }
    QVBalGCHandle mini = createBitmapGC(control);
    if (mini == QVBAL_INVALID_GC) {
        report("miniBackingStoreGC != INVALID_HOBJ");
        return false;
    }
    // The copy needs the old bitmap and the old positions, so it comes before the deletion and
    // before the position changes.
    copyViewToGC(mini, 0, 0, 0, 0, control.width(), control.height());
    QVBalDeleteGC(m_backingStoreGC);
    m_backingStoreGC = mini;
    m_bitmapSize = control;
    rebuildBitmapContext();
    // The bitmap's first pixel is now the view's top left corner, so both positions have to agree.
    m_backingStorePosition = m_viewPosition;
    return true;
}

// Undoes useMiniBackingStore: grows the bitmap for the current zoom, paints it from the page
// origin and scrolls back to where the view was. If the resize fails, nothing is painted and the
// positions stay.
void WebBackingStore::restoreFullBackingStore()
{
    if (!resizeBitmap(bitmapSizeForZoom(m_zoom)))
        return;
    m_backingStorePosition = IntPoint();
    IntPoint view = m_viewPosition;
    m_viewPosition = IntPoint();
    updateBackingStore(true);
    scrollView(view.x(), view.y());
}

void WebBackingStore::saveViewState(HistoryItem* item)
{
    // The history item takes ownership of the saved state; a null item saves nothing.
    if (item)
        item->setViewState(std::make_unique<WebBackingStoreViewState>(m_viewPosition.x(), m_viewPosition.y(), m_zoom));
}

const WebBackingStoreViewState* WebBackingStore::viewStateOf(HistoryItem* item)
{
    // The cast gives null for an item with no state or with a state of another type, which callers
    // take as nothing saved.
    return item ? dynamic_cast<const WebBackingStoreViewState*>(item->viewState()) : nullptr;
}

void WebBackingStore::restoreViewState(HistoryItem* item)
{
    const WebBackingStoreViewState* state = viewStateOf(item);
    if (!state)
        return;
    // Keeps loadFinished from replacing the restored zoom with the page-width zoom.
    m_zoomKept = true;
    m_restorePending = true;
    m_restorePosition = IntPoint(state->viewX, state->viewY);
    if (state->zoom != m_zoom)
        setZoom(state->zoom, -1, -1);
    applyPendingRestore();
}

// Once the page is laid out at the saved zoom, the view goes back to where it was.
void WebBackingStore::applyPendingRestore()
{
    // The page may still be too short for the saved position: at 1500 with only 800 laid out, the
    // restore stays pending and loadFinished tries again. Scrolling too early would stop at the
    // end of the short page and lose the place.
    if (!m_restorePending || contentsSize().height() <= m_restorePosition.y())
        return;
    m_restorePending = false;
    scrollView(m_restorePosition.x() - m_viewPosition.x(), m_restorePosition.y() - m_viewPosition.y());
}

// Drops the scroll, zoom and restore state of the old page and turns on the throttling in
// repaintRequest until loadFinished. The zoom is chosen before the bitmap is resized, since the
// size depends on it.
void WebBackingStore::resetForNewPage()
{
    m_loading = true;
    m_restorePending = false;
    m_zoomKept = false;
    m_zoom = m_control->kind() == CONTROL_KIND_MESSENGER && m_fitZoom > 0 ? m_fitZoom : defaultZoom;
    m_viewPosition = IntPoint();
    m_backingStorePosition = IntPoint();
    m_scrollRemainder[0] = m_scrollRemainder[1] = 0;
    m_paintOffset[0] = m_paintOffset[1] = 0;
    addWindowUpdateRect(controlRect(), false);
    // The document shown is still the one being left: the new one lays out when it paints.
    resizeFrameView();
    resizeBitmap(bitmapSizeForZoom(m_zoom));
}

void WebBackingStore::loadFinished()
{
    m_loading = false;
    // A postponed update is dropped along with the timer, as the full paint below covers it unless
    // the listener's answer skips that paint.
    destroyUpdateTimer();
    m_updatePending = false;
    // Comes before the full paint because it may change the zoom and with it the bitmap. A zoom
    // restored from history is left alone.
    if (m_large && !m_zoomKept)
        fitPageWidth();
    IControlListener* listener = m_control->controlListener();
    if (!listener || !listener->backingStoreQuery())
        updateBackingStore(true);
    applyPendingRestore();
}

} // namespace WebControl
