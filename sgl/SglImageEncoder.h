// Image encoding. (Decoders join this family as SglImageDecoder.)
#pragma once

#include "sgl/SglBitmap.h"

#include <vector>

class SglImageEncoder {
public:
    enum Type { kPNG_Type };
    // Encodes the bitmap (any configuration with pixels) as unpremultiplied RGBA into out;
    // false when it has no pixels or the encoder fails.
    static bool EncodeBitmap(const SglBitmap&, Type, std::vector<uint8_t>* out);
    static bool EncodeFile(const char* path, const SglBitmap&, Type);
};
