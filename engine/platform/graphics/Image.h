#pragma once

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/Generator.h"
#include "engine/platform/graphics/GraphicsTypes.h"

class SglBitmap;

namespace WebCore {

class GraphicsContext;

// The 2D library's bitmap of an image frame.
typedef const SglBitmap* NativeImagePtr;

// What drawing code needs of an image: its size, its current frame and how it draws.
class Image : public GraphicsRefCounted {
public:
    virtual IntSize size() const = 0;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // The bitmap of the frame shown now, or null when there is none.
    virtual NativeImagePtr nativeImageForCurrentFrame() = 0;
    virtual void draw(GraphicsContext*, const FloatRect& destination, const FloatRect& source, CompositeOperator) = 0;
};

} // namespace WebCore
