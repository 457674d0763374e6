#pragma once

#include "engine/loader/CachedResource.h"
#include "engine/platform/graphics/ImageObserver.h"
#include "engine/platform/graphics/IntSize.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class BitmapImage;

// An image resource. Its size is read from the PNG, GIF, JPEG or BMP header as soon as the
// bytes are in; its BitmapImage decodes the pixels through the port's decoders and tells its
// clients when an animation moves on.
class CachedImage : public CachedResource, public ImageObserver {
public:
    CachedImage(const String& url, int32_t instance);
    ~CachedImage() override;

    IntSize imageSize() const { return m_imageSize; }
    // The decoded image, or null before any data arrived.
    BitmapImage* image() const { return m_image.get(); }
    // Whether the image can be drawn: its data decoded into a frame.
    bool canRender() const;
    void data(PassRefPtr<SharedBuffer>, bool allDataReceived) override;
    void error() override;
    void destroyDecodedData() override;

    void decodedSizeChanged(const Image*, int delta) override;
    void didDraw(const Image*) override { }
    bool shouldPauseAnimation(const Image*) override { return !hasClients(); }
    void animationAdvanced(const Image*) override;
    // The size in the header of an image; empty when it cannot be read.
    static IntSize sizeFromHeader(const unsigned char*, size_t);

private:
    IntSize m_imageSize;
    RefPtr<BitmapImage> m_image;
};

} // namespace WebCore
