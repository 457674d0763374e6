// URL normalisation and redirect resolution, header lookups and edits, and status classes.
#include "network/RequestMgr/QVBRm.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalMemory.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a text the helpers allocated and frees it.
std::string take(char* text)
{
    std::string s = text ? text : "<null>";
    QVBalMemFree(text);
    return s;
}

// The helpers allocate from the platform heap, so the platform is attached.
class RmText : public ::testing::Test {
protected:
    rmtest::Env env;
};

TEST_F(RmText, RmUrlNormalisesLikeTheRequestRecord)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "http://h", "http://h/" },
        { "http://h/", "http://h/" },
        { "HTTPS://Host:8080", "HTTPS://Host:8080/" },
        { "http://h?q=1", "http://h/?q=1" },
        { "http://h?q=a/b", "http://h/?q=a/b" },
        { "http://h/p?q=1#frag", "http://h/p?q=1" },
        { "http://h#top", "http://h/" },
        { "cid:part1#x", "cid:part1#x" },
        { "about:blank", "about:blank/" },
        { "file:///User/a.html#x", "file:///User/a.html" },
    };
    for (auto& c : cases)
        EXPECT_EQ(take(QVBRmNormaliseUrl(c.in)), c.out) << c.in;
}

TEST_F(RmText, RmUrlHostIsLowercasedWithPortAndNeedsHttp)
{
    EXPECT_EQ(take(QVBRmGetHost("http://WWW.Example.COM:8080/x")), "www.example.com:8080");
    EXPECT_EQ(take(QVBRmGetHost("https://h?q")), "h");
    EXPECT_EQ(take(QVBRmGetHost("http:///path")), "<null>");
    EXPECT_EQ(take(QVBRmGetHost("ftp://h/")), "<null>");
    // User information is not part of the Host line.
    EXPECT_EQ(take(QVBRmGetHost("http://user:secret@Host.example:81/x")), "host.example:81");
    EXPECT_EQ(take(QVBRmGetHost("http://a@b@h/")), "h");
    EXPECT_EQ(take(QVBRmGetHost("http://user@/x")), "<null>");
}

TEST_F(RmText, RmUrlAuthorityEndsBeforePathQueryOrFragmentAndSkipsUserInformation)
{
    struct {
        const char* start;
        const char* host;
        const char* rest;
    } cases[] = {
        { "Host:80/p?q", "Host:80/p?q", "/p?q" },
        { "u:p@h?x=a@b", "h?x=a@b", "?x=a@b" },
        { "a@b@h#f", "h#f", "#f" },
        { "u@", "", "" },
        { "", "", "" },
    };
    for (auto& c : cases) {
        QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(c.start);
        EXPECT_STREQ(authority.host, c.host) << c.start;
        EXPECT_STREQ(authority.end, c.rest) << c.start;
    }
}

TEST_F(RmText, RmUrlResolvesLocations)
{
    struct {
        const char* base;
        const char* location;
        const char* out;
        int relative;
    } cases[] = {
        { "http://h/x/y/z", "../b", "http://h/x/b", 1 },
        { "http://h/x/y/z", "../../../../b", "http://h/b", 1 },
        { "http://h/x/y/z", "./b", "http://h/x/y/b", 1 },
        { "http://h/x/y/z?q=1", "b?r=2", "http://h/x/y/b?r=2", 1 },
        { "http://h/x/y/z?q=1", "?r=2", "http://h/x/y/z?r=2", 1 },
        { "http://h/x/y/z", "/top", "http://h/top", 1 },
        { "https://h/x", "//other/p", "https://other/p", 1 },
        { "http://h", "b", "http://h/b", 1 },
        { "http://h/a", "http://OTHER/A b", "http://other/A%20b", 0 },
        { "http://h/a", "http://o/a/./b/../c", "http://o/a/c", 0 },
    };
    for (auto& c : cases) {
        int relative = -1;
        EXPECT_EQ(take(QVBRmResolveLocation(c.base, c.location, &relative)), c.out) << c.base << " + " << c.location;
        EXPECT_EQ(relative, c.relative) << c.location;
    }
}

TEST_F(RmText, RmHeaderLookupIgnoresCaseAndMatchesOnlyAtLineStarts)
{
    const char* header = "X-Note: Content-Type: fake\r\n"
                         "content-type: text/html; charset=utf-8\r\n"
                         "Etag: \"abc\"\r\n"
                         "Location: http://h/a;b=c\r\n";
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue(header, "Content-Type:")), "text/html");
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue(header, "ETag:")), "\"abc\"");
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue(header, "Location:")), "http://h/a;b=c");
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue(header, "Content-Length:")), "<null>");
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue("Other: x", "Location:")), "<null>");
    EXPECT_EQ(take(QVBRmGetHeaderfieldValue("location:  /x", "Location:")), "/x");
}

TEST_F(RmText, RmHeaderRemovesWholeLinesWithoutCase)
{
    char text[] = "If-None-Match: \"a\"\r\nAccept: x\r\nif-modified-since: Mon\r\nX: y\r\n";
    QVBRmRemoveHeaderLines(text, "If-None-Match:");
    QVBRmRemoveHeaderLines(text, "If-Modified-Since:");
    EXPECT_STREQ(text, "Accept: x\r\nX: y\r\n");
}

TEST_F(RmText, RmHeaderChunkedAndEncoding)
{
    EXPECT_TRUE(QVBRmIsChunkedResponse("transfer-encoding: Chunked\r\n"));
    EXPECT_FALSE(QVBRmIsChunkedResponse("Content-Length: 5\r\n"));
    EXPECT_EQ(QVBRmContentEncoding("Content-Encoding: GZIP\r\n"), QVB_RM_ENCODING_GZIP);
    EXPECT_EQ(QVBRmContentEncoding("content-encoding: deflate\r\n"), QVB_RM_ENCODING_DEFLATE);
    EXPECT_EQ(QVBRmContentEncoding("Content-Encoding: br\r\n"), QVB_RM_ENCODING_NONE);
}

TEST_F(RmText, RmStatusClassesAndRefusedCodes)
{
    EXPECT_EQ(QVBRmStatusClass(200), QVB_RM_STATUS_OK);
    EXPECT_EQ(QVBRmStatusClass(404), QVB_RM_STATUS_DELIVER);
    EXPECT_EQ(QVBRmStatusClass(307), QVB_RM_STATUS_REDIRECT);
    EXPECT_EQ(QVBRmStatusClass(308), QVB_RM_STATUS_REDIRECT);
    EXPECT_EQ(QVBRmStatusClass(304), QVB_RM_STATUS_NOT_MODIFIED);
    EXPECT_EQ(QVBRmStatusClass(407), QVB_RM_STATUS_CHALLENGE);
    EXPECT_EQ(QVBRmStatusClass(418), QVB_RM_STATUS_REFUSED);
    EXPECT_EQ(QVBRmStatusClass(304 + 5), QVB_RM_STATUS_REFUSED);
    // 418's low byte (162) is no code of the manager; 388's (132) would read as "queue full".
    EXPECT_EQ(QVBRmRefusedStatusError(418), 162);
    EXPECT_EQ(QVBRmRefusedStatusError(388), QVB_RM_ERR_UNHANDLED_STATUS);
    EXPECT_EQ(QVBRmRefusedStatusError(100), QVB_RM_ERR_UNHANDLED_STATUS);
    EXPECT_EQ(QVBRmRefusedStatusError(511), QVB_RM_ERR_UNHANDLED_STATUS);
}

TEST_F(RmText, RmUrlPercentDecodeKeepsBadEscapes)
{
    char text[] = "/a%20b%zz%4a%";
    QVBRmPercentDecode(text);
    EXPECT_STREQ(text, "/a b%zzJ%");
}

} // namespace
