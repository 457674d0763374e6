// WSP multipart bodies come from the gateway as they are: the stack's decoding and the
// reduction to one part must never read outside the body. The first byte picks the body's
// type (mixed, related with a start parameter, alternative), the rest is the body.
#include "fuzz/FuzzHeap.h"
#include "fuzz/multipart/FuzzPlatform.h"
#include "network/Multipart/QVBMp.h"

#include <cstring>

namespace {

void store(void*, const QVBMpPart* part)
{
    mpfuzz::touch(reinterpret_cast<const unsigned char*>(part->szURL), static_cast<int32_t>(strlen(part->szURL)));
    mpfuzz::touch(reinterpret_cast<const unsigned char*>(part->szHeader), part->headerLength);
    mpfuzz::touch(part->body, part->bodyLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!size)
        return 0;
    mpfuzz::ensurePlatform();
    qvbfuzz::HeapBalance balance;
    static const char* const headers[] = {
        "Content-Type: application/vnd.wap.multipart.mixed\r\n",
        "Content-Type: application/vnd.wap.multipart.related; start=\"<deck>\"\r\n",
        "Content-Type: application/vnd.wap.multipart.alternative\r\n",
    };
    QVBMpMainBody main;
    if (QVBMpReduceWspBody(headers[data[0] % 3], data + 1, static_cast<int32_t>(size - 1),
            "http://shop.test/page/index.html", store, nullptr, &main)) {
        mpfuzz::touch(main.body, main.length);
        QVBMpFreeMainBody(&main);
    }
    return 0;
}
