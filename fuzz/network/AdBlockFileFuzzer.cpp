// The ad blocker's files: the input as the filter list (converted into the compiled rule
// file at start), then that compiled file read back alone, then the input as a compiled rule
// file. Every start is followed by a few decisions.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/AdBlock/AdBlocker.h"

#include <string>

namespace {

const char kFilterList[] = "/User/Br/EasyList.ini";
const char kCompiled[] = "/User/Br/RequestFilter.dat";
const char kBackup[] = "/User/Br/RequestFilter_backup.dat";

void startAndAsk()
{
    initAdBlocker();
    for (const char* url : { "http://ads.example.test/banner/ad.gif?size=468x60", "https://www.example.test/page.html",
             "http://tracker.test:8080/p.js#x", "" }) {
        for (const char* type : { "image", "script", "subdocument", "" })
            isAd_Banner(url, type, "example.test");
    }
    exitAdBlocker();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (256 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    std::string text(reinterpret_cast<const char*>(data), size);

    session.writeFile(kFilterList, text);
    startAndAsk();
    session.removeTree(kFilterList);
    startAndAsk();
    session.writeFile(kCompiled, text);
    startAndAsk();
    for (const char* path : { kCompiled, kBackup })
        session.removeTree(path);
    return 0;
}
