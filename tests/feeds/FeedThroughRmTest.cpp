// Feeds through the request manager end to end: a feed served by the loopback server reaches
// the client as an HTML page, a raw request gets the feed itself, and what the feed viewer
// cannot or must not turn into a page reaches the client byte for byte.
#include "network/RequestMgr/QVBRmEntity.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <fstream>
#include <sstream>
#include <string>

using rmtest::Env;

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The loopback server's URL for a fixture file sent with a content type ('+' escaped).
std::string fixtureUrl(const std::string& name, std::string type, const std::string& extra = "")
{
    for (size_t at = type.find('+'); at != std::string::npos; at = type.find('+', at))
        type.replace(at, 1, "%2B");
    return Env::url("/fixture?name=" + name + "&type=" + type + extra);
}

bool wellFormed(const std::string& page)
{
    xmlDocPtr doc = xmlReadMemory(page.data(), static_cast<int>(page.size()), "feed.html", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

class FeedThroughRm : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.ready()); }

    // Runs a request with the given raw flag until it is done.
    rmtest::Received& fetch(const std::string& url, int32_t raw)
    {
        QVBRmRequestInfo request {};
        request.method = QVB_RM_METHOD_GET;
        request.priority = -1;
        request.reservedFlag = 1;
        request.szURL = const_cast<char*>(url.c_str());
        request.szMainDocURL = const_cast<char*>(url.c_str());
        QVBRmCallbackSet callbacks = Env::recordingCallbacks();
        uint8_t result = 0;
        int32_t id = QVBRmRequestUrl(env.client(), &request, &env, &callbacks, raw, &result);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(env.runUntil([&] { return env.received(id).done() && !QVBRmFindEntity(id); }, 20000));
        return env.received(id);
    }

    Env env;
};

TEST_F(FeedThroughRm, FeedArrivesAsAWellFormedPage)
{
    const std::string feed = fixture("feeds/rss20-rssboard.xml");
    rmtest::Received& page = fetch(fixtureUrl("feeds/rss20-rssboard.xml", "application/rss+xml"), 0);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.header.find("Content-Type: text/html"), std::string::npos) << page.header;
    EXPECT_EQ(page.header.find("application/rss+xml"), std::string::npos) << page.header;
    EXPECT_EQ(page.header.find("Content-Length:"), std::string::npos) << page.header;
    EXPECT_TRUE(page.last);
    EXPECT_NE(page.body, feed);
    EXPECT_NE(page.body.find("<meta http-equiv=\"QVB-XML-Type\" content=\"RSS\"/>"), std::string::npos);
    EXPECT_TRUE(wellFormed(page.body)) << page.body;
}

TEST_F(FeedThroughRm, RawRequestGetsTheFeedItself)
{
    const std::string feed = fixture("feeds/rss20-rssboard.xml");
    rmtest::Received& raw = fetch(fixtureUrl("feeds/rss20-rssboard.xml", "application/rss+xml"), 1);
    EXPECT_NE(raw.header.find("Content-Type: application/rss+xml"), std::string::npos) << raw.header;
    EXPECT_TRUE(raw.body == feed) << raw.body.size();
}

// What the viewer passes on unchanged: a document that is not a feed, a feed cut short and a
// feed above the viewer's 1.5 MB limit.
TEST_F(FeedThroughRm, WhatIsNoReadableFeedPassesThroughByteForByte)
{
    const std::string rss = fixture("feeds/rss20-rssboard.xml");
    const std::string padding = "<!--" + std::string(1600000, 'p') + "-->\n";
    const struct {
        const char* what;
        std::string url;
        std::string body;
    } cases[] = {
        { "plain XML document", fixtureUrl("feedthrough/catalog.xml", "text/xml"), fixture("feedthrough/catalog.xml") },
        { "malformed feed", fixtureUrl("feeds/rss20-rssboard.xml", "application/rss+xml", "&cut=1500"),
            rss.substr(0, 1500) },
        { "feed above 1.5 MB", fixtureUrl("feeds/rss20-rssboard.xml", "application/rss+xml", "&pad=1600000"),
            rss + padding },
    };
    for (const auto& c : cases) {
        rmtest::Received& received = fetch(c.url, 0);
        EXPECT_EQ(received.status, 200) << c.what;
        EXPECT_TRUE(received.last) << c.what;
        EXPECT_EQ(received.errorCode, -1) << c.what;
        EXPECT_EQ(received.body.size(), c.body.size()) << c.what;
        EXPECT_TRUE(received.body == c.body) << c.what;
    }
}

} // namespace
