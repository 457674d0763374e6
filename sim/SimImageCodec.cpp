/*
 * Tells which image format a block of encoded bytes holds and how large the picture is. Both
 * public queries go through probe(), which tries PNG, JPEG, GIF and BMP in that order and stops at
 * the first that accepts the data. Each prober checks the leading bytes before any library sees
 * them, then fills an Info. Nothing is remembered between calls.
 */
#include "sim/SimImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace krtsim {

namespace {

    struct Info {
        int32_t type = KRT_IMAGE_TYPE_UNKNOWN;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    struct MemoryReader {
        const uint8_t* data;
        size_t length;
        size_t position;
    };

    bool probePng(const uint8_t* data, size_t length, Info& info)
    {
        // png_sig_cmp() gives 0 on a match, so a non-zero answer means another format.
        if (length < 8 || png_sig_cmp(data, 0, 8))
            return false;
        // libpng wants the struct zeroed and its version set before the read begins. A successful
        // begin holds read state that png_image_free() must release, since the read is not carried
        // on to the pixels.
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data, length))
            return false;
        info = { KRT_IMAGE_TYPE_PNG, image.width, image.height };
        png_image_free(&image);
        return true;
    }

    // The manager must stay the first member: the error handler gets a pointer to it alone and
    // casts that back to the whole struct to reach the jump buffer.
    struct JpegError {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };

    bool probeJpeg(const uint8_t* data, size_t length, Info& info)
    {
        if (length < 3 || data[0] != 0xFF || data[1] != 0xD8)
            return false;
        jpeg_decompress_struct decoder;
        JpegError error;
        decoder.err = jpeg_std_error(&error.manager);
        // libjpeg's own error_exit ends the process, and a replacement must not return. The jump
        // turns a damaged file into a plain false from probeJpeg().
        error.manager.error_exit = [](j_common_ptr common) { longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1); };
        error.manager.output_message = [](j_common_ptr) {};
        // Set before the decoder is created, so that an error in any later libjpeg call lands
        // here.
        if (setjmp(error.jump)) {
            jpeg_destroy_decompress(&decoder);
            return false;
        }
        jpeg_create_decompress(&decoder);
        jpeg_mem_src(&decoder, data, static_cast<unsigned long>(length));
        bool ok = jpeg_read_header(&decoder, TRUE) == JPEG_HEADER_OK;
        if (ok)
            info = { KRT_IMAGE_TYPE_JPEG, decoder.image_width, decoder.image_height };
        jpeg_destroy_decompress(&decoder);
        return ok;
    }

    bool probeGif(const uint8_t* data, size_t length, Info& info)
    {
        if (length < 6 || std::memcmp(data, "GIF", 3))
            return false;
        MemoryReader reader { data, length, 0 };
        int error = 0;
        GifFileType* gif = DGifOpen(
            &reader, [](GifFileType* file, GifByteType* out, int n) -> int {
                auto* r = static_cast<MemoryReader*>(file->UserData);
                size_t count = n < 0 ? 0 : static_cast<size_t>(n);
                // Reads stop at the end of the data: with 10 bytes left, a request for 16 copies
                // 10 and answers 10.
                if (count > r->length - r->position)
                    count = r->length - r->position;
                std::memcpy(out, r->data + r->position, count);
                r->position += count;
                return static_cast<int>(count);
            },
            &error);
        if (!gif)
            return false;
        // The frame records tell a still picture from an animation; a truncated file counts the
        // frames it has.
        DGifSlurp(gif);
        info = { gif->ImageCount > 1 ? KRT_IMAGE_TYPE_ANIMATED_GIF : KRT_IMAGE_TYPE_GIF, static_cast<uint32_t>(gif->SWidth),
            static_cast<uint32_t>(gif->SHeight) };
        DGifCloseFile(gif, &error);
        // info is already filled when this gives false; the public calls read it only after true.
        return info.width && info.height;
    }

    bool probeBmp(const uint8_t* data, size_t length, Info& info)
    {
        // Width and height take four bytes each at offsets 18 and 22, so 26 bytes is the least
        // that can be read.
        if (length < 26 || data[0] != 'B' || data[1] != 'M')
            return false;
        int32_t width, height;
        std::memcpy(&width, data + 18, 4);
        std::memcpy(&height, data + 22, 4);
        // A negative height marks rows stored top down, and only its size counts: -240 gives 240.
        // INT32_MIN has no positive counterpart, so it is refused before the negation.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return false;
        info = { KRT_IMAGE_TYPE_BMP, static_cast<uint32_t>(width), static_cast<uint32_t>(height < 0 ? -height : height) };
        return true;
    }

    bool probe(const uint8_t* data, int32_t length, Info& info)
    {
        if (!data || length <= 0)
            return false;
        size_t size = static_cast<size_t>(length);
        return probePng(data, size, info) || probeJpeg(data, size, info) || probeGif(data, size, info)
            || probeBmp(data, size, info);
    }

} // namespace

int32_t SimImageCodec::imageType(const uint8_t* data, int32_t length)
{
    Info info;
    return probe(data, length, info) ? info.type : KRT_IMAGE_TYPE_UNKNOWN;
}

int32_t SimImageCodec::imageInfo(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, int32_t* decodeSize)
{
    Info info;
    if (!probe(data, length, info))
        return 0;
    // Four bytes per pixel, computed in 64 bits: 320 x 240 gives 307200, while 30000 x 20000 gives
    // 2400000000 and is reported as INT32_MAX.
    uint64_t bytes = static_cast<uint64_t>(info.width) * info.height * 4;
    if (width)
        *width = info.width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.width);
    if (height)
        *height = info.height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.height);
    if (decodeSize)
        *decodeSize = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    return 1;
}

const KrtImageCodecService* SimImageCodec::serviceTable()
{
    static const KrtImageCodecService table = [] {
        KrtImageCodecService t {};
        t.CodecGetImageType = &SimImageCodec::imageType;
        t.CodecGetImageInfo = &SimImageCodec::imageInfo;
        return t;
    }();
    return &table;
}

} // namespace krtsim
