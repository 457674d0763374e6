// Cookies from servers, page scripts and the stored file. The input's parts, separated by
// NULs: the page URL, a response header block (Set-Cookie and Set-Cookie2 fields), a script's
// cookie text, the stored "cookie1.bin", and a date text. The store is loaded from the file,
// fed the fields and the script text (the script's cookies through the confirmation, accepted
// one by one), read back, saved, and loaded again from what it saved.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/Cookie/QVBCookie.h"
#include "platform/QVBalMemory.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kCookieDirectory[] = "/User/Br/QVB/Fuzz/Cookie";

std::vector<std::pair<QVBCookie*, QVBRmCookieDecision>> s_waiting;

void onConfirm(int32_t, int32_t, void*, const char* domain, int32_t, const char* url, QVBCookie* cookie,
    QVBRmCookieDecision decide)
{
    volatile size_t seen = (domain ? std::strlen(domain) : 0) + (url ? std::strlen(url) : 0);
    (void)seen;
    s_waiting.emplace_back(cookie, decide);
}

void readBack(QVBCookieContext* cookies, const std::string& url)
{
    for (char* text : { QVBGetCookie(cookies, url.c_str()), QVBGetJavaScriptCookie(cookies, url.c_str()) }) {
        if (text)
            (void)std::strlen(text);
        QVBalMemFree(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (128 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    std::vector<std::string> parts = netfuzz::splitParts(data, size, 5);
    const std::string& url = parts[0];
    RmLTimeStringToTime(parts[4].c_str());

    session.writeFile(std::string(kCookieDirectory) + "/cookie1.bin", parts[3]);
    int32_t client = session.client(false);
    QVBCookieContext* cookies = QVBInitCookie(kCookieDirectory, nullptr);
    if (cookies) {
        readBack(cookies, url);
        QVBSetCookie(nullptr, 0, client, nullptr, cookies, url.c_str(), url.c_str(), parts[1].c_str());
        QVBSetJavaScriptCookie(onConfirm, 0, client, nullptr, cookies, url.c_str(), parts[2].c_str());
        bool accept = true;
        for (auto& waiting : s_waiting) {
            waiting.second(client, 0, accept ? 1 : 0, waiting.first);
            accept = !accept;
        }
        s_waiting.clear();
        readBack(cookies, url);
        QVBExitCookie(cookies);
    }
    cookies = QVBInitCookie(kCookieDirectory, nullptr);
    if (cookies) {
        readBack(cookies, url);
        QVBExitCookie(cookies);
    }
    session.removeTree(kCookieDirectory);
    return 0;
}
