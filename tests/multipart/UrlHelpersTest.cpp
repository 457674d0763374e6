// URL splitting and resolution, "cid:" URLs, Base64 and quoted-printable.
#include "network/Authentication/QVBAuthBase64.h"
#include "network/Multipart/QVBMpUrl.h"
#include "platform/QVBalMemory.h"

#include "tests/support/GlobalModuleSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Set up before main runs, so the module session is requested before the first test allocates or
// frees through the platform layer.
const bool s_session = qvbtest::useGlobalModuleSession();

// Takes over a string returned by the library: copies it, then frees it, so a call can stand
// inside an expectation without leaking. Null turns into "<null>", which the table can expect like
// any other text.
std::string take(char* s)
{
    std::string out = s ? s : "<null>";
    QVBalMemFree(s);
    return out;
}

std::string orNone(const char* s) { return s ? s : "<none>"; }

TEST(MpSplitUrl, Components)
{
    // A path is given without its leading slash, and dot segments are removed from it but not from
    // the query: "a/../b?q=/../" becomes "b?q=/../". Text without "//" or a leading slash goes to
    // the relative path, which is why "mailto:a@b" has no scheme here.
    struct Case {
        const char* url;
        const char* scheme;
        const char* authority;
        const char* path;
        const char* relative;
        const char* fragment;
    } cases[] = {
        { "http://h/a/b.html?x=1#top", "http", "h", "a/b.html?x=1", nullptr, "top" },
        { "http://h", "http", "h", nullptr, nullptr, nullptr },
        { "/x/./y/../z", nullptr, nullptr, "x/z", nullptr, nullptr },
        { "img/p.gif", nullptr, nullptr, nullptr, "img/p.gif", nullptr },
        { "mailto:a@b", nullptr, nullptr, nullptr, "mailto:a@b", nullptr },
        { "http://h/a/../b?q=/../", "http", "h", "b?q=/../", nullptr, nullptr },
        { "#only", nullptr, nullptr, nullptr, nullptr, "only" },
    };
    for (const auto& c : cases) {
        // The splitter takes a writable buffer, so the literal is copied first. The copy outlives
        // the checks that read the components.
        std::string text = c.url;
        QVBMpParsedUrl parts;
        QVBMpSplitUrl(text.data(), &parts);
        SCOPED_TRACE(c.url);
        EXPECT_EQ(orNone(parts.scheme), orNone(c.scheme));
        EXPECT_EQ(orNone(parts.authority), orNone(c.authority));
        EXPECT_EQ(orNone(parts.path), orNone(c.path));
        EXPECT_EQ(orNone(parts.relativePath), orNone(c.relative));
        EXPECT_EQ(orNone(parts.fragment), orNone(c.fragment));
    }
}

TEST(MpMakeAbsURL, Resolution)
{
    // The base loses its last segment before the reference is joined: "../p.gif" against
    // /a/b/page.html starts from /a/b/ and gives /a/p.gif. "?q=2" and "#frag" keep the base's file
    // name and replace just the query or fragment.
    struct Case {
        const char* reference;
        const char* base;
        const char* expected;
    } cases[] = {
        { "img/p.gif", "http://h/dir/page.html", "http://h/dir/img/p.gif" },
        { "/img/p.gif", "http://WWW.Example.COM/dir/page.html", "http://www.example.com/img/p.gif" },
        { "../p.gif", "http://h/a/b/page.html", "http://h/a/p.gif" },
        { "../../p.gif", "http://h/a/b/c/page.html", "http://h/a/p.gif" },
        { "./p.gif", "http://h/a/page.html", "http://h/a/p.gif" },
        { "ftp://other/x", "http://h/a/page.html", "ftp://other/x" },
        { "http://h/a/./b/../c", "http://z/", "http://h/a/c" },
        { "//cdn/x.js", "https://h/a/page.html", "https://cdn/x.js" },
        { "?q=2", "http://h/a/page.html?q=1", "http://h/a/page.html?q=2" },
        { "#frag", "http://h/a/page.html#old", "http://h/a/page.html#frag" },
        { "x.png", "http://h", "http://h/x.png" },
        { "/abs", "http://h?q=1", "http://h/abs" },
        { "tel:123", nullptr, "tel:123" },
        { "/abs", nullptr, "<null>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " against " + (c.base ? c.base : "(none)"));
        // A null base is allowed. An absolute reference such as "tel:123" still resolves, while
        // "/abs" has nothing to resolve against and gives null.
        EXPECT_EQ(take(QVBMpMakeAbsURL(c.reference, c.base)), c.expected);
    }
}

TEST(MpUrl, AbsoluteTestHostPrefixAndCid)
{
    // A colon makes a URL absolute only when it comes before a slash or question mark, so the last
    // two of these four are relative.
    EXPECT_EQ(QVBMpIsAbsoluteUrl("http://h/x"), 1);
    EXPECT_EQ(QVBMpIsAbsoluteUrl("mailto:x@y"), 1);
    EXPECT_EQ(QVBMpIsAbsoluteUrl("a/b:/c"), 0);
    EXPECT_EQ(QVBMpIsAbsoluteUrl("?x=http://y"), 0);

    char out[64];
    // Scheme and host are written in lower case and the path is dropped. The ftp URL below is
    // refused with -1.
    EXPECT_EQ(QVBMpMakeHostUrl("https://Host.Example/Path/X", out), 0);
    EXPECT_STREQ(out, "https://host.example");
    EXPECT_EQ(QVBMpMakeHostUrl("ftp://h/x", out), -1);

    EXPECT_EQ(take(QVBMpMakeCidUrl("<part1@x>")), "cid:part1@x");
    // A lone bracket leaves an empty identifier, and the result is then the bare prefix, not null.
    EXPECT_EQ(take(QVBMpMakeCidUrl("<")), "cid:");
}

TEST(MpTransferEncodings, Base64RoundTripAndPadding)
{
    // One, two and three bytes need two, one and no "=" signs. The last row holds a zero byte and
    // a byte above 0x7F, which signed or zero-terminated handling would spoil.
    struct Case {
        std::string data;
        const char* encoded;
    } cases[] = { { "a", "YQ==" }, { "ab", "YWI=" }, { "abc", "YWJj" }, { "user:pass", "dXNlcjpwYXNz" },
        { std::string("\0\xff\x10", 3), "AP8Q" } };
    for (const auto& c : cases) {
        char encoded[64] = {};
        QVBAuthBase64Encode(encoded, reinterpret_cast<const unsigned char*>(c.data.data()), (int)c.data.size());
        EXPECT_STREQ(encoded, c.encoded);
        int length = -1;
        unsigned char* decoded = QVBMpBase64Decode(c.encoded, (int)strlen(c.encoded), &length);
        ASSERT_NE(decoded, nullptr);
        // Compared by the returned length, since the decoded data may itself contain zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), length), c.data);
        QVBalMemFree(decoded);
    }
    // Line breaks and blanks are skipped; a misplaced "=" ends the decoding.
    const char* wrapped = "YWJj\r\nZGVm\n ZA==";
    int length = 0;
    unsigned char* decoded = QVBMpBase64Decode(wrapped, (int)strlen(wrapped), &length);
    // Three groups give 3 + 3 + 1 bytes: "abc", "def" and "d".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), length), "abcdefd");
    QVBalMemFree(decoded);
    decoded = QVBMpBase64Decode("YW=JjZA", 7, &length);
    // The "=" in third place is followed by "J" instead of a second "=", so the group is dropped
    // whole; even the byte that "YW" would complete is not delivered.
    EXPECT_EQ(length, 0);
    QVBalMemFree(decoded);
}

TEST(MpTransferEncodings, QuotedPrintable)
{
    // Blanks between "=" and the line end belong to the soft break and vanish with it, and hex
    // digits count in either case. A malformed or cut-off escape ends the decoding but keeps what
    // came before: "bad=zz rest" gives "bad".
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        { "a=3Db", "a=b" },
        { "line one=\r\n continues", "line one continues" },
        { "soft with LF=\nonly", "soft with LFonly" },
        { "trailing blanks= \t\r\nnext", "trailing blanksnext" },
        { "hex=c3=A9!", "hex\xc3\xa9!" },
        { "bad=zz rest", "bad" },
        { "ends=", "ends" },
        { "ends=4", "ends" },
    };
    for (const auto& c : cases) {
        int length = -1;
        unsigned char* out = QVBMpQPDecode(c.input, (int)strlen(c.input), &length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.expected) << c.input;
        // A zero byte follows the data and is not counted in the length, so the result can also be
        // read as a C string.
        EXPECT_EQ(out[length], '\0');
        QVBalMemFree(out);
    }
}

} // namespace
