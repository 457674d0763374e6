// The URL helpers and header rewriting work on URLs and header values from responses: the
// input is a reference, a newline and a base URL (or none).
#include "fuzz/FuzzHeap.h"
#include "fuzz/multipart/FuzzPlatform.h"
#include "network/Multipart/QVBMp.h"
#include "network/Multipart/QVBMpUrl.h"
#include "platform/QVBalMemory.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mpfuzz::ensurePlatform();
    qvbfuzz::HeapBalance balance;
    std::string input(size ? reinterpret_cast<const char*>(data) : "", size);
    input.resize(strlen(input.c_str()));
    size_t newline = input.find('\n');
    std::string reference = input.substr(0, newline);
    bool hasBase = newline != std::string::npos;
    std::string base = hasBase ? input.substr(newline + 1) : std::string();

    QVBalMemFree(QVBMpMakeAbsURL(reference.c_str(), hasBase ? base.c_str() : nullptr));
    QVBalMemFree(QVBMpMakeCidUrl(reference.c_str()));
    QVBMpIsAbsoluteUrl(reference.c_str());
    QVBMpIsSameOrigin(reference.c_str(), base.c_str());
    std::vector<char> split(reference.begin(), reference.end());
    split.push_back('\0');
    QVBMpParsedUrl parts;
    QVBMpSplitUrl(split.data(), &parts);
    std::vector<char> host(reference.size() + 1);
    QVBMpMakeHostUrl(reference.c_str(), host.data());
    std::vector<char> dots(input.begin(), input.end());
    dots.push_back('\0');
    QVBMpRemoveDotSegments(dots.data());

    int length = 0;
    QVBalMemFree(QVBMpBase64Decode(input.c_str(), static_cast<int>(input.size()), &length));
    QVBalMemFree(QVBMpQPDecode(input.c_str(), static_cast<int>(input.size()), &length));
    int32_t headerLength = -1;
    QVBalMemFree(QVBMpRewriteHeader(input.c_str(), &headerLength, 12, 1, reference.c_str(), base.c_str()));
    return 0;
}
