#pragma once

#include "engine/platform/graphics/IntRect.h"

class SglCanvas;

namespace WebCore {

// The pixels of a platform graphics context as the platform describes them.
struct PlatformGCPixels {
    void* pixels { nullptr };
    int bitmapWidth { 0 };
    int bitmapHeight { 0 };
    int bitsPerPixel { 0 };
    // The GC's drawing rectangle in its bitmap.
    IntRect viewport;
};

// Binds a 2D-library canvas to an off-screen bitmap or to a platform GC's pixels.
class PlatformGraphicsContext {
public:
    enum PixelFormat { RGB565 = 0,
        ARGB8888 = 1 };

    // A context with a fresh canvas that it owns.
    PlatformGraphicsContext();
    PlatformGraphicsContext(SglCanvas*, bool ownsCanvas);
    PlatformGraphicsContext(const PlatformGraphicsContext&) = delete;
    PlatformGraphicsContext& operator=(const PlatformGraphicsContext&) = delete;
    ~PlatformGraphicsContext();

    SglCanvas* canvas() const { return m_canvas; }
    bool ownsCanvas() const { return m_ownsCanvas; }

    // A canvas drawing straight into a platform GC's pixels (subset to the GC's drawing
    // rectangle when withViewport is set). Null when the GC's pixels cannot be read; a
    // context without a canvas (painting disabled) when the GC's depth is not that of
    // pixelFormat or the drawing rectangle lies outside the bitmap.
    static PlatformGraphicsContext* createForPlatformGC(int gc, bool withViewport, int pixelFormat);
    // The same over a description of the pixels.
    static PlatformGraphicsContext* createForPixels(const PlatformGCPixels&, bool withViewport, int pixelFormat);
    static void destroy(PlatformGraphicsContext*);

private:
    SglCanvas* m_canvas;
    bool m_ownsCanvas;
};

} // namespace WebCore
