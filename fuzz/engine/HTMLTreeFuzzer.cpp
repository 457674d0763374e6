#include "fuzz/engine/FuzzDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseFuzzDocument("text/html", data, size);
    return 0;
}
