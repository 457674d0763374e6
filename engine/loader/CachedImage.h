#pragma once

#include "engine/loader/CachedResource.h"
#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

// An image resource. Its size is read from the PNG, GIF, JPEG or BMP header as soon as the
// bytes are in; decoding the pixels is the port's image decoder's work.
class CachedImage : public CachedResource {
public:
    CachedImage(const String& url, int32_t instance)
        : CachedResource(url, ImageResource, instance)
    {
    }

    IntSize imageSize() const { return m_imageSize; }
    void data(PassRefPtr<SharedBuffer>, bool allDataReceived) override;
    // The size in the header of an image; empty when it cannot be read.
    static IntSize sizeFromHeader(const unsigned char*, size_t);

private:
    IntSize m_imageSize;
};

} // namespace WebCore
