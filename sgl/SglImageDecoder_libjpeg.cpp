// JPEG decoding through libjpeg (baseline and progressive), with the pixel memory gate: when
// the gate refuses the pixels the decode succeeds with the size alone.
#include "sgl/SglImageDecoderPriv.h"
#include "sgl/SglMemory.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// Working memory libjpeg may take for one image (progressive coefficient buffers included).
const long kJpegWorkingMemory = 8 * 1024 * 1024;

// Reads the header, settles size and configuration, asks the memory gate, then decodes row by row
// into the bitmap. Any libjpeg error jumps back to the setjmp in onDecode, which frees everything
// and reports success if the bitmap already had its pixels.
class SglJPEGImageDecoder : public SglImageDecoder {
public:
    Format getFormat() const override { return kJPEG_Format; }

protected:
    bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config, Mode) override;
};

struct JpegError {
    // Must stay the first member: jpegErrorExit casts the manager's address back to the whole
    // JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg does not expect this handler to return; its default one ends the process.
void jpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

void jpegOutputMessage(j_common_ptr) { }

// Configurations storeRow has no case for, such as kIndex8_Config, become 32-bit.
SglBitmap::Config jpegConfig(SglBitmap::Config preferred)
{
    switch (preferred) {
    case SglBitmap::kRGB_565_Config:
    case SglBitmap::kARGB_4444_Config:
    case SglBitmap::kARGB_8888_Config:
        return preferred;
    default:
        return SglBitmap::kARGB_8888_Config;
    }
}

// libjpeg scales by 1/2, 1/4 or 1/8 itself; the rest of the sample size is taken by skipping.
int jpegScaleDenominator(int sample)
{
    int denominator = 1;
    while (denominator < 8 && denominator * 2 <= sample)
        denominator *= 2;
    return denominator;
}

struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // Volatile, like haveBitmap, because both change after setjmp and are read after the jump.
    unsigned char* volatile row { nullptr };
    volatile bool haveBitmap { false };
};

// Writes one decoded row into bitmap row y, taking every skip-th pixel. One component is spread to
// grey.
void storeRow(SglBitmap* bitmap, int y, const unsigned char* row, int components, int skip, bool cmyk)
{
    for (int x = 0; x < bitmap->width(); ++x) {
        const unsigned char* p = row + (size_t)x * skip * components;
        unsigned r = p[0], g = p[0], b = p[0];
        if (cmyk) {
            // Adobe writes CMYK inverted.
            r = p[0] * p[3] / 255;
            g = p[1] * p[3] / 255;
            b = p[2] * p[3] / 255;
        } else if (components >= 3) {
            g = p[1];
            b = p[2];
        }
        SglPMColor color = SglColorSetARGB(255, r, g, b);
        switch (bitmap->config()) {
        case SglBitmap::kRGB_565_Config:
            *bitmap->getAddr16(x, y) = SglPackRGB16(r, g, b);
            break;
        case SglBitmap::kARGB_4444_Config:
            *bitmap->getAddr16(x, y) = SglPixel32ToPixel4444(color);
            break;
        default:
            *bitmap->getAddr32(x, y) = color;
            break;
        }
    }
}

bool SglJPEGImageDecoder::onDecode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config preferred, Mode mode)
{
    JpegDecode decode;
    // Zeroed so that destroying the struct is harmless even if creation fails and jumps.
    std::memset(&decode.cinfo, 0, sizeof(decode.cinfo));
    jpeg_decompress_struct& cinfo = decode.cinfo;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors through it.
    cinfo.err = jpeg_std_error(&decode.error.manager);
    decode.error.manager.error_exit = jpegErrorExit;
    decode.error.manager.output_message = jpegOutputMessage;
    SglStreamBytes bytes(stream);
    if (!bytes.data())
        return false;
    if (setjmp(decode.error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        sgl_free(decode.row);
        return decode.haveBitmap;
    }
    jpeg_create_decompress(&cinfo);
    // cinfo.mem exists only once the decompressor has been created.
    cinfo.mem->max_memory_to_use = kJpegWorkingMemory;
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.length());
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        longjmp(decode.error.jump, 1);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK to RGB, so those images stay at four components and storeRow
    // converts them.
    cinfo.out_color_space = cmyk ? JCS_CMYK : (cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB);
    int sample = getSampleSize();
    cinfo.scale_num = 1;
    cinfo.scale_denom = (unsigned)jpegScaleDenominator(sample);
    // Whole division: sample 16 gives scale 8 and skip 2, sample 6 gives scale 4 and skip 1.
    int skip = sample / (int)cinfo.scale_denom;
    jpeg_calc_output_dimensions(&cinfo);
    int width = SampledSize((int)cinfo.output_width, skip);
    int height = SampledSize((int)cinfo.output_height, skip);
    bitmap->setConfig(jpegConfig(preferred), width, height);
    bitmap->setIsOpaque(true);
    // The gate is asked for 4 bytes a pixel even when a 16-bit configuration was chosen.
    if (mode == kDecodeBounds_Mode || !memoryGateAllows(kJPEG_Format, (uint64_t)width * height * 4)) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (!allocPixels(bitmap))
        longjmp(decode.error.jump, 1);
    // From here on an error keeps the rows decoded so far and returns true.
    decode.haveBitmap = true;
    jpeg_start_decompress(&cinfo);
    size_t rowBytes = (size_t)cinfo.output_width * cinfo.output_components;
    decode.row = static_cast<unsigned char*>(sgl_malloc(rowBytes));
    if (!decode.row)
        longjmp(decode.error.jump, 1);
    for (unsigned y = 0; y < cinfo.output_height; ++y) {
        if (shouldCancelDecode()) {
            // Cleared before the jump so that a cancelled decode reports failure instead of a
            // partial image.
            decode.haveBitmap = false;
            longjmp(decode.error.jump, 1);
        }
        JSAMPROW rows[1] = { decode.row };
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        // The second test drops a leftover row: with skip 2, output row 6 would be bitmap row 3,
        // which a height of 3 lacks.
        if (y % skip == 0 && (int)(y / skip) < height)
            storeRow(bitmap, (int)(y / skip), decode.row, cinfo.output_components, skip, cmyk);
    }
    // The rows a truncated image lacks are left as libjpeg filled them; the end is not read.
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    sgl_free(decode.row);
    return true;
}

} // namespace

SglImageDecoder* SglCreateJPEGDecoder() { return new SglJPEGImageDecoder; }
