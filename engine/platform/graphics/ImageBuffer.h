#pragma once

#include "engine/platform/graphics/Image.h"
#include "engine/platform/graphics/ImageData.h"
#include "engine/platform/graphics/IntRect.h"

#include <memory>
#include <string>

namespace WebCore {

class GraphicsContext;

// An off-screen drawing surface (ARGB8888) for the canvas element.
class ImageBuffer {
public:
    // Null (with success false) when the pixels cannot be allocated.
    static std::unique_ptr<ImageBuffer> create(const IntSize&, bool& success);
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ~ImageBuffer();

    const IntSize& size() const { return m_size; }
    GraphicsContext* context() const { return m_context.get(); }
    // An image sharing the buffer's pixels: later drawing into the buffer shows in it.
    Image* image() const;

    // The rectangle's pixels unpremultiplied; zeros where it lies outside the buffer.
    GraphicsRef<ImageData> getImageData(const IntRect&) const;
    // Premultiplies the source rectangle of the data into the buffer at destination point plus
    // each pixel's position; pixels outside the data or the buffer are skipped.
    void putImageData(const ImageData*, const IntRect& sourceRect, const IntPoint& destPoint);
    // A "data:image/png;base64,..." URL of the pixels, or "data:," when they cannot be encoded.
    std::string toDataURL(const std::string& mimeType) const;

private:
    ImageBuffer(const IntSize&, std::unique_ptr<GraphicsContext>);

    IntSize m_size;
    std::unique_ptr<GraphicsContext> m_context;
    mutable GraphicsRef<Image> m_image;
};

} // namespace WebCore
