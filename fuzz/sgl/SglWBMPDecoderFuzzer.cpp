// Fuzzed bytes through the WBMP decoder.
#include "SglDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoder(SglCreateWBMPDecoder, data, size);
    return 0;
}
