// A still GIF: the first frame on its logical screen, as an indexed bitmap.
#include "sgl/SglGifReader.h"
#include "sgl/SglImageDecoderPriv.h"

namespace {

// The first frame alone is read; its indices may not exceed this.
const uint64_t kGifStillIndexLimit = 64ull * 1024 * 1024;

// Decodes to palette indices, so the preferred configuration is ignored. SglGifReader does the
// parsing; onDecode then samples the frame onto the screen-sized output.
class SglGIFImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kGIF_Format; }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

bool SglGIFImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config, Mode mode)
{
    SglStreamBytes bytes(stream);
    SglGifReader gif;
    bool boundsOnly = mode == kDecodeBounds_Mode;
    // In bounds mode the reader is told so, and frame 0 is not touched before the return below.
    if (!gif.read(bytes.data(), bytes.length(), 1, kGifStillIndexLimit, boundsOnly))
        return false;
    int sample = getSampleSize();
    bitmap->setConfig(SglBitmap::kIndex8_Config, SampledSize(gif.width(), sample), SampledSize(gif.height(), sample));
    if (boundsOnly)
        return true;
    const SglGifFrame& frame = gif.frame(0);
    // Uncovered screen pixels take the frame's transparent index.
    int background = frame.transparentIndex >= 0 ? frame.transparentIndex : 0;
    SglColorTable* table = new SglColorTable(frame.colors, 256);
    bool covers = frame.rect.contains(SglIRect::MakeWH(gif.width(), gif.height()));
    // Opaque needs a frame that fills the screen and no usable transparent index; one at or past
    // colorCount is taken as unused.
    table->setIsOpaque(covers && (frame.transparentIndex < 0 || frame.transparentIndex >= frame.colorCount));
    bool allocated = allocPixels(bitmap, table);
    // Drops the reference held since new on success and failure alike, so a failed allocation does
    // not leak the table.
    table->unref();
    if (!allocated || !bitmap->getPixels())
        return false;
    for (int y = 0; y < bitmap->height(); ++y) {
        int sy = y * sample;
        for (int x = 0; x < bitmap->width(); ++x) {
            int sx = x * sample;
            int index = background;
            // Indices are stored by frame row, not screen row: for a frame at left 10, top 5,
            // width 20, screen pixel (12, 7) is 2 * 20 + 2 = 42.
            if (frame.rect.contains(sx, sy))
                index = frame.indices[(size_t)(sy - frame.rect.fTop) * frame.rect.width() + (sx - frame.rect.fLeft)];
            *bitmap->getAddr8(x, y) = (uint8_t)index;
        }
    }
    return true;
}

} // namespace

SglImageDecoder* SglCreateGIFDecoder() { return new SglGIFImageDecoder; }
