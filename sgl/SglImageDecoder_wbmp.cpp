// Wireless bitmaps (type 0): one bit a pixel, 1 white, rows padded to whole bytes.
#include "sgl/SglImageDecoderPriv.h"

namespace {

// Decodes a one-bit image into a two-colour indexed bitmap, ignoring the preferred configuration.
// onDecode reads width and height with readInt, which moves a shared position forward, so that
// position ends up at the first pixel row. Each sampled bit then becomes a palette index directly.
class SglWBMPImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kWBMP_Format; }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

// Reads a multi-byte integer (7 bits a byte, high bit = more), at most 4 bytes.
bool readInt(const unsigned char* p, size_t length, size_t* position, uint32_t* value)
{
    uint32_t result = 0;
    for (int bytes = 0; bytes < 4 && *position < length; ++bytes) {
        unsigned char c = p[(*position)++];
        result = result << 7 | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = result;
            return true;
        }
    }
    return false;
}

bool SglWBMPImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config, Mode mode)
{
    SglStreamBytes bytes(stream);
    const unsigned char* data = bytes.data();
    size_t length = bytes.length();
    size_t position = 2;
    uint32_t width = 0, height = 0;
    // The two reads must stay in this order, as height starts where width ended. The second byte
    // of the data is skipped unchecked.
    if (!data || length < 4 || data[0] || !readInt(data, length, &position, &width) || !readInt(data, length, &position, &height)
        || !width || !height || width > 0xFFFF || height > 0xFFFF)
        return false;
    int sample = getSampleSize();
    // The order matters: a 0 bit selects black and a 1 bit white.
    static const SglPMColor kColors[2] = { SGL_ColorBLACK, SGL_ColorWHITE };
    SglColorTable* table = new SglColorTable(kColors, 2);
    table->setIsOpaque(true);
    bitmap->setConfig(SglBitmap::kIndex8_Config, SampledSize((int)width, sample), SampledSize((int)height, sample));
    bool decoded = mode == kDecodeBounds_Mode || allocPixels(bitmap, table);
    // Gives up the creating reference on all paths, bounds-only included.
    table->unref();
    if (mode == kDecodeBounds_Mode || !decoded)
        return decoded;
    // A width of 10 takes (10 + 7) / 8 = 2 bytes.
    size_t rowBytes = (width + 7) / 8;
    for (int y = 0; y < bitmap->height(); ++y) {
        uint64_t rowStart = position + (uint64_t)y * sample * rowBytes;
        for (int x = 0; x < bitmap->width(); ++x) {
            uint64_t sx = (uint64_t)x * sample;
            // The leftmost pixel is the highest bit, so sx 10 is byte 1, shifted right by 5.
            uint64_t at = rowStart + sx / 8;
            // Pixels past the end of damaged data stay black.
            *bitmap->getAddr8(x, y) = at < length ? (data[at] >> (7 - sx % 8)) & 1 : 0;
        }
    }
    return true;
}

} // namespace

SglImageDecoder* SglCreateWBMPDecoder() { return new SglWBMPImageDecoder; }
