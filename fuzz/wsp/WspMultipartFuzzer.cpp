// WSP multipart bodies come from the gateway as they are: decoding must never read outside
// the body, whatever its bytes.
#include "sim/SimWspStack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KrtWspPart* parts = krtsim::decodeWspMultipart(data, size);
    volatile size_t touched = 0;
    for (KrtWspPart* part = parts; part; part = part->next) {
        touched += strlen(part->header);
        if (part->bodyLength > 0)
            touched += part->body[0] + part->body[part->bodyLength - 1];
    }
    krtsim::freeWspMultipart(parts);
    return 0;
}
