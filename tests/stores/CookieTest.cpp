// Cookie store: what the loopback server receives after Set-Cookie fields over dotted host
// names, the list limits, confirmations, the file and the date parser.
#include "tests/stores/StoresFixture.h"

#include <string>
#include <vector>

using storestest::StoresTest;

namespace {

// These tests follow cookies in both directions. setCookie makes the server answer with a chosen
// Set-Cookie field, and sentCookie makes a second request and reads from the server's log what the
// client sent back. Where no server answer is needed, cookies go in directly through the script or
// header calls. The store is opened first in each fixture test, and releasing it writes the
// persistent cookies to the file. The last test needs no store and checks the date parser alone.
class CookieTest : public StoresTest {
protected:
    // Percent-encodes all but letters, digits, '-', '.' and '_', so that a whole header line fits
    // into one query value: \"c=1; a\" becomes \"c%3D1%3B%20a\". Left as they are, a space or '&'
    // would end the value early.
    static std::string escape(const std::string& text)
    {
        static const char hex[] = "0123456789ABCDEF";
        std::string out;
        // Unsigned, because a negative char would be outside the range isalnum accepts and would
        // give a negative index into hex.
        for (unsigned char c : text) {
            if (isalnum(c) || c == '-' || c == '.' || c == '_')
                out += static_cast<char>(c);
            else {
                out += '%';
                // High four bits first, then the low four: '=' is 0x3D and gives \"3D\".
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }
    // Asks host for an answer carrying the Set-Cookie field value.
    void setCookie(const std::string& value, const std::string& host = "a.example.test")
    {
        fetch(url("/rawheaders?line=" + escape("Set-Cookie: " + value), host));
    }
    // The Cookie field the server received for a request of path on host.
    std::string sentCookie(const std::string& path, const std::string& host = "a.example.test")
    {
        fetch(url(path, host));
        // The fetch just made is the last log entry. This relies on the request reaching the
        // server, which holds here because these tests open no cache. A request without the field
        // gives an empty string.
        return loggedHeader(logCount() - 1, "Cookie");
    }
};

} // namespace

TEST_F(CookieTest, WhatTheServerReceives)
{
    ASSERT_TRUE(openCookies());
    // One byte more than the 4096-byte value that the persistence test below stores and gets back.
    const std::string big(4097, 'v');
    // The fields in set are applied in order from setHost, then getPath is requested from getHost.
    // An empty expected means that no cookie was sent. With \"deep\" set before \"top\", the
    // answer is still \"top=2; deep=1\", since the shorter path goes first. In \"expires with
    // commas\", the comma inside the date belongs to the date, while the one before b=2 starts a
    // second cookie.
    struct Case {
        const char* name;
        std::vector<std::string> set;
        const char* setHost;
        const char* getHost;
        const char* getPath;
        std::string expected;
    } cases[] = {
        { "host cookie to its host", { "c=1" }, "a.example.test", "a.example.test", "/echo", "c=1" },
        { "host cookie not to a sibling", { "c=1" }, "a.example.test", "b.example.test", "/echo", "" },
        { "domain cookie to a subdomain", { "c=1; Domain=example.test" }, "a.example.test", "b.example.test", "/echo",
            "c=1" },
        { "leading dot domain", { "c=1; domain=.example.test" }, "a.example.test", "example.test", "/echo", "c=1" },
        { "foreign domain", { "c=1; Domain=other.test" }, "a.example.test", "other.test", "/echo", "" },
        { "domain only on a label boundary", { "c=1; Domain=example.test" }, "a.example.test", "badexample.test",
            "/echo", "" },
        { "address host only exactly", { "c=1; Domain=0.0.1" }, "127.0.0.1", "127.0.0.1", "/echo", "" },
        { "domain with a trailing dot", { "c=1; Domain=example.test." }, "a.example.test", "a.example.test", "/echo",
            "" },
        { "host with a trailing dot is the same host", { "c=1" }, "a.example.test", "a.example.test.", "/echo", "c=1" },
        { "top-level domain", { "c=1; Domain=test" }, "a.example.test", "b.example.test", "/echo", "" },
        { "public suffix domain", { "c=1; Domain=co.uk" }, "shop.example.co.uk", "www.other.co.uk", "/echo", "" },
        { "registrable domain", { "c=1; Domain=example.co.uk" }, "shop.example.co.uk", "www.example.co.uk", "/echo",
            "c=1" },
        { "path inside", { "c=1; Path=/dir" }, "a.example.test", "a.example.test", "/dir/page", "c=1" },
        { "path outside", { "c=1; Path=/dir" }, "a.example.test", "a.example.test", "/dirx/page", "" },
        { "less specific paths first", { "deep=1; Path=/dir/", "top=2; Path=/" }, "a.example.test", "a.example.test",
            "/dir/page", "top=2; deep=1" },
        { "secure over http", { "c=1; secure" }, "a.example.test", "a.example.test", "/echo", "" },
        { "secure spaced", { "c=1;Secure ; Path=/" }, "a.example.test", "a.example.test", "/echo", "" },
        { "Max-Age=0 removes", { "c=1", "c=2; Max-Age=0" }, "a.example.test", "a.example.test", "/echo", "" },
        { "past expires removes", { "c=1", "c=2; expires=Thu, 01 Jan 1970 00:00:10 GMT" }, "a.example.test",
            "a.example.test", "/echo", "" },
        { "expires with commas", { "a=1; expires=Wed, 01 Jan 2031 00:00:00 GMT, b=2" }, "a.example.test",
            "a.example.test", "/echo", "a=1; b=2" },
        { "quoted value", { "q=\"x y\"" }, "a.example.test", "a.example.test", "/echo", "q=x y" },
        { "4097-byte value", { "big=" + big }, "a.example.test", "a.example.test", "/echo", "" },
        { "over-long path is not cut wider", { "c=1; Path=/" + std::string(300, 'p') }, "a.example.test",
            "a.example.test", "/echo", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store and many reuse the name c, so a cookie left by one case would
        // be sent in the next.
        QVBDeleteAllCookie(cookies);
        // Order counts for the removal cases: \"c=2; Max-Age=0\" has to find the c=1 stored before
        // it.
        for (const std::string& value : c.set)
            setCookie(value, c.setHost);
        EXPECT_EQ(sentCookie(c.getPath, c.getHost), c.expected);
    }
}

TEST_F(CookieTest, The257thCookieDropsTheFirst)
{
    ASSERT_TRUE(openCookies());
    std::string target = url("/echo", "a.example.test");
    // The script call fills the list without 256 round trips to the server; it returns 1 for each
    // cookie it takes.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(QVBSetJavaScriptCookie(nullptr, 0, env().client(), nullptr, cookies, target.c_str(),
                      ("k" + std::to_string(i) + "=" + std::to_string(i)).c_str()),
            1);
    EXPECT_EQ(QVBCookieCount(cookies), 256);
    // The list is already full, so this one can enter only if another leaves, and the count stays
    // at 256.
    setCookie("last=1");
    EXPECT_EQ(QVBCookieCount(cookies), 256);
    std::string sent = sentCookie("/echo");
    EXPECT_EQ(sent.find("k0="), std::string::npos);
    // rfind with position 0 matches only at the very start, so k1 is now the oldest cookie and
    // leads the field.
    EXPECT_EQ(sent.rfind("k1=1; ", 0), 0u);
    EXPECT_NE(sent.find("; last=1"), std::string::npos);
}

TEST_F(CookieTest, PersistentCookiesSurviveAReleaseAndTemporaryOnesDoNot)
{
    ASSERT_TRUE(openCookies());
    const std::string longValue(4096, 'L');
    // The value has the greatest length that the limits here allow, so the file must carry it
    // whole.
    setCookie("long=" + longValue + "; Max-Age=86400");
    setCookie("later=1; expires=Sun, 01 Jan 2040 00:00:00 GMT");
    setCookie("temporary=1");
    closeCookies();
    ASSERT_TRUE(openCookies());
    // After reloading, the order of setting is kept, and the cookie without an expiry is gone.
    EXPECT_EQ(sentCookie("/echo"), "long=" + longValue + "; later=1");
    // Loading leaves the file in place until the next save replaces it.
    closeCookies();
    ASSERT_TRUE(openCookies());
    EXPECT_EQ(QVBCookieCount(cookies), 2);
}

namespace {

// The confirmation callback is a plain function that cannot capture a test's variables, so the
// cookies it is asked about are collected here. The list outlives a test and must be cleared
// before use.
std::vector<QVBCookie*> g_asked;

// Records the question and returns without answering, which leaves the cookie waiting until
// QVBSetCookieUIConfirmCallback is called with the same pointer.
void holdCookie(int32_t, int32_t, void*, const char*, int32_t, const char*, QVBCookie* cookie, QVBRmCookieDecision)
{
    g_asked.push_back(cookie);
}

} // namespace

TEST_F(CookieTest, ConfirmationsWaitOrRefuseButNeverStoreUnasked)
{
    ASSERT_TRUE(openCookies());
    g_asked.clear();
    std::string target = url("/echo", "a.example.test");
    for (int i = 0; i < 5; ++i) {
        std::string header = "Set-Cookie: w" + std::to_string(i) + "=1\r\n";
        QVBSetCookie(holdCookie, 0, env().client(), nullptr, cookies, target.c_str(), target.c_str(), header.c_str());
    }
    EXPECT_EQ(QVBCookieCount(cookies), 0) << "nothing is stored before the user answers";
    // Five cookies arrive but only three questions are asked; the other two are neither asked
    // about nor stored. ASSERT stops the test before the indexing below if there are fewer.
    ASSERT_EQ(g_asked.size(), 3u);
    // The third argument is the answer: 1 stores the cookie, 0 drops it. So w0 is stored and w1 is
    // not.
    EXPECT_EQ(QVBSetCookieUIConfirmCallback(env().client(), 0, 1, g_asked[0]), 1);
    EXPECT_EQ(QVBSetCookieUIConfirmCallback(env().client(), 0, 0, g_asked[1]), 1);
    EXPECT_EQ(QVBSetCookieUIConfirmCallback(env().client(), 0, 1, g_asked[1]), 0) << "answered once only";
    // Still 1 after the late yes for w1: a second answer returns 0 and changes nothing.
    EXPECT_EQ(QVBCookieCount(cookies), 1);
    EXPECT_EQ(sentCookie("/echo"), "w0=1");
    // The cookie still waiting goes with its handle.
}

TEST_F(CookieTest, NoTraceCarriesACookieValue)
{
    ASSERT_TRUE(openCookies());
    std::string target = url("/echo", "a.example.test");
    QVBSetJavaScriptCookie(nullptr, 0, env().client(), nullptr, cookies, target.c_str(), "hush=zq7Xv3Lp9; max-age=60");
    EXPECT_EQ(sentCookie("/echo"), "hush=zq7Xv3Lp9");
    // Released before the traces are searched, so that the traces written while saving are covered
    // too.
    closeCookies();
    EXPECT_FALSE(tracesContain("zq7Xv3Lp9"));
}

TEST(CookieDates, FormsAndYearsAfter2030)
{
    rmtest::Env env;
    uint32_t rfc1123 = RmLTimeStringToTime("Sun, 06 Nov 1994 08:49:37 GMT");
    // 0 is the result for a date that cannot be read, so without this check the comparisons below
    // could pass as 0 == 0.
    EXPECT_NE(rfc1123, 0u);
    // The same moment in the form with a full weekday and a two-digit year, where 94 means 1994;
    // the next line has the form with the year last.
    EXPECT_EQ(RmLTimeStringToTime("Sunday, 06-Nov-94 08:49:37 GMT"), rfc1123);
    EXPECT_EQ(RmLTimeStringToTime("Sun Nov  6 08:49:37 1994 GMT"), rfc1123);
    // Only the zone differs from the first date: any result but 0 would mean that PST was read as
    // if it were GMT.
    EXPECT_EQ(RmLTimeStringToTime("Sun, 06 Nov 1994 08:49:37 PST"), 0u);
    EXPECT_EQ(RmLTimeStringToTime("not a date GMT"), 0u);
    uint32_t y2030 = RmLTimeStringToTime("Tue, 31 Dec 2030 23:59:59 GMT");
    uint32_t y2031 = RmLTimeStringToTime("Wed, 01 Jan 2031 00:00:00 GMT");
    uint32_t y2035 = RmLTimeStringToTime("Mon, 01 Jan 2035 00:00:00 GMT");
    // The two dates are one second apart across the year's end, so a limit at the end of 2030
    // would make them equal.
    EXPECT_EQ(y2031, y2030 + 1);
    EXPECT_GT(y2035, y2031) << "later years are not clamped";
    // Not earlier rather than later: a far date may be held at an upper limit, but it must not
    // wrap round to a small value.
    EXPECT_GE(RmLTimeStringToTime("Sun, 01 Jan 2090 00:00:00 GMT"), y2035);
}
