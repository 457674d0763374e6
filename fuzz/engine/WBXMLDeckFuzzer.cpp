#include "fuzz/engine/FuzzDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseFuzzDocument("application/vnd.wap.wmlc", data, size);
    return 0;
}
