// Feed documents from the network: the reader, the model and the page (with the sanitiser).
#include "fuzz/FuzzHeap.h"
#include "network/RssViewer/QVBRssModel.h"
#include "network/RssViewer/QVBRssPage.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        auto* p = new krtsim::Platform(settings);
        QVBalSetServiceTable(p->table(), 1);
        return p;
    }();
    (void)platform;
    qvbfuzz::HeapBalance balance;
    if (size > (256 << 10))
        return 0;
    // An exactly sized copy, so that reads past the end are caught.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    QVBRssFeed feed;
    if (QVBRssParseFeed(bytes.get(), static_cast<int>(size), &feed) == 1) {
        std::string page = QVBRssBuildPage(feed, "http://example.org/feed", 0, "UTF-8");
        QVBRssRewriteHeaders("Content-Type: application/rss+xml; charset=utf-8\r\nContent-Length: 10\r\n", feed.encoding);
    }
    return 0;
}
