// Runs one decoder over fuzzed bytes: the bounds, then the pixels at sample sizes 1 and 3
// (large images at the sample size that keeps them small).
#pragma once

#include "sgl/SglImageDecoderPriv.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

inline void fuzzDecoder(SglImageDecoder* (*create)(), const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return;
    // An exactly sized copy, so that reads past the end are caught.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    SglMemoryStream stream(bytes.get(), size);
    std::unique_ptr<SglImageDecoder> decoder(create());
    SglBitmap bitmap;
    if (!decoder->decode(&stream, &bitmap, SglBitmap::kNo_Config, SglImageDecoder::kDecodeBounds_Mode))
        return;
    uint64_t pixels = (uint64_t)bitmap.width() * bitmap.height();
    int sample = 1;
    while (pixels / ((uint64_t)sample * sample) > (1u << 22))
        sample *= 2;
    for (int extra : { 1, 3 }) {
        stream.rewind();
        decoder->setSampleSize(sample * extra);
        SglBitmap decoded;
        if (decoder->decode(&stream, &decoded, SglBitmap::kNo_Config, SglImageDecoder::kDecodePixels_Mode) && decoded.getPixels())
            (void)decoded.getPMColor(decoded.width() - 1, decoded.height() - 1);
    }
}
