// The simulated image codec (group 131): asks the real decoders (libpng, libjpeg, giflib) and
// the BMP header what encoded data holds. Nothing is decoded beyond the headers (and, for GIF,
// the frame records).
#pragma once

#include "krt/KrtImageCodecService.h"

namespace krtsim {

class SimImageCodec {
public:
    static int32_t imageType(const uint8_t* data, int32_t length);
    static int32_t imageInfo(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, int32_t* decodeSize);
    static const KrtImageCodecService* serviceTable();
};

} // namespace krtsim
