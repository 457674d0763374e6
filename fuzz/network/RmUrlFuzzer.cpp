// URLs from pages, redirects and users: the request manager's URL helpers, and the cookie
// store's host and path splitters through a cookie set and read back for the URL. The input is
// the URL, a NUL, and a relative reference resolved against it.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalMemory.h"

#include <cstring>
#include <string>

namespace {

const char kCookieDirectory[] = "/User/Br/QVB/Fuzz/UrlCookie";

// Reads every byte of a result so that a missing terminator shows.
void touch(const char* text)
{
    if (text)
        (void)std::strlen(text);
}

void helpers(const std::string& url, const std::string& relative)
{
    const char* text = url.c_str();
    size_t scheme = QVBRmHttpSchemeLength(text);
    if (scheme) {
        QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(text + scheme);
        bool endsAtPath = !*authority.end || std::strchr("/?#", *authority.end);
        if (authority.host < text + scheme || authority.host > authority.end || !endsAtPath)
            __builtin_trap();
    }
    for (char* made : { QVBRmNormaliseUrl(text), QVBRmGetHost(text), QVBRmCanonicaliseUrl(text) }) {
        touch(made);
        QVBalMemFree(made);
    }
    int isRelative = 0;
    char* resolved = QVBRmResolveLocation(text, relative.c_str(), &isRelative);
    touch(resolved);
    QVBalMemFree(resolved);
    std::string decoded = url;
    QVBRmPercentDecode(&decoded[0]);
    if (std::strlen(decoded.c_str()) > std::strlen(text))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (16 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    std::vector<std::string> parts = netfuzz::splitParts(data, size, 2);
    helpers(parts[0], parts[1]);

    QVBCookieContext* cookies = QVBInitCookie(kCookieDirectory, nullptr);
    if (cookies) {
        const char* url = parts[0].c_str();
        QVBSetCookie(nullptr, 0, session.client(false), nullptr, cookies, url, url,
            "Set-Cookie: a=1\r\nSet-Cookie: b=2; path=/\r\nSet-Cookie: c=3; domain=.example.test\r\n");
        QVBSetJavaScriptCookie(nullptr, 0, session.client(false), nullptr, cookies, url, "d=4; path=/x");
        for (const std::string& asked : parts) {
            char* line = QVBGetCookie(cookies, asked.c_str());
            touch(line);
            QVBalMemFree(line);
            char* script = QVBGetJavaScriptCookie(cookies, asked.c_str());
            touch(script);
            QVBalMemFree(script);
        }
        QVBExitCookie(cookies);
    }
    session.removeTree(kCookieDirectory);
    return 0;
}
