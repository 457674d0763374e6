#pragma once

#include "engine/platform/SharedBuffer.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/Generator.h"
#include "engine/platform/graphics/GraphicsTypes.h"
#include "engine/wtf/RefPtr.h"

class SglBitmap;

namespace WebCore {

class AffineTransform;
class FloatPoint;
class GraphicsContext;
class ImageObserver;

// The 2D library's bitmap of an image frame.
typedef const SglBitmap* NativeImagePtr;

// What drawing code needs of an image: its encoded data, its size, its current frame and how
// it draws.
class Image : public GraphicsRefCounted {
public:
    virtual IntSize size() const = 0;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    bool isNull() const { return size().isEmpty(); }
    virtual bool isBitmapImage() const { return false; }

    // Takes the encoded bytes received so far; answers whether the size is known.
    bool setData(PassRefPtr<SharedBuffer> data, bool allDataReceived);
    SharedBuffer* data() const { return m_data.get(); }
    ImageObserver* imageObserver() const { return m_imageObserver; }

    // The bitmap of the frame shown now, or null when there is none.
    virtual NativeImagePtr nativeImageForCurrentFrame() = 0;
    virtual void draw(GraphicsContext*, const FloatRect& destination, const FloatRect& source, CompositeOperator) = 0;
    // Fills destination with the current frame repeated from tileRect (port).
    virtual void drawPattern(GraphicsContext*, const FloatRect& tileRect, const AffineTransform& patternTransform, const FloatPoint& phase,
        CompositeOperator, const FloatRect& destination);

    virtual void startAnimation() { }
    virtual void stopAnimation() { }
    virtual void resetAnimation() { }
    // Drops decoded pixels that can be made again from the data.
    virtual void destroyDecodedData(bool incremental = false) { (void)incremental; }
    virtual unsigned decodedSize() const { return 0; }

    // A picture of the port's resources by name ("missingImage"); an empty image otherwise (port).
    static Image* loadPlatformResource(const char* name);

protected:
    explicit Image(ImageObserver* observer = nullptr)
        : m_imageObserver(observer)
    {
    }
    // New data has arrived; answers whether the size is known.
    virtual bool dataChanged(bool allDataReceived)
    {
        (void)allDataReceived;
        return false;
    }

    RefPtr<SharedBuffer> m_data;
    ImageObserver* m_imageObserver;
};

} // namespace WebCore
