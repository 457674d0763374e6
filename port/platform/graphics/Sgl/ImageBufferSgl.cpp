/*
 * Backs an ImageBuffer with an offscreen GraphicsContext and copies pixels between that context's
 * bitmap and the callers. Every method that touches pixels reaches them through bufferBitmap,
 * which gives null when there is nothing to read or write, and each has its own fallback for that.
 * The bitmap holds premultiplied 32-bit colours while ImageData holds plain R, G, B, A bytes, so
 * the two copy loops convert in opposite directions.
 */
#include "engine/platform/graphics/ImageBuffer.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "port/platform/graphics/Sgl/StillImageSgl.h"
#include "sgl/SglCanvas.h"
#include "sgl/SglImageEncoder.h"

#include <algorithm>
#include <cstdint>

namespace WebCore {

// Does not return null: a failure shows in success, and the buffer then reports an empty size.
std::unique_ptr<ImageBuffer> ImageBuffer::create(const IntSize& size, bool& success)
{
    std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(size.width(), size.height()));
    // Must be taken before the reset below, after which context is set in either case.
    success = static_cast<bool>(context);
    if (!context) {
        // Too large for memory (or empty): a buffer that draws nothing.
        context.reset(new GraphicsContext(nullptr));
    }
    return std::unique_ptr<ImageBuffer>(new ImageBuffer(success ? size : IntSize(), std::move(context)));
}

ImageBuffer::ImageBuffer(const IntSize& size, std::unique_ptr<GraphicsContext> context)
    : m_size(size)
    , m_context(std::move(context))
{
}

ImageBuffer::~ImageBuffer() = default;

// The result points at the canvas's own device bitmap, so it must not be deleted or kept beyond
// the context. The const covers the bitmap object, not its pixels: putImageData writes through it.
static const SglBitmap* bufferBitmap(const GraphicsContext* context)
{
    SglCanvas* canvas = context->canvas();
    if (!canvas || !canvas->getDevice().readyToDraw())
        return nullptr;
    return &canvas->getDevice();
}

Image* ImageBuffer::image() const
{
    // Made on the first call and kept, so later calls return the same Image, still owned by
    // m_image. A null result is not remembered, and the next call tries again.
    if (!m_image) {
        const SglBitmap* bitmap = bufferBitmap(m_context.get());
        if (!bitmap)
            return nullptr;
        m_image = GraphicsRef<Image>::adopt(StillImage::create(*bitmap));
    }
    return m_image.get();
}

GraphicsRef<ImageData> ImageBuffer::getImageData(const IntRect& rect) const
{
    // The result has the full size asked for, even where the rectangle leaves the buffer; the
    // loops below write only the overlapping part.
    GraphicsRef<ImageData> result = ImageData::create(rect.width(), rect.height());
    if (!result)
        return result;
    const SglBitmap* bitmap = bufferBitmap(m_context.get());
    if (!bitmap)
        return result;
    // The part of the rectangle inside the buffer, in 64 bits so far-off rectangles cannot wrap.
    int64_t x0 = std::max<int64_t>(rect.x(), 0), y0 = std::max<int64_t>(rect.y(), 0);
    // For x -5, width 20 and a bitmap 10 wide, x0 is 0 and x1 is min(15, 10) = 10. Without overlap
    // x1 is not above x0 and nothing is copied.
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(rect.x()) + rect.width(), bitmap->width());
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(rect.y()) + rect.height(), bitmap->height());
    uint8_t* out = result->data();
    for (int64_t y = y0; y < y1; ++y) {
        // Skips the output pixels left of the overlap. With x -5, width 20 and the third row, this
        // is (2 * 20 + 5) * 4 = byte 180.
        uint8_t* row = out + ((y - rect.y()) * rect.width() + (x0 - rect.x())) * 4;
        for (int64_t x = x0; x < x1; ++x, row += 4) {
            SglColor c = SglUnPreMultiplyColor(*bitmap->getAddr32(static_cast<int>(x), static_cast<int>(y)));
            row[0] = static_cast<uint8_t>(SglColorGetR(c));
            row[1] = static_cast<uint8_t>(SglColorGetG(c));
            row[2] = static_cast<uint8_t>(SglColorGetB(c));
            row[3] = static_cast<uint8_t>(SglColorGetA(c));
        }
    }
    return result;
}

// Replaces pixels directly, alpha included, without blending or going through the context's
// drawing state.
void ImageBuffer::putImageData(const ImageData* source, const IntRect& sourceRect, const IntPoint& destPoint)
{
    const SglBitmap* bitmap = bufferBitmap(m_context.get());
    if (!source || !bitmap)
        return;
    // Source pixels inside the data whose destination lies inside the buffer.
    int64_t sx0 = std::max<int64_t>(sourceRect.x(), 0), sy0 = std::max<int64_t>(sourceRect.y(), 0);
    int64_t sx1 = std::min<int64_t>(static_cast<int64_t>(sourceRect.x()) + sourceRect.width(), source->width());
    int64_t sy1 = std::min<int64_t>(static_cast<int64_t>(sourceRect.y()) + sourceRect.height(), source->height());
    // The destination limits are turned into source coordinates: with a destination x of -3 the
    // first usable source column is 3, and with x 90 in a buffer 100 wide the columns stop before
    // 10.
    sx0 = std::max<int64_t>(sx0, -static_cast<int64_t>(destPoint.x()));
    sy0 = std::max<int64_t>(sy0, -static_cast<int64_t>(destPoint.y()));
    sx1 = std::min<int64_t>(sx1, static_cast<int64_t>(bitmap->width()) - destPoint.x());
    sy1 = std::min<int64_t>(sy1, static_cast<int64_t>(bitmap->height()) - destPoint.y());
    const uint8_t* data = source->data();
    for (int64_t y = sy0; y < sy1; ++y) {
        const uint8_t* in = data + (y * source->width() + sx0) * 4;
        uint32_t* out = bitmap->getAddr32(static_cast<int>(sx0 + destPoint.x()), static_cast<int>(y + destPoint.y()));
        // The data is stored R, G, B, A but the colour is built alpha first, hence in[3] in front.
        for (int64_t x = sx0; x < sx1; ++x, in += 4)
            *out++ = SglPreMultiplyColor(SglColorSetARGB(in[3], in[0], in[1], in[2]));
    }
}

static std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each three bytes or part of them: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes become four 6-bit indexes: 77, 97, 110 give 19, 22, 5, 46, which is "TWFu".
        uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One byte left over gives two digits and "==", two give three digits and "=". A lone 77
    // becomes "TQ==".
    if (i < bytes.size()) {
        uint32_t v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ImageBuffer::toDataURL(const std::string&) const
{
    // PNG is the one encoding offered, whatever type was asked for.
    const SglBitmap* bitmap = bufferBitmap(m_context.get());
    std::vector<uint8_t> png;
    // With no bitmap or a failed encoding the caller still gets a valid URL, one with no content.
    if (!bitmap || !SglImageEncoder::EncodeBitmap(*bitmap, SglImageEncoder::kPNG_Type, &png))
        return "data:,";
    return "data:image/png;base64," + base64(png);
}

} // namespace WebCore
