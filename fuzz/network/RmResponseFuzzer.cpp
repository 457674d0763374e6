// HTTP responses as the request manager receives them from the stack. The input reads like a
// response: a first line "STATUS PIECE FLAGS", header lines up to an empty line, then the body.
// A chunked response's body arrives in pieces of 1 to 2 PIECE bytes, their sizes drawn from
// PIECE (0: one piece). FLAGS: 1 the proxied client, 2 a cache, 4 cookies, 8 the URL requested
// again afterwards (answered 304 with the same header when it goes out), 16 the header
// callback pauses the request, 32 the first content callback does (resumed after the body). Redirects are followed and challenges answered; the
// first follow-up transaction gets the same response again, later ones a plain 200.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalUnCompress.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUrl[] = "http://www.example.test/dir/page.html?q=1#top";
const char kCacheDirectory[] = "/User/Br/QVB/Fuzz/Cache";
const char kCookieDirectory[] = "/User/Br/QVB/Fuzz/Cookie";

struct Response {
    int32_t status = 200;
    size_t piece = 0;
    unsigned flags = 0;
    std::string header;
    std::string body;
};

Response readResponse(const std::string& text)
{
    Response r;
    size_t lineEnd = text.find('\n');
    std::string first = text.substr(0, lineEnd);
    char* at = nullptr;
    r.status = static_cast<int32_t>(std::strtol(first.c_str(), &at, 10));
    r.piece = static_cast<size_t>(std::strtoul(at, &at, 10)) % 4096;
    r.flags = static_cast<unsigned>(std::strtoul(at, &at, 10));
    if (lineEnd == std::string::npos)
        return r;
    size_t start = lineEnd + 1;
    size_t end = text.find("\r\n\r\n", start);
    size_t skip = 4;
    size_t bare = text.find("\n\n", start);
    if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
        end = bare;
        skip = 2;
    }
    if (end == std::string::npos) {
        r.header = text.substr(start);
        return r;
    }
    r.header = text.substr(start, end - start + skip / 2);
    r.body = text.substr(end + skip);
    return r;
}

// The header-field helpers and the inflate glue on their own, over the same bytes.
void helpers(const Response& r)
{
    const char* header = r.header.c_str();
    QVBRmIsChunkedResponse(header);
    QVBRmContentEncoding(header);
    QVBRmFindHeaderLine(header, "Content-Type");
    for (const char* name : { "Location", "Content-Type", "Set-Cookie", "WWW-Authenticate" }) {
        char* value = QVBRmGetHeaderfieldValue(header, name);
        if (value && !std::strcmp(name, "Location")) {
            int relative = 0;
            QVBalMemFree(QVBRmResolveLocation(kUrl, value, &relative));
        }
        QVBalMemFree(value);
    }
    std::string edited = r.header;
    QVBRmRemoveHeaderLines(&edited[0], "Set-Cookie");
    for (int32_t kind : { 1, QVBAL_UNCOMPRESS_DEFLATE }) {
        uint8_t state = QVBAL_UNCOMPRESS_NOT_STARTED;
        void* stream = nullptr;
        size_t step = r.piece ? r.piece : r.body.size();
        for (size_t at = 0; at < r.body.size() && state != QVBAL_UNCOMPRESS_FINISHED; at += step) {
            std::string piece = r.body.substr(at, step);
            uint8_t* out = nullptr;
            int32_t outLength = 0;
            int32_t code = QVBalUnCompress(reinterpret_cast<const uint8_t*>(piece.data()),
                static_cast<int32_t>(piece.size()), kind, &out, &outLength, &state, &stream);
            QVBalMemFree(out);
            if (code)
                break;
        }
        QVBalUnCompressRelease(&state, &stream);
    }
}

// Hands one response to the newest open transaction the way the stack would.
void deliver(netfuzz::Session& session, const Response& r, int32_t status)
{
    netfuzz::Transaction* t = session.open();
    if (!t)
        return;
    int32_t id = t->id;
    if (!QVBRmIsChunkedResponse(r.header.c_str())) {
        session.respond(id, status, r.header, &r.body);
        return;
    }
    session.respond(id, status, r.header, nullptr);
    uint32_t draw = static_cast<uint32_t>(r.piece);
    for (size_t at = 0; at < r.body.size();) {
        draw = draw * 1103515245u + 12345u;
        size_t step = r.piece ? 1 + (draw >> 8) % (2 * r.piece) : r.body.size();
        session.chunk(id, r.body.substr(at, step));
        at += step;
    }
    session.endChunks(id);
}

// Follows what the response led to: answers a challenge, then feeds follow-up transactions.
void followUp(netfuzz::Session& session, int32_t client, int32_t reqId, const Response& r)
{
    static const Response plain = readResponse("200 0 0\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    for (int round = 0; round < 4; ++round) {
        session.answerChallenge(client, reqId, "user", "secret");
        if (!session.open())
            return;
        if (round)
            deliver(session, plain, plain.status);
        else
            deliver(session, r, r.status);
        session.run(50);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (256 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    Response r = readResponse(std::string(reinterpret_cast<const char*>(data), size));
    helpers(r);

    int32_t client = session.client(r.flags & 1);
    QVBCacheContext* cache = nullptr;
    if (r.flags & 2) {
        cache = QVBInitCache(kCacheDirectory, nullptr);
        if (cache)
            QVBLoadCache(cache);
        QVBRmSetCacheHandle(client, cache);
    }
    QVBCookieContext* cookies = (r.flags & 4) ? QVBInitCookie(kCookieDirectory, nullptr) : nullptr;
    QVBRmSetCookieHandle(client, cookies);

    int32_t reqId = session.request(client, kUrl);
    session.outcome().pauseInHeader = r.flags & 16;
    session.outcome().pauseInContent = r.flags & 32;
    deliver(session, r, r.status);
    session.resume(client);
    session.run(50);
    followUp(session, client, reqId, r);
    session.settle(client, reqId);

    if (r.flags & 8) {
        reqId = session.request(client, kUrl);
        Response revalidated = r;
        revalidated.body.clear();
        revalidated.status = 304;
        deliver(session, revalidated, revalidated.status);
        session.run(50);
        followUp(session, client, reqId, r);
        session.settle(client, reqId);
    }

    QVBRmSetCookieHandle(client, nullptr);
    if (cookies)
        QVBExitCookie(cookies);
    QVBRmSetCacheHandle(client, nullptr);
    if (cache)
        QVBExitCache(cache);
    session.removeTree(kCacheDirectory);
    session.removeTree(kCookieDirectory);
    session.resetAuth();
    return 0;
}
