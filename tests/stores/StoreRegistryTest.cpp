// The registry of open store handles: folders compared in their normalised form, so one
// folder written two ways gives one handle and one file.
#include "network/Cache/QVBCache.h"
#include "network/Cache/QVBStoreRegistry.h"
#include "network/Cookie/QVBCookie.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks first how a folder name is normalised, then how open handles are shared by it. Every init
// on the same folder and of the same kind returns one handle and adds a use, and every exit takes
// one away. The last exit saves and ends the handle, so a later init reads the data back from the
// file.
TEST(StoreRegistry, NormalisedFolders)
{
    // A \"..\" removes the folder before it, but one that would climb above the root is refused,
    // as are relative and empty names.
    struct Case {
        const char* folder;
        const char* normalised; // null: refused
    } cases[] = {
        { "/User/Br/x/Cookie", "/User/Br/x/Cookie" },
        { "/User/Br/x/Cookie/", "/User/Br/x/Cookie" },
        { "/User/Br/x/Cookie///", "/User/Br/x/Cookie" },
        { "//User//Br/x/./Cookie", "/User/Br/x/Cookie" },
        { "/User/Br/y/../x/Cookie", "/User/Br/x/Cookie" },
        { "/User/Br/x/Cookie/..", "/User/Br/x" },
        { "/", "/" },
        { "/..", nullptr },
        { "/User/../..", nullptr },
        { "User/Br", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        char out[256];
        int ok = QVBStoreNormaliseFolder(c.folder, out, sizeof(out));
        EXPECT_EQ(ok, c.normalised != nullptr) << c.folder;
        // The second condition keeps a null out of the string comparison when a name that should
        // be refused was accepted; the check above has already reported that.
        if (ok && c.normalised) {
            EXPECT_STREQ(out, c.normalised) << c.folder;
        }
    }
    char small[6];
    // The name needs 9 bytes with its terminator. It must be refused, not cut: \"/User\" would fit
    // the 6 bytes exactly and name another folder.
    EXPECT_FALSE(QVBStoreNormaliseFolder("/User/Br", small, sizeof(small)));
}

class StoreRegistryHandles : public qvbtest::PlatformTest { };

TEST_F(StoreRegistryHandles, OneFolderWrittenTwoWaysIsOneHandle)
{
    QVBCookieContext* cookies = QVBInitCookie("/User/Br/x/Cookie/", nullptr);
    ASSERT_NE(cookies, nullptr);
    EXPECT_EQ(QVBInitCookie("/User/Br/x/Cookie", nullptr), cookies);
    EXPECT_EQ(QVBInitCookie("/User/Br/x//Cookie/.", nullptr), cookies);
    // Three spellings, three inits, one handle: each init has to be matched by an exit.
    EXPECT_EQ(QVBStoreRegistryUses(cookies), 3);

    QVBCacheContext* cache = QVBInitCache("/User/Br/x/Cookie", nullptr);
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(static_cast<void*>(cache), static_cast<void*>(cookies)) << "a cache and a cookie handle are kinds apart";
    EXPECT_EQ(QVBInitCache("/User/Br/x/Cookie/", nullptr), cache);
    EXPECT_EQ(QVBExitCache(cache), 1);
    EXPECT_EQ(QVBExitCache(cache), 1);
    EXPECT_EQ(QVBStoreRegistryUses(cache), 0);

    // The handle lives until its last user; the last one saves what all of them set.
    QVBSetJavaScriptCookie(nullptr, 0, 0, nullptr, cookies, "http://a.test/", "k=1; Max-Age=600");
    EXPECT_EQ(QVBExitCookie(cookies), 1);
    EXPECT_EQ(QVBExitCookie(cookies), 1);
    EXPECT_EQ(QVBStoreRegistryUses(cookies), 1);
    EXPECT_EQ(QVBExitCookie(cookies), 1);
    EXPECT_EQ(QVBStoreRegistryUses(cookies), 0);
    QVBCookieContext* again = QVBInitCookie("/User/Br/x/Cookie", nullptr);
    // This handle starts from the file, so the one cookie shows that the last exit saved it.
    EXPECT_EQ(QVBCookieCount(again), 1);
    QVBExitCookie(again);
}

} // namespace
