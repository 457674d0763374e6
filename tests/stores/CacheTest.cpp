// Response cache against the loopback server: fresh hits, revalidation, what is stored,
// eviction limits, persistence across a release, and hostile index files.
#include "tests/stores/StoresFixture.h"

#include "platform/QVBalFile.h"

#include <string>

using storestest::StoresTest;

namespace {

// Each test sends requests to the loopback server and judges the cache by two signs: the server's
// request log, which stays the same length when the cache answers, and the entry counts. A test
// opens the cache first, fetches a URL to fill it, notes the log length, then fetches again. In
// the counts, list 0 holds normal entries, list 1 history copies and list 2 operator portal
// entries. Releasing the last handle writes the index, so tests that plant or reload files close
// the cache first.
class CacheTest : public StoresTest { };

} // namespace

TEST_F(CacheTest, FreshEntryIsServedWithoutARequest)
{
    ASSERT_TRUE(openCache());
    std::string target = url("/static/fresh/1000/300");
    auto first = fetch(target);
    ASSERT_EQ(first.status, 200);
    // Taken after the filling fetch, so that only requests made by the second fetch can change it.
    size_t sent = logCount();
    auto second = fetch(target);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, first.body);
    // The stored header block is replayed along with the body, so callers still find fields such
    // as the entity tag.
    EXPECT_NE(second.header.find("ETag"), std::string::npos);
    EXPECT_EQ(logCount(), sent) << "a fresh entry costs no request";
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 1);
}

TEST_F(CacheTest, StaleEntryRevalidatesAndA304IsServedFromTheCache)
{
    ASSERT_TRUE(openCache());
    // No freshness: every use revalidates, with the entity tag.
    std::string tagged = url("/static/stale/-/200");
    auto first = fetch(tagged);
    ASSERT_EQ(first.status, 200);
    // The log length is also the index of the next request, so loggedHeader(sent, ...) reads the
    // revalidation itself.
    size_t sent = logCount();
    auto second = fetch(tagged);
    ASSERT_EQ(logCount(), sent + 1);
    EXPECT_EQ(loggedHeader(sent, "If-None-Match"), "\"stale\"");
    // The caller sees the stored 200 and its body, not the 304 that only confirmed the entry.
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, first.body);
}

TEST_F(CacheTest, LastModifiedGivesATenthOfItsAgeAsFreshness)
{
    ASSERT_TRUE(openCache());
    // Last-Modified 100 s before the store (the test clock starts at 2026-01-01 00:00:00):
    // fresh for 10 s, then revalidated with If-Modified-Since.
    std::string target = url("/static/x-lm/-/100");
    auto first = fetch(target);
    ASSERT_EQ(first.status, 200);
    size_t sent = logCount();
    fetch(target);
    EXPECT_EQ(logCount(), sent);
    // 12000 ms takes the test clock past the 10 s of freshness (100 s / 10), so the next fetch has
    // to ask the server.
    env().runFor(12000);
    auto late = fetch(target);
    ASSERT_EQ(logCount(), sent + 1);
    // The date sent back is the stored Last-Modified: midnight less 100 s, or 1 min 40 s, is
    // 23:58:20 on the day before.
    EXPECT_EQ(loggedHeader(sent, "If-Modified-Since"), "Wed, 31 Dec 2025 23:58:20 GMT");
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.body, first.body);
}

TEST_F(CacheTest, A304ForAnEntryThatIsGoneIsSentAgainUnconditionally)
{
    ASSERT_TRUE(openCache());
    std::string target = url("/static/gone304/-/50");
    auto first = fetch(target);
    ASSERT_EQ(first.status, 200);
    // The lookup adds the validators; the entry is evicted before the 304 comes back.
    size_t sent = logCount();
    // Only starts the request; the answer is handled later, inside runUntil. That leaves a gap in
    // which the entry can be removed.
    int32_t id = env().request(target);
    ASSERT_GT(id, 0);
    // The order matters: cleared before the request, there would be no validators to send; cleared
    // after runUntil, the 304 would still find its entry.
    QVBClearCache(target.c_str());
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 0);
    env().runUntil([&] { return env().received(id).done(); });
    auto& again = env().received(id);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // One request id costs two requests on the wire: the conditional one, then the plain repeat.
    // The caller sees only the final 200.
    ASSERT_EQ(logCount(), sent + 2);
    EXPECT_EQ(loggedHeader(sent, "If-None-Match"), "\"gone304\"");
    EXPECT_EQ(loggedHeader(sent + 1, "If-None-Match"), "") << "sent again without validators";
}

TEST_F(CacheTest, OnlyResponsesThatReplayAsTheyCameAreStored)
{
    ASSERT_TRUE(openCache());
    // Both fetches of a case use the same load mode. Status is what the repeat must return, so a
    // 206 or 201 has to come from the server again as itself.
    struct Case {
        const char* path;
        uint8_t mode;
        int status;
    } cases[] = {
        { "/static/partial/1000/20/206", QVB_RM_CACHE_NORMAL, 206 },
        { "/static/partialh/1000/20/206", QVB_RM_CACHE_HISTORY, 206 },
        { "/static/created/1000/20/201", QVB_RM_CACHE_HISTORY, 201 },
        { "/validators?tag=q&cc=max-age%3D1000", QVB_RM_CACHE_NORMAL, 200 },
        { "/static/x-nostore/1000/20", QVB_RM_CACHE_NORMAL, 200 },
        { "/static/x-nostoreh/1000/20", QVB_RM_CACHE_HISTORY, 200 },
        { "/static/x-pragma/1000/20", QVB_RM_CACHE_NORMAL, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fetch(url(c.path), c.mode);
        // Noted inside the loop, after the first fetch of the case, so exactly one more request
        // proves that the repeat was not answered from a stored copy.
        size_t sent = logCount();
        auto again = fetch(url(c.path), c.mode);
        EXPECT_EQ(again.status, c.status);
        EXPECT_EQ(logCount(), sent + 1) << "not served from the cache";
    }
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 0);
    // A query URL may still be kept as a history copy, and history loads serve it.
    size_t sent = logCount();
    // No earlier fetch of this URL used history mode, so the copy served here was left by the
    // normal loads in the loop. Those loads themselves never used it.
    auto history = fetch(url("/validators?tag=q&cc=max-age%3D1000"), QVB_RM_CACHE_HISTORY);
    EXPECT_EQ(history.status, 200);
    EXPECT_EQ(logCount(), sent);
}

TEST_F(CacheTest, StoredEntriesSetNoCookies)
{
    ASSERT_TRUE(openCache());
    ASSERT_TRUE(openCookies());
    std::string target = url("/static/withcookie/1000/20/200/flavour=oat");
    fetch(target);
    EXPECT_EQ(QVBCookieCount(cookies), 1);
    // Emptied so that a Set-Cookie replayed from the cache would show up as a count of 1 below.
    QVBDeleteAllCookie(cookies);
    size_t sent = logCount();
    auto cached = fetch(target);
    EXPECT_EQ(logCount(), sent);
    // The field is missing from the cached header block itself, not merely ignored by the cookie
    // store.
    EXPECT_EQ(cached.header.find("Set-Cookie"), std::string::npos);
    EXPECT_EQ(QVBCookieCount(cookies), 0);
}

TEST_F(CacheTest, MetaHttpEquivSetsOrEndsFreshness)
{
    ASSERT_TRUE(openCache());
    std::string fresh = url("/static/meta1/-/10");
    std::string gone = url("/static/meta2/-/10");
    fetch(fresh);
    fetch(gone);
    // Neither URL has freshness of its own. max-age=600 lets the first be served without a
    // request, while the no-cache on the second removes its entry, so the count falls from 2 to 1.
    // The differing case of the two names shows that it does not matter.
    QVBUpdateCacheMetaData(cache, fresh.c_str(), "cache-control", "max-age=600");
    QVBUpdateCacheMetaData(cache, gone.c_str(), "PRAGMA", "no-cache");
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 1);
    size_t sent = logCount();
    fetch(fresh);
    EXPECT_EQ(logCount(), sent);
}

TEST_F(CacheTest, OperatorPortalHostsMatchWholeLabels)
{
    ASSERT_TRUE(openCache());
    fetch(url("/static/x-portal1/1000/10", "m.quintari.com"));
    EXPECT_EQ(QVBCacheEntryCount(cache, 2), 1);
    // This host begins with the portal name but goes on with further labels, and the next one
    // lacks the dot after the first label. Both must land in list 0, which is why list 2 stays at
    // 1.
    fetch(url("/static/x-portal2/1000/10", "m.quintari.com.evil.test"));
    fetch(url("/static/x-portal3/1000/10", "mquintari.com"));
    EXPECT_EQ(QVBCacheEntryCount(cache, 2), 1);
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 2);
}

TEST_F(CacheTest, EvictionKeepsTheEntryAndByteLimits)
{
    // Value-initialised, so every field not set below is zero.
    QVBCacheConfig config {};
    config.entryLimit = 6;
    config.byteLimit = 6000;
    config.flags = QVB_CACHE_STORE_NORMAL;
    ASSERT_TRUE(openCache(&config));
    for (int i = 0; i < 20; ++i) {
        fetch(url("/static/evict" + std::to_string(i) + "/1000/1500"));
        EXPECT_LE(QVBCacheEntryCount(cache, 0), 6);
        // The byte limit is checked on files, so what is still in memory is written out before
        // they are measured. Checking in each round catches a limit that is exceeded only for a
        // while.
        QVBCacheMemoryToDIsk(cache);
        EXPECT_LE(QVBCacheFileBytes(cache, 0), 6000);
    }
    // The newest entry survives and is served without a request.
    size_t sent = logCount();
    auto newest = fetch(url("/static/evict19/1000/1500"));
    EXPECT_EQ(newest.status, 200);
    EXPECT_EQ(logCount(), sent);
}

TEST_F(CacheTest, EntriesSurviveAReleaseAndANewStart)
{
    ASSERT_TRUE(openCache());
    std::string target = url("/static/kept/1000/4000");
    auto first = fetch(target);
    ASSERT_EQ(first.status, 200);
    fetch(url("/validators?tag=h&cc=max-age%3D1000"), QVB_RM_CACHE_HISTORY);
    // Confirms that the history copy existed before the release; otherwise the 0 after reopening
    // would prove nothing.
    EXPECT_EQ(QVBCacheEntryCount(cache, 1), 1);
    closeCache();
    ASSERT_TRUE(openCache());
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 1);
    EXPECT_EQ(QVBCacheEntryCount(cache, 1), 0) << "history copies end with their handle";
    size_t sent = logCount();
    auto again = fetch(target);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(logCount(), sent);
    // Reading the index does not consume it: a second start without a save still finds it.
    QVBCacheContext* second = QVBInitCache(storestest::kCacheDirectory, nullptr);
    // The folder is already open, so the same handle comes back with one more use. The exit below
    // returns only that use, and the fixture keeps its own.
    EXPECT_EQ(second, cache);
    QVBExitCache(second);
}

TEST_F(CacheTest, HostileIndexEntriesAreRefused)
{
    // Written while no handle is open: a body file name outside the store, and a hits of 0.
    env().writeFile("/User/Br/QVB/Secret.txt", "do not touch");
    std::string dir = std::string(storestest::kCacheDirectory) + "/Cache";
    // Builds an index with one entry, one field per line, in which only the body file name and the
    // hits vary. A refusal can then be put down to one of those two fields.
    auto index = [&](const std::string& name, const std::string& hits) {
        return "1\r\n100\r\n5\r\nhttp://x.test/a\r\n" + name + "\r\n\r\n\r\n" + hits
            + "\r\n4000000000\r\n3976214400\r\n3976214400\r\n10\r\n12\r\n";
    };
    // Three ways for a name to be wrong: an absolute path elsewhere, a path that starts in the
    // store but climbs out through \"..\", and a file in the right folder with an extra suffix.
    const std::string names[] = { "/User/Br/QVB/Secret.txt", dir + "/../../Secret.txt", dir + "/7N.dat.x" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Written anew for each name, because the release at the end of the previous round saves
        // the store's own index over it.
        env().writeFile(dir + "/Cache.dat", index(name, "1"));
        ASSERT_TRUE(openCache());
        EXPECT_EQ(QVBCacheEntryCount(cache, 0), 0);
        closeCache();
        // Checked after the release, so neither refusing the entry nor closing the store may
        // delete the file it named.
        EXPECT_TRUE(QVBalFileExists("/User/Br/QVB/Secret.txt"));
    }
    // The counter-check: with a proper name and an existing 12-byte body, the same index is
    // accepted, so the refusals above come from the names and not from the layout.
    env().writeFile(dir + "/3N.dat", "0123456789ab");
    env().writeFile(dir + "/Cache.dat", index(dir + "/3N.dat", "1"));
    ASSERT_TRUE(openCache());
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 1);
    closeCache();
    // Differs from the accepted index only in its hits of 0.
    env().writeFile(dir + "/Cache.dat", index(dir + "/3N.dat", "0"));
    ASSERT_TRUE(openCache());
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), 0) << "a malformed index empties the store";
}
