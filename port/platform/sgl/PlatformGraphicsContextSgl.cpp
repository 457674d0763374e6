/*
 * Builds a canvas over pixels that belong to someone else, after checking that format, depth and
 * size agree. A mismatch yields a context with a null canvas instead of a null context, so callers
 * must test canvas() before drawing. The ownership flag decides whether the canvas dies with its
 * context.
 */
#include "port/platform/sgl/PlatformGraphicsContext.h"

#include "platform/QVBalDebug.h"
#include "sgl/SglCanvas.h"

namespace WebCore {

PlatformGraphicsContext::PlatformGraphicsContext()
    : m_canvas(new SglCanvas)
    , m_ownsCanvas(true)
{
}

PlatformGraphicsContext::PlatformGraphicsContext(SglCanvas* canvas, bool ownsCanvas)
    : m_canvas(canvas)
    , m_ownsCanvas(ownsCanvas)
{
}

PlatformGraphicsContext::~PlatformGraphicsContext()
{
    if (m_ownsCanvas)
        delete m_canvas;
    m_canvas = nullptr;
    m_ownsCanvas = false;
}

PlatformGraphicsContext* PlatformGraphicsContext::createForPixels(const PlatformGCPixels& gc, bool withViewport, int pixelFormat)
{
    SglBitmap::Config config;
    int wantedBits;
    if (pixelFormat == RGB565) {
        config = SglBitmap::kRGB_565_Config;
        wantedBits = 16;
    } else if (pixelFormat == ARGB8888) {
        config = SglBitmap::kARGB_8888_Config;
        wantedBits = 32;
    } else {
        // An unknown format leaves config and wantedBits unset, so it has to return before they
        // are used.
        return new PlatformGraphicsContext(nullptr, false);
    }
    // Drawing at another depth than the GC's would write past the end of its pixels.
    if (!gc.pixels || gc.bitsPerPixel != wantedBits || gc.bitmapWidth <= 0 || gc.bitmapHeight <= 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "PlatformGraphicsContext::createForPixels: GC of %d bits per pixel, %dx%d, format %d: painting disabled\n",
            gc.bitsPerPixel, gc.bitmapWidth, gc.bitmapHeight, pixelFormat);
        return new PlatformGraphicsContext(nullptr, false);
    }
    SglBitmap bitmap;
    // The GC's rows are its bitmap width of pixels.
    bitmap.setConfig(config, gc.bitmapWidth, gc.bitmapHeight, (size_t)gc.bitmapWidth * (wantedBits / 8));
    bitmap.setPixels(gc.pixels);
    if (withViewport) {
        // A copy is made because intersect narrows it in place. On a bitmap 480 wide, a rectangle
        // at x 400 with width 200 shrinks to width 80; one wholly outside disables painting.
        SglIRect viewport = gc.viewport;
        if (!viewport.intersect(SglIRect::MakeWH(gc.bitmapWidth, gc.bitmapHeight)) || !bitmap.extractSubset(&bitmap, viewport))
            return new PlatformGraphicsContext(nullptr, false);
    }
    auto canvas = new SglCanvas;
    if (!canvas->setBitmapDevice(bitmap)) {
        // No context owns the canvas yet, so it must be deleted here.
        delete canvas;
        return new PlatformGraphicsContext(nullptr, false);
    }
    // The context owns the canvas but not the GC's pixels, which must outlive it.
    return new PlatformGraphicsContext(canvas, true);
}

void PlatformGraphicsContext::destroy(PlatformGraphicsContext* context) { delete context; }

} // namespace WebCore
