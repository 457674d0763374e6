// PNG decoding through libpng's progressive reader, so that damaged or cut data gives the rows
// that came; libpng's memory is taken from the memory procs.
#include "sgl/SglImageDecoderPriv.h"
#include "sgl/SglMemory.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace {

// Feeds the whole PNG to libpng's push reader, which calls back once the header is known and then
// for the rows. The callbacks share a PngDecode: pngInfo sets up the bitmap and the row
// transformations, and pngRow converts plain rows at once but gathers interlaced ones in a side
// buffer. Errors and early stops both jump back to onDecode, which runs finish to convert gathered
// rows and free the buffer. The flags in PngDecode, not the way libpng ended, decide the result.
class SglPNGImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kPNG_Format; }
    // Lets pngInfo, a free function, allocate through the decoder held in PngDecode.
    bool allocate(SglBitmap* bitmap) const { return allocPixels(bitmap); }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

// What a decode has reached; kept in memory that a libpng error does not jump over.
struct PngDecode {
    const SglPNGImageDecoder* decoder;
    SglBitmap* bitmap;
    SglBitmap::Config preferred;
    bool boundsOnly;
    int sample;
    // Source width in pixels, before sampling; it is also the row stride of rows, at 4 bytes a
    // pixel.
    int width;
    int height;
    int passes;
    unsigned char* rows; // RGBA rows kept for the output (all of them when interlaced)
    bool haveHeader;
    bool haveBitmap;
};

png_voidp pngAlloc(png_structp, png_alloc_size_t size) { return sgl_malloc(size); }

void pngFree(png_structp, png_voidp block) { sgl_free(block); }

void pngWarning(png_structp, png_const_charp) { }

// Jumps without printing a message, as libpng's default handler would; it must not return.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Writes an RGBA row into output row y, every sample-th pixel.
void convertRow(PngDecode* decode, int y, const unsigned char* rgba)
{
    SglBitmap* bitmap = decode->bitmap;
    for (int x = 0; x < bitmap->width(); ++x) {
        const unsigned char* p = rgba + (size_t)x * decode->sample * 4;
        if (bitmap->config() == SglBitmap::kRGB_565_Config)
            *bitmap->getAddr16(x, y) = SglPackRGB16(p[0], p[1], p[2]);
        else
            *bitmap->getAddr32(x, y) = SglPreMultiplyColor(SglColorSetARGB(p[3], p[0], p[1], p[2]));
    }
}

// Runs before any row arrives. Jumping out leaves the flags as they stand, so haveHeader without
// haveBitmap means only the size is known.
void pngInfo(png_structp png, png_infop info)
{
    auto decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!width || !height || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        png_longjmp(png, 1);
    // A tRNS chunk gives transparency to images whose colour type has no alpha channel.
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    SglBitmap::Config config
        = decode->preferred == SglBitmap::kRGB_565_Config && !hasAlpha ? SglBitmap::kRGB_565_Config : SglBitmap::kARGB_8888_Config;
    SglBitmap* bitmap = decode->bitmap;
    bitmap->setConfig(config, SglImageDecoder::SampledSize((int)width, decode->sample), SglImageDecoder::SampledSize((int)height, decode->sample));
    bitmap->setIsOpaque(!hasAlpha);
    decode->haveHeader = true;
    // The jump is the normal way to stop once the size is known; onDecode then returns haveHeader.
    if (decode->boundsOnly)
        png_longjmp(png, 1);
    // These four calls bring all PNG types to 8-bit RGBA, with alpha 255 where there is none;
    // convertRow and the 4-byte stride depend on that.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    decode->passes = png_set_interlace_handling(png);
    // Must follow the transformations and the interlace request, since it applies them to the row
    // layout.
    png_read_update_info(png, info);
    decode->width = (int)width;
    decode->height = (int)height;
    // Only rows that survive sampling are kept, at full width: 400 output rows of 1000 source
    // pixels take 1,600,000 bytes.
    size_t keptRows = decode->passes > 1 ? (size_t)bitmap->height() : 0;
    uint64_t scratch = (uint64_t)keptRows * width * 4;
    if (scratch > (uint64_t)INT32_MAX || !decode->decoder->allocate(bitmap))
        png_longjmp(png, 1);
    if (keptRows) {
        decode->rows = static_cast<unsigned char*>(sgl_malloc((size_t)scratch));
        if (!decode->rows)
            png_longjmp(png, 1);
        // Passes are merged over what is there, so pixels that never arrive stay transparent
        // black.
        std::memset(decode->rows, 0, (size_t)scratch);
    }
    // Set last, so that any failure above makes the decode return false.
    decode->haveBitmap = true;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 y, int)
{
    auto decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    // libpng passes a null row when an interlace pass adds nothing to it. With sample 3, row 6
    // goes to output row 2 and row 7 is skipped.
    if (!row || y % decode->sample || (int)(y / decode->sample) >= decode->bitmap->height())
        return;
    int index = (int)(y / decode->sample);
    if (decode->passes == 1) {
        convertRow(decode, index, row);
        return;
    }
    // Overlays just this pass's pixels on the kept row; conversion waits for finish, as later
    // passes may still refine it.
    png_progressive_combine_row(png, decode->rows + (size_t)index * decode->width * 4, row);
}

// Runs after success and after a jump alike, so an interlaced image cut short still shows the
// passes that came.
void finish(PngDecode* decode)
{
    if (decode->haveBitmap && decode->rows) {
        for (int y = 0; y < decode->bitmap->height(); ++y)
            convertRow(decode, y, decode->rows + (size_t)y * decode->width * 4);
    }
    sgl_free(decode->rows);
    decode->rows = nullptr;
}

bool SglPNGImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config preferred, Mode mode)
{
    SglStreamBytes bytes(stream);
    png_structp png = bytes.data()
        ? png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr, pngAlloc, pngFree)
        : nullptr;
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    PngDecode decode = { this, bitmap, preferred, mode == kDecodeBounds_Mode, getSampleSize(), 0, 0, 1, nullptr, false, false };
    // A jump lands here with a nonzero value and falls through to the shared cleanup, as does a
    // failed info allocation.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_set_progressive_read_fn(png, &decode, pngInfo, pngRow, nullptr);
        // Data that stops early simply ends the rows: what came is kept.
        png_process_data(png, info, const_cast<unsigned char*>(bytes.data()), bytes.length());
    }
    finish(&decode);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return decode.boundsOnly ? decode.haveHeader : decode.haveBitmap;
}

} // namespace

SglImageDecoder* SglCreatePNGDecoder() { return new SglPNGImageDecoder; }
