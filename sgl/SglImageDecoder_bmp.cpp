// Windows bitmaps: uncompressed 1, 4, 8, 24 and 32 bits a pixel, bottom-up or top-down.
#include "sgl/SglImageDecoderPriv.h"

namespace {

// Turns a Windows bitmap into 32-bit pixels, whatever configuration the caller prefers. onDecode
// gathers the stream's bytes, readHeader checks one of two header layouts and fills a BmpHeader,
// and those values then steer the palette, the row order and the pixel unpacking. Size and
// configuration are set before pixels are allocated, so a bounds-only decode can stop there.
// Palette entries and rows are compared with the data length before they are read.
class SglBMPImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kBMP_Format; }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

// The casts come before the shifts so that a top byte of 0x80 or more is not shifted into the sign
// bit of an int.
uint32_t le32(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

unsigned le16(const unsigned char* p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

struct BmpHeader {
    uint32_t pixelOffset;
    uint32_t headerSize;
    int width;
    int height;
    bool topDown;
    unsigned bitsPerPixel;
    uint32_t paletteCount;
};

// Returns false for short data, an unusable size or compressed pixels; h may then be partly
// filled. The bit depth is checked by onDecode. The smallest layout needs 14 + 12 = 26 bytes, the
// larger one 14 + 40 = 54.
bool readHeader(const unsigned char* p, size_t length, BmpHeader* h)
{
    if (length < 26)
        return false;
    h->pixelOffset = le32(p + 10);
    h->headerSize = le32(p + 14);
    if (h->headerSize == 12) {
        h->width = (int)le16(p + 18);
        h->height = (int)le16(p + 20);
        h->bitsPerPixel = le16(p + 24);
        h->topDown = false;
        h->paletteCount = 0;
        return h->width > 0 && h->height > 0;
    }
    if (h->headerSize < 40 || length < 14 + 40)
        return false;
    int32_t width = (int32_t)le32(p + 18), height = (int32_t)le32(p + 22);
    uint32_t compression = le32(p + 30);
    h->bitsPerPixel = le16(p + 28);
    h->paletteCount = le32(p + 46);
    h->topDown = height < 0;
    // A negative height marks top-down rows and is negated below; INT32_MIN has no positive
    // counterpart in an int, so it is refused first.
    if (width <= 0 || height == 0 || height == INT32_MIN || compression != 0)
        return false;
    h->width = width;
    h->height = height < 0 ? -height : height;
    return true;
}

bool SglBMPImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config, Mode mode)
{
    SglStreamBytes bytes(stream);
    const unsigned char* data = bytes.data();
    size_t length = bytes.length();
    BmpHeader h;
    bool known = data && readHeader(data, length, &h)
        && (h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32);
    if (!known)
        return false;
    int sample = getSampleSize();
    bitmap->setConfig(SglBitmap::kARGB_8888_Config, SampledSize(h.width, sample), SampledSize(h.height, sample));
    bitmap->setIsOpaque(true);
    if (mode == kDecodeBounds_Mode || !allocPixels(bitmap))
        return mode == kDecodeBounds_Mode;
    SglPMColor palette[256] = {};
    if (h.bitsPerPixel <= 8) {
        // A count of zero or above 256 falls back to the full range of the depth, such as 16
        // colours for 4 bits. This also keeps i inside palette.
        uint32_t count = h.paletteCount && h.paletteCount <= 256u ? h.paletteCount : 1u << h.bitsPerPixel;
        size_t entry = h.headerSize == 12 ? 3 : 4;
        uint64_t start = 14 + (uint64_t)h.headerSize;
        for (uint32_t i = 0; i < count && start + (i + 1) * entry <= length; ++i) {
            const unsigned char* c = data + start + i * entry;
            palette[i] = SglColorSetARGB(255, c[2], c[1], c[0]);
        }
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    uint64_t rowBytes = (((uint64_t)h.width * h.bitsPerPixel + 31) / 32) * 4;
    for (int y = 0; y < bitmap->height(); ++y) {
        int fileRow = y * sample;
        if (!h.topDown)
            fileRow = h.height - 1 - fileRow;
        uint64_t rowStart = h.pixelOffset + (uint64_t)fileRow * rowBytes;
        // Rows past the end of damaged data stay transparent.
        if (rowStart + rowBytes > length)
            continue;
        const unsigned char* row = data + rowStart;
        for (int x = 0; x < bitmap->width(); ++x) {
            uint64_t sx = (uint64_t)x * sample;
            SglPMColor color;
            switch (h.bitsPerPixel) {
            case 1:
                // The leftmost pixel is the highest bit: sx 10 reads byte 1, shifted right by 5.
                color = palette[(row[sx / 8] >> (7 - sx % 8)) & 1];
                break;
            case 4:
                color = palette[(row[sx / 2] >> (sx % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                color = palette[row[sx]];
                break;
            case 24:
                color = SglColorSetARGB(255, row[sx * 3 + 2], row[sx * 3 + 1], row[sx * 3]);
                break;
            default:
                // The fourth byte is ignored and alpha is forced to 255.
                color = SglColorSetARGB(255, row[sx * 4 + 2], row[sx * 4 + 1], row[sx * 4]);
                break;
            }
            *bitmap->getAddr32(x, y) = color;
        }
    }
    return true;
}

} // namespace

SglImageDecoder* SglCreateBMPDecoder() { return new SglBMPImageDecoder; }
