/*
 * Reads an image's dimensions from its header and hands the bytes to a BitmapImage, which decodes
 * them into frames. The image reports back to this object as its observer: changes in decoded size
 * go into the cache's totals, and animation steps go on to the clients.
 */
#include "engine/loader/CachedImage.h"

#include "engine/loader/CachedResourceClient.h"
#include "engine/platform/graphics/BitmapImage.h"

#include <cstring>

namespace WebCore {

static unsigned readBig16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
// The top byte is made unsigned before the shift, since a value such as 0x89 would reach the sign
// bit of an int.
static unsigned readBig32(const unsigned char* p) { return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
static unsigned readLittle16(const unsigned char* p) { return p[0] | (p[1] << 8); }
static int readLittle32(const unsigned char* p) { return static_cast<int>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24)); }

IntSize CachedImage::sizeFromHeader(const unsigned char* data, size_t length)
{
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The 24 bytes are the signature (8), chunk length (4), "IHDR" (4), width (4) and height (4).
    // The mask keeps both numbers from turning negative as ints.
    if (length >= 24 && !std::memcmp(data, pngSignature, 8) && !std::memcmp(data + 12, "IHDR", 4))
        return IntSize(static_cast<int>(readBig32(data + 16) & 0x7FFFFFFF), static_cast<int>(readBig32(data + 20) & 0x7FFFFFFF));
    if (length >= 10 && (!std::memcmp(data, "GIF87a", 6) || !std::memcmp(data, "GIF89a", 6)))
        return IntSize(readLittle16(data + 6), readLittle16(data + 8));
    if (length >= 26 && data[0] == 'B' && data[1] == 'M') {
        int height = readLittle32(data + 22);
        // A BMP with its rows stored top down has a negative height.
        return IntSize(std::abs(readLittle32(data + 18)), height < 0 ? -height : height);
    }
    if (length >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        size_t position = 2;
        // A frame header is read up to position + 8, which this bound keeps inside the data.
        while (position + 9 < length) {
            if (data[position] != 0xFF) {
                ++position;
                continue;
            }
            unsigned char marker = data[position + 1];
            if (marker == 0xFF) {
                ++position;
                continue;
            }
            // These markers stand alone, with no length field to skip by.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                position += 2;
                continue;
            }
            unsigned segmentLength = readBig16(data + position + 2);
            // C4, C8 and CC lie in the frame range but do not start a frame.
            bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame)
                return IntSize(readBig16(data + position + 7), readBig16(data + position + 5));
            if (segmentLength < 2)
                break;
            // The length counts its own two bytes but not the marker's: a segment of length 16 at
            // position 2 leads to 20.
            position += 2 + segmentLength;
        }
    }
    return IntSize();
}

CachedImage::CachedImage(const String& url, int32_t instance)
    : CachedResource(url, ImageResource, instance)
{
}

CachedImage::~CachedImage()
{
    if (m_image)
        m_image->stopAnimation();
}

void CachedImage::data(PassRefPtr<SharedBuffer> buffer, bool allDataReceived)
{
    RefPtr<SharedBuffer> bytes = buffer;
    if (bytes) {
        m_imageSize = sizeFromHeader(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
        if (!m_image) {
            m_image = adoptRef(BitmapImage::create(this));
            m_image->setURL(url());
        }
        // The image gets its data before the base call, so that a client told of the finish can
        // already draw it.
        m_image->setData(bytes, allDataReceived);
    }
    CachedResource::data(bytes.release(), allDataReceived);
}

void CachedImage::error()
{
    // Dropped before the clients are told, so canRender() is false by then.
    m_image = nullptr;
    CachedResource::error();
}

bool CachedImage::canRender() const { return m_image && m_image->nativeImageForCurrentFrame(); }

void CachedImage::destroyDecodedData()
{
    if (m_image)
        m_image->destroyDecodedData(false);
    CachedResource::destroyDecodedData();
}

void CachedImage::decodedSizeChanged(const Image*, int delta)
{
    // Signed 64-bit arithmetic lets the sum go below zero before it is clamped: 1000 with a delta
    // of -1500 gives 0.
    int64_t size = static_cast<int64_t>(decodedSize()) + delta;
    setDecodedSize(static_cast<unsigned>(std::max<int64_t>(0, size)));
}

void CachedImage::animationAdvanced(const Image*) { notifyClientsImageChanged(); }

} // namespace WebCore
