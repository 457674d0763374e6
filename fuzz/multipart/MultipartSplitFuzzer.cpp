// Text multipart bodies come from any server: splitting must stay inside the body whatever
// its bytes. The first line of the input is the response's Content-Type value, the rest the
// body.
#include "fuzz/FuzzHeap.h"
#include "fuzz/multipart/FuzzPlatform.h"
#include "network/Multipart/QVBMp.h"

#include <cstring>
#include <string>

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
    const uint8_t* newline = static_cast<const uint8_t*>(memchr(data, '\n', size));
    size_t typeLength = newline ? static_cast<size_t>(newline - data) : size;
    std::string header = "Content-Type: " + std::string(reinterpret_cast<const char*>(data), typeLength) + "\r\n";
    header.resize(strlen(header.c_str()));
    const uint8_t* body = newline ? newline + 1 : data + size;
    int32_t length = static_cast<int32_t>(data + size - body);
    QVBMpMainBody main;
    if (QVBMpSplitBody(header.c_str(), body, length, "http://shop.test/page/index.html", store, nullptr, &main)) {
        mpfuzz::touch(main.body, main.length);
        QVBMpFreeMainBody(&main);
    }
    QVBMpPartHeader parsed;
    QVBMpParseHeaderBlock(reinterpret_cast<const char*>(body), length, &parsed);
    QVBMpFreeHeader(&parsed);
    return 0;
}
