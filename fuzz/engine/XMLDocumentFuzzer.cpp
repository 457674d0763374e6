#include "fuzz/engine/FuzzDocument.h"

// Even input lengths go through the WML rules, odd ones through XHTML's.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseFuzzDocument(size % 2 ? "application/xhtml+xml" : "text/vnd.wap.wml", data, size);
    return 0;
}
