// The response cache's stored files and its freshness rules. The input's parts, separated by
// NULs: the normal store's index "Cache.dat", the body files "1N.dat" and "2N.dat" (stored
// header, then body), the URL requested, the request's own header lines (min-fresh,
// max-stale), the header of the server's answer when the request goes out (304 when the cache
// revalidates, else 200), and a page's meta http-equiv as "name\ncontent". The cache is loaded,
// the URL requested through it, the meta applied, the cache saved and loaded again.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/Cache/QVBCache.h"
#include "network/RequestMgr/QVBRmUtil.h"

#include <string>

namespace {

const char kDirectory[] = "/User/Br/QVB/Fuzz/Store";
const char kStore[] = "/User/Br/QVB/Fuzz/Store/Cache";

void answer(netfuzz::Session& session, const std::string& header)
{
    netfuzz::Transaction* t = session.open();
    if (!t)
        return;
    int32_t id = t->id;
    // Validators sent mean a revalidation: the server says the copy is still good.
    bool conditional = t->header.find("If-") != std::string::npos;
    static const std::string body = "<html><body>fresh</body></html>";
    if (QVBRmIsChunkedResponse(header.c_str())) {
        session.respond(id, conditional ? 304 : 200, header, nullptr);
        session.chunk(id, body);
        session.endChunks(id);
        return;
    }
    session.respond(id, conditional ? 304 : 200, header, conditional ? nullptr : &body);
    if (conditional)
        session.endChunks(id);
}

void load(netfuzz::Session& session, int32_t client, const std::string& url, const std::string& ownHeader,
    const std::string& serverHeader, const std::string& meta)
{
    QVBCacheContext* cache = QVBInitCache(kDirectory, nullptr);
    if (!cache)
        return;
    QVBLoadCache(cache);
    QVBRmSetCacheHandle(client, cache);
    for (uint8_t mode : { QVB_RM_CACHE_NORMAL, QVB_RM_CACHE_HISTORY }) {
        int32_t reqId = session.request(client, url, mode, ownHeader);
        answer(session, serverHeader);
        session.run(50);
        session.settle(client, reqId);
    }
    size_t newline = meta.find('\n');
    if (newline != std::string::npos)
        QVBUpdateCacheMetaData(cache, url.c_str(), meta.substr(0, newline).c_str(), meta.c_str() + newline + 1);
    QVBCacheIsHistoryCacheable(url.c_str(), serverHeader.c_str());
    QVBRmSetCacheHandle(client, nullptr);
    QVBExitCache(cache);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (256 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    std::vector<std::string> parts = netfuzz::splitParts(data, size, 7);
    session.writeFile(std::string(kStore) + "/Cache.dat", parts[0]);
    session.writeFile(std::string(kStore) + "/1N.dat", parts[1]);
    session.writeFile(std::string(kStore) + "/2N.dat", parts[2]);
    std::string url = parts[3];
    if (url.empty()) {
        size_t afterCount = parts[0].find('\n', parts[0].find('\n', parts[0].find('\n') + 1) + 1);
        url = afterCount == std::string::npos ? "" : parts[0].substr(afterCount + 1, parts[0].find('\r', afterCount) - afterCount - 1);
    }
    int32_t client = session.client(false);
    load(session, client, url, parts[4], parts[5], parts[6]);
    load(session, client, url, parts[4], parts[5], parts[6]);
    session.removeTree(kDirectory);
    session.resetAuth();
    return 0;
}
