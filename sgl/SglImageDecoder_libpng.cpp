// PNG decoding through libpng, with libpng's memory taken from the memory procs.
#include "sgl/SglImageDecoderPriv.h"
#include "sgl/SglMemory.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace {

class SglPNGImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kPNG_Format; }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

// What a decode has reached, kept outside the registers that a libpng error jumps over.
struct PngDecode {
    SglBitmap* bitmap { nullptr };
    unsigned char* volatile rows { nullptr }; // RGBA rows kept for the output (all of them when interlaced)
    int width { 0 };
    int height { 0 };
    int sample { 1 };
    volatile int passes { 1 };
    volatile bool haveBitmap { false };
};

png_voidp pngAlloc(png_structp, png_alloc_size_t size) { return sgl_malloc(size); }

void pngFree(png_structp, png_voidp block) { sgl_free(block); }

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto stream = static_cast<SglStream*>(png_get_io_ptr(png));
    if (stream->read(data, length) != length)
        png_error(png, "truncated");
}

void pngWarning(png_structp, png_const_charp) { }

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Writes kept RGBA row `index` into output row `index`, every sample-th pixel.
void convertRow(PngDecode* decode, int index, const unsigned char* rgba)
{
    SglBitmap* bitmap = decode->bitmap;
    int width = bitmap->width();
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = rgba + (size_t)x * decode->sample * 4;
        SglColor color = SglColorSetARGB(p[3], p[0], p[1], p[2]);
        if (bitmap->config() == SglBitmap::kRGB_565_Config)
            *bitmap->getAddr16(x, index) = SglPackRGB16(p[0], p[1], p[2]);
        else
            *bitmap->getAddr32(x, index) = SglPreMultiplyColor(color);
    }
}

void readRows(png_structp png, PngDecode* decode)
{
    size_t rowBytes = (size_t)decode->width * 4;
    int kept = decode->bitmap->height();
    for (int pass = 0; pass < decode->passes; ++pass) {
        for (int y = 0; y < decode->height; ++y) {
            bool keep = y % decode->sample == 0 && y / decode->sample < kept;
            unsigned char* row = decode->rows + (decode->passes > 1 && keep ? (size_t)(y / decode->sample) * rowBytes : 0);
            // Rows that are not kept still pass through libpng, into the spare scratch row.
            if (!keep && decode->passes > 1)
                row = decode->rows + (size_t)kept * rowBytes;
            png_read_row(png, row, nullptr);
            if (keep && decode->passes == 1)
                convertRow(decode, y / decode->sample, row);
        }
    }
    if (decode->passes > 1)
        for (int y = 0; y < kept; ++y)
            convertRow(decode, y, decode->rows + (size_t)y * rowBytes);
}

bool SglPNGImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config preferred, Mode mode)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr, pngAlloc, pngFree);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    PngDecode decode;
    decode.bitmap = bitmap;
    decode.sample = getSampleSize();
    if (!info || setjmp(png_jmpbuf(png))) {
        // Damaged data: what was decoded stays, interlaced rows as far as their passes got.
        if (decode.haveBitmap && decode.passes > 1)
            for (int y = 0; y < bitmap->height(); ++y)
                convertRow(&decode, y, decode.rows + (size_t)y * decode.width * 4);
        sgl_free(decode.rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return decode.haveBitmap;
    }
    png_set_read_fn(png, stream, pngRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!width || !height || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        png_longjmp(png, 1);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    SglBitmap::Config config = preferred == SglBitmap::kRGB_565_Config && !hasAlpha ? SglBitmap::kRGB_565_Config : SglBitmap::kARGB_8888_Config;
    bitmap->setConfig(config, SampledSize((int)width, decode.sample), SampledSize((int)height, decode.sample));
    bitmap->setIsOpaque(!hasAlpha);
    if (mode == kDecodeBounds_Mode) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    decode.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    decode.width = (int)width;
    decode.height = (int)height;
    size_t keptRows = decode.passes > 1 ? (size_t)bitmap->height() + 1 : 1;
    uint64_t scratch = (uint64_t)keptRows * width * 4;
    if (scratch > (uint64_t)INT32_MAX || !allocPixels(bitmap))
        png_longjmp(png, 1);
    decode.rows = static_cast<unsigned char*>(sgl_malloc((size_t)scratch));
    if (!decode.rows)
        png_longjmp(png, 1);
    std::memset(decode.rows, 0, (size_t)scratch);
    decode.haveBitmap = true;
    readRows(png, &decode);
    png_read_end(png, nullptr);
    sgl_free(decode.rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

SglImageDecoder* SglCreatePNGDecoder() { return new SglPNGImageDecoder; }
