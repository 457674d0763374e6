// Multipart responses through the request manager with the response cache: the main body
// reaches the client, the parts are then served from the cache under their own URLs, and
// parts of another site are never stored.
#include "network/Cache/QVBCache.h"
#include "network/Multipart/QVBMp.h"
#include "network/RequestMgr/QVBRmWsp.h"
#include "sim/SimConnections.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>

#include <string>

using rmtest::Env;
using rmtest::Received;

namespace {

class MultipartCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        cache = QVBInitCache("/User/Br/QVB/TestData/MultipartCache", nullptr);
        ASSERT_TRUE(cache);
        QVBLoadCache(cache);
        QVBRmSetCacheHandle(env.client(), cache);
    }
    void TearDown() override
    {
        QVBRmWspDisconnectSession();
        QVBRmSetCacheHandle(env.client(), nullptr);
        if (cache)
            QVBExitCache(cache);
    }

    // Fetches url and expects it from the cache: no request reaches the server.
    Received& fromCache(const std::string& url)
    {
        Env::clearServerLog();
        Received& r = env.fetch(url);
        EXPECT_EQ(Env::serverLogCount(), 0u) << url << " went to the network";
        return r;
    }

    Env env;
    QVBCacheContext* cache = nullptr;
};

bool isPng(const std::string& s) { return s.size() > 8 && s.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

TEST_F(MultipartCache, MixedPartsAreServedFromTheCacheWhileFresh)
{
    Received& page = env.fetch(Env::url("/mpfixture?name=mixed&maxage=600"));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html><body>mixed main</body></html>");
    EXPECT_NE(page.header.find("X-QVB-Multi: YES\r\n"), std::string::npos);

    Received& a = fromCache(Env::url("/pics/a.png"));
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(isPng(a.body));
    EXPECT_NE(a.header.find("Content-Type: image/png"), std::string::npos) << a.header;
    Received& b = fromCache(Env::url("/pics/b.png"));
    EXPECT_TRUE(isPng(b.body));
    Received& cid = fromCache("cid:b@shop.test");
    EXPECT_EQ(cid.status, 200);
    EXPECT_EQ(cid.body, b.body);
}

TEST_F(MultipartCache, PartsOfAResponseWithoutFreshnessAreFetchedAgain)
{
    // Parts are judged by their response's caching lines like any entry; a "cid:" part lives
    // only in its message and stays usable.
    ASSERT_EQ(env.fetch(Env::url("/mpfixture?name=mixed")).status, 200);
    Env::clearServerLog();
    Received& a = env.fetch(Env::url("/pics/a.png"));
    EXPECT_EQ(Env::serverLogCount(), 1u);
    EXPECT_EQ(a.status, 404) << "the loopback server has no such file";
    EXPECT_TRUE(isPng(fromCache("cid:b@shop.test").body));
}

TEST_F(MultipartCache, PartsOfAnotherSiteAreNotStored)
{
    int32_t before = QVBCacheEntryCount(cache, 0);
    // The root names http://shop.test/saved/ as its location, so every relative part of
    // this response belongs to another site than the one that sent it.
    Received& page = env.fetch(Env::url("/mpfixture?name=related"));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<html><head>"), 0u);
    EXPECT_EQ(QVBCacheEntryCount(cache, 0) - before, 2) << "the main body under the page's URL and the cid: part only";
    Received& css = fromCache("cid:style@shop.test");
    EXPECT_EQ(css.body, "h1 { color: red; }\r\n");
}

TEST_F(MultipartCache, WspMultipartImagesAreServedFromTheCache)
{
    env.connections()->setAccount(9, krtsim::SimConnections::wspProfile("127.0.0.1", 9201, 0));
    QVBRmSetNetworkInfo(env.client(), 9);
    Received& deck = env.fetch(Env::url("/wspmultipart?maxage=600"));
    ASSERT_EQ(deck.status, 200) << deck.errorCode;
    EXPECT_NE(deck.body.find("multipart deck"), std::string::npos);
    EXPECT_EQ(fromCache(Env::url("/pics/a.gif")).body, "GIF89a-first-image");
    EXPECT_EQ(fromCache(Env::url("/pics/b.png")).body, "\x89PNG-second-image");
    EXPECT_EQ(fromCache("cid:b@wap").body, "\x89PNG-second-image");
}

TEST_F(MultipartCache, OversizedBodyFailsTheRequest)
{
    Received& r = env.fetch(Env::url("/mpfixture?name=mixed&pad=" + std::to_string(QVB_MP_MAX_BODY)));
    EXPECT_EQ(r.errorCode, QVB_RM_ERR_NO_MEMORY);
    EXPECT_EQ(QVBMpCollectingCount(), 0);
}

} // namespace
