// Fuzzed bytes through the JPEG decoder.
#include "SglDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoder(SglCreateJPEGDecoder, data, size);
    return 0;
}
