// Fuzzed bytes through the PNG decoder.
#include "SglDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoder(SglCreatePNGDecoder, data, size);
    return 0;
}
