// PNG encoding through libpng.
#include "sgl/SglImageEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

// Encodes a bitmap as 8-bit RGBA PNG in memory, and optionally saves it to a file. EncodeBitmap
// converts one row at a time and hands it to libpng, which passes its output to appendBytes
// through the io pointer. EncodeFile builds on that and touches the disk after encoding has
// succeeded.
static void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given explicitly because libpng's default flush would treat the io pointer as a FILE.
static void flushNothing(png_structp) { }

bool SglImageEncoder::EncodeBitmap(const SglBitmap& source, Type, std::vector<uint8_t>* out)
{
    SglBitmap bitmap = source;
    bitmap.lockPixels();
    if (!bitmap.readyToDraw() || bitmap.empty())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Both vectors are built before setjmp, so a jump from libpng does not skip their destructors.
    std::vector<uint8_t> row((size_t)bitmap.width() * 4);
    std::vector<uint8_t> result;
    // libpng errors land here; out has not been touched at that point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &result, appendBytes, flushNothing);
    png_set_IHDR(png, info, bitmap.width(), bitmap.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // PNG stores plain colours, so premultiplication is undone for each pixel.
            SglColor c = SglUnPreMultiplyColor(bitmap.getPMColor(x, y));
            row[x * 4] = (uint8_t)SglColorGetR(c);
            row[x * 4 + 1] = (uint8_t)SglColorGetG(c);
            row[x * 4 + 2] = (uint8_t)SglColorGetB(c);
            row[x * 4 + 3] = (uint8_t)SglColorGetA(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Replaces the caller's old contents, and only after the whole image was written.
    out->swap(result);
    return true;
}

bool SglImageEncoder::EncodeFile(const char* path, const SglBitmap& bitmap, Type type)
{
    std::vector<uint8_t> data;
    // Encoding comes first, so a failure here leaves an existing file as it was.
    if (!EncodeBitmap(bitmap, type, &data))
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // buffered data that could not be written.
    return std::fclose(file) == 0 && ok;
}
