/*
 * Gathers a platform GC's pixels, bitmap size, depth and, on request, drawing rectangle into one
 * description, then leaves the checks and the canvas to createForPixels.
 */
#include "port/platform/sgl/PlatformGraphicsContext.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalGraphics.h"

namespace WebCore {

PlatformGraphicsContext* PlatformGraphicsContext::createForPlatformGC(int gc, bool withViewport, int pixelFormat)
{
    PlatformGCPixels pixels;
    if (!QVBalGetGCPixels(gc, &pixels.pixels)
        || !QVBalGetGCBitmapInfo(gc, &pixels.bitmapWidth, &pixels.bitmapHeight, &pixels.bitsPerPixel)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "PlatformGraphicsContext::createForPlatformGC: no pixels for GC %d\n", gc);
        return nullptr;
    }
    if (withViewport) {
        int x = 0, y = 0, width = 0, height = 0;
        // The platform call takes the size before the position, while IntRect takes the position
        // first. A failure here disables painting rather than returning null.
        if (!QVBalGetGCViewport(gc, &width, &height, &x, &y))
            return new PlatformGraphicsContext(nullptr, false);
        pixels.viewport = IntRect(x, y, width, height);
    }
    return createForPixels(pixels, withViewport, pixelFormat);
}

} // namespace WebCore
