// Fuzzed bytes through the BMP decoder.
#include "SglDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoder(SglCreateBMPDecoder, data, size);
    return 0;
}
