/*
 * Graphics-context, window and image-codec wrappers over the graphics service (group 57) and
 * the image codec (group 131).
 */
#include "platform/QVBalGraphics.h"

#include "krt/KrtImageCodecService.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalService.h"

#include <string.h>

/* RGB565 values of the platform's colour indexes. */
static const unsigned short kQVBalColorTable[] = {
    0x8410, 0xC618, 0x0000, 0xFFFF, 0x0400, 0xC618, 0x07E0, 0x8410, 0x8400,
    0xFFE0, 0x8000, 0x0010, 0xF800, 0x001F, 0x8010, 0x0410, 0xF81F, 0x07FF
};
static const unsigned short kQVBalDefaultColor = 0xC618;

/* Image type codes the system knows; any other code of the codec is "other". */
static const int kQVBalKnownImageTypes[] = {
    0, 1, 2, 4, 8, 16, 32, 64, 0x10000, 0x10001, 0x20000, 0x20002, 0x40000, 0x40004, 0x80000,
    0x80008, 0x100000, 0x100010, 0x200000, 0x200020, 0x400000
};
static const int kQVBalOtherImageType = 0x400040;

/* Window kinds drawn over applications: an application under one still counts as on top. */
static const int32_t kQVBalOverlayKinds[] = { 0x20007, 0x20008, 0x2000b, 0x2000d, 0x2000e, 0x20010, 0x20015 };

/* Returns the graphics service, or null. */
static const KrtGraphicsService* qvbalGraphics(void)
{
    return (const KrtGraphicsService*)QVBalGetGroup(KRT_GROUP_GRAPHICS);
}

/* Returns the image codec service, or null. */
static const KrtImageCodecService* qvbalCodec(void)
{
    return (const KrtImageCodecService*)QVBalGetGroup(KRT_GROUP_IMAGE_CODEC);
}

/* Creates an off-screen GC of 32 bits per pixel; returns it or -1. */
QVBalGCHandle QVBalCreateMemGC32(QVBalWindowHandle window, int x, int y, int w, int h)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcCreateMem(window, x, y, w, h, 32) : QVBAL_INVALID_GC;
}

/* Creates an off-screen GC of the window's depth; returns it or -1. */
QVBalGCHandle QVBalCreateMemGC(QVBalWindowHandle window, int x, int y, int w, int h)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcCreateMem(window, x, y, w, h, 0) : QVBAL_INVALID_GC;
}

/* Returns the window's client GC, or -1. */
QVBalGCHandle QVBalCreateClientGC(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcCreateClient(window) : QVBAL_INVALID_GC;
}

/* Returns a client GC limited to a rectangle of the window, or -1. */
QVBalGCHandle QVBalCreateClientGCRect(QVBalWindowHandle window, int x, int y, int w, int h)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcCreateClientRect(window, x, y, w, h) : QVBAL_INVALID_GC;
}

/* Deletes a GC; returns the platform's answer. */
int QVBalDeleteGC(QVBalGCHandle gc)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcDelete(gc) : 0;
}

/* Fills the platform's record of a GC; returns 1 on success. */
int QVBalGetGCInfo(QVBalGCHandle gc, KrtGCInfo* info)
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!g || !info)
        return 0;
    return g->GcGetInfo(gc, info) ? 1 : 0;
}

/* Stores the GC's clip left; returns 1 on success. */
int QVBalGetGCOriginX(QVBalGCHandle gc, int* x)
{
    KrtGCInfo info;
    if (!x || !QVBalGetGCInfo(gc, &info))
        return 0;
    *x = info.clipLeft;
    return 1;
}

/* Stores the GC's clip top; returns 1 on success. */
int QVBalGetGCOriginY(QVBalGCHandle gc, int* y)
{
    KrtGCInfo info;
    if (!y || !QVBalGetGCInfo(gc, &info))
        return 0;
    *y = info.clipTop;
    return 1;
}

/* Returns the GC kind (1 a GC with its own bitmap), 0 for an invalid GC. */
int QVBalGetGCType(QVBalGCHandle gc)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcGetKind(gc) : 0;
}

/* For a GC with its own bitmap stores its bits per pixel and returns 1; otherwise 0. */
int QVBalGetGCBitsPerPixel(QVBalGCHandle gc, int* bitsPerPixel)
{
    KrtGCInfo info;
    if (!bitsPerPixel || QVBalGetGCType(gc) != KRT_GC_KIND_BITMAP || !QVBalGetGCInfo(gc, &info))
        return 0;
    *bitsPerPixel = info.bitsPerPixel;
    return 1;
}

/* Stores the address of the GC bitmap's pixels; returns 1 on success. */
int QVBalGetGCPixels(QVBalGCHandle gc, void** pixels)
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!g || !pixels)
        return 0;
    return g->GcGetPixels(gc, pixels) && *pixels;
}

/* Stores the GC bitmap's width, height and bits per pixel; returns 1 on success. */
int QVBalGetGCBitmapInfo(QVBalGCHandle gc, int* width, int* height, int* bitsPerPixel)
{
    KrtGCInfo info;
    if (!QVBalGetGCInfo(gc, &info))
        return 0;
    if (width)
        *width = info.bitmapWidth;
    if (height)
        *height = info.bitmapHeight;
    if (bitsPerPixel)
        *bitsPerPixel = info.bitsPerPixel;
    return 1;
}

/* Stores the GC's drawing rectangle; returns 1 on success. */
int QVBalGetGCViewport(QVBalGCHandle gc, int* width, int* height, int* x, int* y)
{
    KrtGCInfo info;
    if (!QVBalGetGCInfo(gc, &info))
        return 0;
    if (width)
        *width = info.width;
    if (height)
        *height = info.height;
    if (x)
        *x = info.x;
    if (y)
        *y = info.y;
    return 1;
}

/* Copies a rectangle between GCs through the graphics service; returns its answer. */
int QVBalBitBlt(QVBalGCHandle dst, int dx, int dy, QVBalGCHandle src, int sx, int sy, int w, int h)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcBitBlt(dst, dx, dy, src, sx, sy, w, h) : 0;
}

/* Presents a client GC on the display; returns the platform's answer. */
int QVBalFlushGC(QVBalGCHandle gc)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcFlush(gc) : 0;
}

/* Presents one rectangle of a client GC on the display; returns the platform's answer. */
int QVBalFlushGCRect(QVBalGCHandle gc, int x, int y, int w, int h)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcFlushRect(gc, x, y, w, h) : 0;
}

/* Returns the RGB565 value of a colour index (0xC618 for an unknown index). */
unsigned short QVBalGetColorRGB565(int colorIndex)
{
    if (colorIndex < 0 || colorIndex >= (int)(sizeof(kQVBalColorTable) / sizeof(kQVBalColorTable[0])))
        return kQVBalDefaultColor;
    return kQVBalColorTable[colorIndex];
}

/* Sets the GC's colour from the colour table; returns the platform's answer. */
int QVBalSetGCColor(QVBalGCHandle gc, int colorIndex)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->GcSetForeground(gc, QVBalGetColorRGB565(colorIndex)) : 0;
}

/* Returns the window on top, or -1. */
QVBalWindowHandle QVBalGetTopWindow(void)
{
    const KrtGraphicsService* g = qvbalGraphics();
    return g ? g->WinGetTop() : QVBAL_INVALID_WINDOW;
}

/* Stores the window's rectangle (x, y, width, height); returns 1 on success. */
int QVBalGetWindowRect(QVBalWindowHandle window, int rect[4])
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!g || !rect)
        return 0;
    return g->WinGetRect(window, rect) ? 1 : 0;
}

/* Returns 1 for a window the platform knows. */
static int qvbalIsValidWindow(const KrtGraphicsService* g, QVBalWindowHandle window)
{
    return g && window != QVBAL_INVALID_WINDOW && g->WinIsValid(window);
}

/* Returns 1 when the window is on top, or an overlay or the window's own popup is. */
int QVBalIsWindowOnTop(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    QVBalWindowHandle top;
    int32_t kind;
    size_t i;

    if (!qvbalIsValidWindow(g, window))
        return 0;
    top = g->WinGetTop();
    if (top == window)
        return 1;
    if (top == QVBAL_INVALID_WINDOW)
        return 0;
    kind = g->WinGetKind(top);
    if (kind == KRT_WINDOW_KIND_OWNED_POPUP)
        return g->WinGetParent(top) == window;
    for (i = 0; i < sizeof(kQVBalOverlayKinds) / sizeof(kQVBalOverlayKinds[0]); i++) {
        if (kind == kQVBalOverlayKinds[i])
            return 1;
    }
    return 0;
}

/* Returns 1 for a valid application window (kind 0x20007 or 0x20008). */
int QVBalIsValidAppWindow(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    int32_t kind;
    if (!qvbalIsValidWindow(g, window))
        return 0;
    kind = g->WinGetKind(window);
    return kind == KRT_WINDOW_KIND_APP || kind == KRT_WINDOW_KIND_APP_FULL;
}

/* Marks a valid window for redrawing; returns 0 for an invalid window. */
int QVBalInvalidateWindow(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!qvbalIsValidWindow(g, window))
        return 0;
    return g->WinInvalidate(window, 1);
}

/* Brings a valid window on top unless it is there already; returns 0 for an invalid window. */
int QVBalSetTopWindow(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!qvbalIsValidWindow(g, window))
        return 0;
    if (g->WinGetTop() == window)
        return 1;
    return g->WinSetTop(window);
}

/* Redraws a valid window now; returns 0 for an invalid window. */
int QVBalUpdateWindow(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalGraphics();
    if (!qvbalIsValidWindow(g, window))
        return 0;
    return g->WinUpdate(window);
}

/* Returns a codec type code as the system knows it: unknown codes become 0x400040. */
int QVBalNormalizeImageType(int type)
{
    size_t i;
    for (i = 0; i < sizeof(kQVBalKnownImageTypes) / sizeof(kQVBalKnownImageTypes[0]); i++) {
        if (type == kQVBalKnownImageTypes[i])
            return type;
    }
    return kQVBalOtherImageType;
}

/* Returns the codec's type of encoded data, normalised. */
int QVBalGetImageType(const unsigned char* data, int length)
{
    const KrtImageCodecService* codec = qvbalCodec();
    if (!codec)
        return 0;
    return QVBalNormalizeImageType(codec->CodecGetImageType(data, length));
}

/* Stores the codec's width, height and decode size of encoded data; returns its answer. */
int QVBalGetImageInfo(const unsigned char* data, int length, int* width, int* height, int* decodeSize)
{
    const KrtImageCodecService* codec = qvbalCodec();
    int32_t w = 0, h = 0, size = 0;
    int result;
    if (!codec)
        return 0;
    result = codec->CodecGetImageInfo(data, length, &w, &h, &size);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (decodeSize)
        *decodeSize = size;
    return result;
}
