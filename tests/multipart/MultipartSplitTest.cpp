// Splitting text and WSP multipart bodies: main body, stored parts and their URLs, header
// parsing and rewriting, and hostile bodies.
#include "network/Multipart/QVBMp.h"
#include "network/Multipart/QVBMpMimeTable.h"
#include "platform/QVBalMemory.h"

#include "tests/support/GlobalModuleSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This runs as a static initialiser, before main starts the tests, so the module session is
// requested ahead of the first call into the splitting code or QVBalMemFree.
const bool s_session = qvbtest::useGlobalModuleSession();
const char* const kPage = "http://shop.test/page/index.html";

struct Stored {
    std::string header;
    std::string body;
};

// Holds copies of what a split returned, so tests can look at it after the library's buffers are
// freed. When ok is false the body, type and charset stay empty.
struct Split {
    bool ok = false;
    std::string body;
    std::string type;
    std::string charset;
    // Keyed by the URL a part would be cached under. Looking up a missing URL with [] inserts an
    // empty entry and changes size(), so checks for absence use count().
    std::map<std::string, Stored> stored;
};

// The splitter passes context back unchanged; here it is the Split that the caller handed in. Text
// and bytes are copied during the call, so nothing depends on how long the part lives afterwards.
void record(void* context, const QVBMpPart* part)
{
    auto* split = static_cast<Split*>(context);
    // Both strings are built from explicit lengths because a body may hold zero bytes. A second
    // part with the same URL would replace the first, so size() counts distinct URLs, not
    // callbacks.
    split->stored[part->szURL] = { std::string(part->szHeader, part->headerLength),
        std::string(reinterpret_cast<const char*>(part->body), part->bodyLength) };
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF pairs and image bytes exactly as stored. A file that can't be opened
    // yields an empty string instead of an error, which shows up later as a failed split.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fixture is a pair of files: ".type" holds the value of the Content-Type field and ".body" the
// raw multipart body. The body is returned and the finished header line goes out through typeLine.
std::string fixture(const std::string& name, std::string* typeLine)
{
    std::string dir = std::string(QVB_FIXTURES_DIR) + "/multipart/";
    std::string type = readFile(dir + name + ".type");
    // Line ends at the end of the file are stripped because the header line gets its own CR LF.
    // Left in, they would form a blank line, which ends a header block.
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r'))
        type.pop_back();
    *typeLine = "Content-Type: " + type + "\r\n";
    return readFile(dir + name + ".body");
}

// Runs the text splitter with record as the store callback and copies the outcome. The body goes
// in by pointer and length, so embedded zero bytes reach the splitter.
Split splitText(const std::string& header, const std::string& body, const char* url = kPage)
{
    Split s;
    QVBMpMainBody main;
    s.ok = QVBMpSplitBody(header.c_str(), reinterpret_cast<const unsigned char*>(body.data()),
               static_cast<int32_t>(body.size()), url, record, &s, &main)
        == 1;
    // The main body is read only after a return value of 1; for any other result its fields are
    // not looked at.
    if (s.ok) {
        s.body.assign(reinterpret_cast<const char*>(main.body), main.length);
        // Type and charset may be null when the part names none, and building a std::string from a
        // null pointer is undefined, so null becomes an empty string.
        s.type = main.typeName ? main.typeName : "";
        s.charset = main.charset ? main.charset : "";
    }
    // Released after the copies above are made, and on the refused path as well, so a failing
    // split goes through the same cleanup.
    QVBMpFreeMainBody(&main);
    return s;
}

Split splitFixture(const std::string& name)
{
    std::string header;
    std::string body = fixture(name, &header);
    return splitText(header, body);
}

// Compares the eight signature bytes and asks for at least one byte after them. The signature
// contains CR LF and a lone LF, so a body damaged by line-end handling or left in Base64 fails
// here.
bool isPng(const std::string& s) { return s.size() > 8 && s.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// Covers the decoding of both transfer encodings and the choice of storage URLs: the root's own
// location, not the page's URL, is the base for relative parts, while the page's site still
// decides what may be stored.
TEST(MpSplit, RelatedPageWithQuotedPrintableRootAndBase64Parts)
{
    Split s = splitFixture("related");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.type, "text/html");
    EXPECT_EQ(s.charset, "utf-8");
    // A find result of 0 means the body starts with this text, so no part header or blank line has
    // leaked into it.
    EXPECT_EQ(s.body.find("<html><head><link rel=stylesheet href=\"cid:style@shop.test\">"), 0u) << s.body;
    EXPECT_NE(s.body.find("Caf\xc3\xa9 saved page"), std::string::npos);
    EXPECT_NE(s.body.find("quoted-printable: =x=x"), std::string::npos) << "soft line breaks joined";
    EXPECT_EQ(s.body.find("=\r\n"), std::string::npos);

    // Relative locations resolve against the root's own location; the root is not stored.
    ASSERT_TRUE(s.stored.count("http://shop.test/saved/images/logo.png"));
    const Stored& logo = s.stored["http://shop.test/saved/images/logo.png"];
    EXPECT_TRUE(isPng(logo.body));
    // The body is stored decoded, so the encoding field must no longer say Base64; a later reader
    // would otherwise decode it twice.
    EXPECT_NE(logo.header.find("Content-Transfer-Encoding: binary\r\n"), std::string::npos) << logo.header;
    // The length announced is that of the decoded bytes, not of the longer encoded text in the
    // message.
    EXPECT_NE(logo.header.find("X-QVB-Multi: YES\r\nContent-Length: " + std::to_string(logo.body.size()) + "\r\n"),
        std::string::npos);
    ASSERT_TRUE(s.stored.count("cid:style@shop.test"));
    EXPECT_EQ(s.stored["cid:style@shop.test"].body, "h1 { color: red; }\r\n");
    EXPECT_FALSE(s.stored.count("http://shop.test/saved/index.html"));
    // Another site's or another scheme's URL is never written by this response.
    EXPECT_FALSE(s.stored.count("http://evil.test/saved/images/logo.png"));
    EXPECT_FALSE(s.stored.count("https://shop.test/saved/secure.png"));
    // The logo and the style sheet make two. Both were looked up with [] only after count() had
    // proved them present, so the lookups did not add to this number.
    EXPECT_EQ(s.stored.size(), 2u);
}

TEST(MpSplit, MixedAlternativeAndNestedBodies)
{
    Split mixed = splitFixture("mixed");
    ASSERT_TRUE(mixed.ok);
    EXPECT_EQ(mixed.body, "<html><body>mixed main</body></html>");
    EXPECT_TRUE(isPng(mixed.stored["http://shop.test/page/pics/a.png"].body));
    EXPECT_TRUE(isPng(mixed.stored["http://shop.test/pics/b.png"].body));
    EXPECT_TRUE(isPng(mixed.stored["cid:b@shop.test"].body));
    // Three URLs: a.png below the page's directory, b.png at the site root, and the "cid:" name. A
    // missing URL would be inserted by [] above, but its empty body would already have failed
    // isPng.
    EXPECT_EQ(mixed.stored.size(), 3u);

    // The last part of a displayable type wins; an image is not one.
    Split alternative = splitFixture("alternative");
    ASSERT_TRUE(alternative.ok);
    EXPECT_EQ(alternative.body, "<html><body>html version</body></html>");
    EXPECT_TRUE(alternative.stored.empty());

    // A 70-character boundary (the longest allowed) around a nested alternative.
    Split nested = splitFixture("nested");
    ASSERT_TRUE(nested.ok);
    EXPECT_EQ(nested.body, "<html><body>nested html</body></html>");
    EXPECT_TRUE(isPng(nested.stored["http://shop.test/page/nested.png"].body));
}

// Each refusal must come back as a failed split, not as an empty main body. The last two checks
// are the counterpart: input that looks odd but is valid.
TEST(MpSplit, BodiesThatCannotBeSplitAreRefused)
{
    Split noBoundary = splitFixture("noboundary");
    EXPECT_FALSE(noBoundary.ok);

    // With boundary "b" the delimiter line is "--b" and the closing one "--b--".
    const std::string header = "Content-Type: multipart/mixed; boundary=b\r\n";
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        { "empty", "" },
        { "no delimiter", "just text" },
        { "delimiter without header end", "--b\r\nContent-Type: text/html" },
        { "only a close delimiter", "--b--\r\n" },
        { "delimiter at end", "--b" },
        { "nul bytes", std::string("--b\r\n\0\0\0\r\n\r\n", 11) },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(splitText(header, c.body).ok) << c.name;

    // A delimiter inside a line is text, not a boundary.
    Split inLine = splitText(header, "--b\r\nContent-Type: text/plain\r\n\r\nsee --b here\r\n--b--\r\n");
    ASSERT_TRUE(inLine.ok);
    // The CR LF before the closing delimiter belongs to the delimiter, so the body ends at "here"
    // without a line end.
    EXPECT_EQ(inLine.body, "see --b here");

    // Parts that hold bytes of value 0 are split by length.
    static const char kBinary[] = "--b\r\nContent-Type: text/plain\r\n\r\nA\0B\r\n--b\r\nContent-Type: image/png\r\n"
                                  "Content-ID: <z>\r\n\r\n\0\0\r\n--b--";
    // The size is taken from the array, less the literal's own terminator. Built from the bare
    // pointer, the string would stop at the first zero byte, right after "A".
    std::string binary(kBinary, sizeof kBinary - 1);
    Split zeros = splitText(header, binary);
    ASSERT_TRUE(zeros.ok);
    EXPECT_EQ(zeros.body, std::string("A\0B", 3));
    EXPECT_EQ(zeros.stored["cid:z"].body, std::string("\0\0", 2));
}

// Nested multiparts are split by descending into them, so the depth needs a bound to keep a small
// body from driving it arbitrarily deep.
TEST(MpSplit, NestingDepthIsBounded)
{
    std::string body = "--b0\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n--b0--";
    // Each pass wraps the previous body in one more multipart, giving 40 levels with b39
    // outermost. An outer delimiter is never a prefix of an inner one ("--b12" can't match
    // "--b3"), so the levels stay distinct and depth is what sets this body apart from the shallow
    // one.
    for (int i = 1; i < 40; ++i) {
        body = "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i - 1)
            + "\r\n\r\n" + body + "\r\n--b" + std::to_string(i) + "--";
    }
    EXPECT_FALSE(splitText("Content-Type: multipart/mixed; boundary=b39\r\n", body).ok);
    // The same construction with two levels is accepted, and the main body is found at the
    // innermost one.
    std::string shallow = "--b1\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n"
                          "--b0\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n--b0--\r\n--b1--";
    Split ok = splitText("Content-Type: multipart/mixed; boundary=b1\r\n", shallow);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.body, "innermost");
}

TEST(MpHeader, QuotedShortAndMissingValues)
{
    // A null expectation means the value is absent and "" means it is present but empty;
    // EXPECT_STREQ keeps the two apart. So charset="" gives "", while a parameter without "=" such
    // as the bare boundary gives null.
    struct Case {
        const char* block;
        const char* boundary;
        const char* contentId;
        const char* charset;
    } cases[] = {
        { "Content-Type: multipart/mixed; boundary=\"a;b c\"\r\n", "a;b c", nullptr, nullptr },
        { "content-type: text/html;charset=\"\"\r\nContent-ID: <\r\n", nullptr, "<", "" },
        { "Content-Type: text/html; charset=\"\r\nContent-ID:\r\n", nullptr, "", "" },
        { "Content-Type: text/plain; charset=utf-8; boundary\r\n", nullptr, nullptr, "utf-8" },
        { "Content-Type:;;;=;\r\n", nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        QVBMpPartHeader h;
        // The result is 1 as soon as the block holds a field, even one with as little content as
        // "Content-Type:;;;=;". A quoted value may contain the separators: "a;b c" is one
        // boundary.
        EXPECT_EQ(QVBMpParseHeaderBlock(c.block, static_cast<int32_t>(strlen(c.block)), &h), 1) << c.block;
        EXPECT_STREQ(h.boundary, c.boundary) << c.block;
        EXPECT_STREQ(h.contentId, c.contentId) << c.block;
        EXPECT_STREQ(h.charset, c.charset) << c.block;
        QVBMpFreeHeader(&h);
    }
    QVBMpPartHeader none;
    // A block of blank lines holds no field and gives 0. The header is still freed, as after a
    // successful parse.
    EXPECT_EQ(QVBMpParseHeaderBlock("\r\n\r\n", 4, &none), 0);
    QVBMpFreeHeader(&none);

    // Several short transfer-encoding fields are all rewritten to "binary" in the stored header.
    Split encodings = splitText("Content-Type: multipart/mixed; boundary=b\r\n",
        "--b\r\nContent-Type: text/plain\r\n\r\nmain\r\n--b\r\nContent-ID: <e>\r\nContent-Transfer-Encoding:b\r\n"
        "content-transfer-encoding:q\r\nContent-Transfer-Encoding :base64\r\n\r\naGk=\r\n--b--");
    ASSERT_TRUE(encodings.ok);
    // "aGk=" is Base64 for "hi", so the stored bytes are decoded although two other encoding
    // fields come before the base64 one.
    EXPECT_EQ(encodings.stored["cid:e"].body, "hi");
    // Only the values change: the spelling of each name and the blank before the third colon
    // survive. The values "b" and "q" are shorter than "binary", so the rewritten header grows and
    // needs room for each field.
    EXPECT_NE(encodings.stored["cid:e"].header.find("Content-Transfer-Encoding: binary\r\ncontent-transfer-encoding: "
                                                    "binary\r\nContent-Transfer-Encoding : binary\r\n"),
        std::string::npos)
        << encodings.stored["cid:e"].header;

    // Short Content-IDs give no "cid:" entry and do not crash.
    std::string body = "--b\r\nContent-Type: text/plain\r\n\r\nmain\r\n--b\r\nContent-ID: <\r\n\r\nx\r\n"
                       "--b\r\nContent-ID: <>\r\n\r\ny\r\n--b--";
    // Neither extra part has a location, and "<" and "<>" leave no identifier once the brackets
    // are gone, so there is no URL to store them under.
    Split s = splitText("Content-Type: multipart/mixed; boundary=b\r\n", body);
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.stored.empty());
}

TEST(MpHeader, RewriteKeepsLinesAndReplacesLengthAndType)
{
    const char* header = "HTTP-Thing: 1\r\nContent-Type: multipart/mixed; boundary=x\r\nContent-Length: 999\r\n"
                         "X-Content-Type-Note: Content-Type\r\n\r\n";
    // Starts at a value no real length can have, so the later comparison proves that the call
    // wrote it.
    int32_t length = -1;
    char* text = QVBMpRewriteHeader(header, &length, 42, 1, "text/html", "utf-8");
    ASSERT_TRUE(text);
    // The old type and length lines and the closing blank line are gone, and the new lines follow
    // the kept ones. "X-Content-Type-Note" stays because a field is matched by its whole name, not
    // by text found inside a line.
    EXPECT_STREQ(text, "HTTP-Thing: 1\r\nX-Content-Type-Note: Content-Type\r\nX-QVB-Multi: YES\r\nContent-Length: 42\r\n"
                       "Content-Type: text/html; charset=\"utf-8\"\r\n");
    // The reported length leaves out the terminating zero. The text belongs to the caller, who
    // releases it with QVBalMemFree.
    EXPECT_EQ(length, static_cast<int32_t>(strlen(text)));
    QVBalMemFree(text);

    // Without a replacement type the original Content-Type line is kept, and the line end it lacks
    // is added before the new fields follow.
    text = QVBMpRewriteHeader("Content-Type: image/png", &length, 7, 0, nullptr, nullptr);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, "Content-Type: image/png\r\nX-QVB-Multi: YES\r\nContent-Length: 7\r\n");
    QVBalMemFree(text);
}

TEST(MpHeader, MultipartTestAndOrigins)
{
    struct Case {
        const char* header;
        int multipart;
    } cases[] = {
        { "Content-Type: multipart/mixed; boundary=x\r\n", 1 },
        { "Content-Type: Multipart/Alternative\r\n", 1 },
        { "Content-Type: multipart/related; type=\"text/html\"\r\n", 1 },
        { "Content-Type: multipart/related; type=application/vnd.oma.dd+xml\r\n", 0 },
        { "Content-Type: application/vnd.wap.multipart.related\r\n", 1 },
        { "Content-Type: multipart/form-data\r\n", 0 },
        { "Content-Type: text/html\r\n", 0 },
        { "Content-Length: 4\r\n", 0 },
        { "X-Content-Type-Options: nosniff\r\nContent-Type: multipart/mixed; boundary=x\r\n", 1 },
        { "X-Note: Content-Type: multipart/mixed\r\nContent-Type: text/plain\r\n", 0 },
    };
    // The subtype matters as well as the word multipart: form-data is turned down, and so is a
    // related body whose type parameter names a download descriptor. The field name has to start
    // its line, so the X-Note line does not count.
    for (const Case& c : cases)
        EXPECT_EQ(QVBMpIsMultipartResponse(c.header), c.multipart) << c.header;

    // Hosts compare without regard to case, and a missing port equals the scheme's default, here
    // 80.
    EXPECT_TRUE(QVBMpIsSameOrigin("http://Shop.test/a", "http://shop.test:80/b"));
    // User information before "@" is not part of the origin, and a URL without a path is accepted.
    EXPECT_TRUE(QVBMpIsSameOrigin("http://user@shop.test:8080/a", "HTTP://shop.test:8080"));
    EXPECT_FALSE(QVBMpIsSameOrigin("http://shop.test:8080/a", "http://shop.test/b"));
    EXPECT_FALSE(QVBMpIsSameOrigin("https://shop.test/a", "http://shop.test/a"));
    // The whole host is compared; sharing the beginning "shop.test" is not enough.
    EXPECT_FALSE(QVBMpIsSameOrigin("http://shop.test.evil/a", "http://shop.test/a"));
    // A "cid:" URL has no host, so it has no origin and doesn't even match itself.
    EXPECT_FALSE(QVBMpIsSameOrigin("cid:x", "cid:x"));
}

// The WSP multipart encoding of a part list: a count, then per part the header and data
// lengths, the content type and headers, and the data.
std::string uintvar(uint32_t v)
{
    // The last byte carries the low seven bits with the high bit clear, which marks the end. Zero
    // therefore still produces one byte.
    std::string out(1, static_cast<char>(v & 0x7F));
    // Higher groups of seven bits go in front with the high bit set. For 200 the low group is 0x48
    // and the rest is 1, giving 0x81 0x48.
    while (v >>= 7)
        out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
}

struct WspPart {
    std::string headers; // content type first, then encoded fields
    std::string data;
};

std::string wspMultipart(const std::vector<WspPart>& parts)
{
    // For one part with header byte 0x9D and data "GIF" the output is 01 01 03 9D followed by the
    // three letters: count, header length, data length, header, data.
    std::string out = uintvar(static_cast<uint32_t>(parts.size()));
    for (const WspPart& p : parts)
        out += uintvar(static_cast<uint32_t>(p.headers.size())) + uintvar(static_cast<uint32_t>(p.data.size()))
            + p.headers + p.data;
    return out;
}

// A field is its code with the high bit set, then text ended by a zero byte: code 0x0E with
// "img/a.gif" starts with 0x8E. The char '\0' is appended as a real byte, which a string literal
// would not do.
std::string field(uint8_t code, const std::string& text) { return std::string(1, static_cast<char>(0x80 | code)) + text + '\0'; }

// The WSP counterpart of splitText, with the same page URL and callback, so both formats can be
// held to the same storage rules.
Split reduceWsp(const std::string& header, const std::string& body)
{
    Split s;
    QVBMpMainBody main;
    s.ok = QVBMpReduceWspBody(header.c_str(), reinterpret_cast<const unsigned char*>(body.data()),
               static_cast<int32_t>(body.size()), kPage, record, &s, &main)
        == 1;
    if (s.ok) {
        s.body.assign(reinterpret_cast<const char*>(main.body), main.length);
        s.type = main.typeName;
    }
    QVBMpFreeMainBody(&main);
    return s;
}

// A content type is sent as one byte with the high bit set, which is why these values start at
// 0x80. The cast keeps the bit pattern where char is signed.
const char kWml = static_cast<char>(0x88); // text/vnd.wap.wml
const char kWmlc = static_cast<char>(0x94); // application/vnd.wap.wmlc
const char kGif = static_cast<char>(0x9D); // image/gif
const char kPng = static_cast<char>(0xA0); // image/png

TEST(MpWsp, MixedDeckWithTwoImages)
{
    // The deck holds a zero byte, so its length of 9 is given explicitly. The Content-ID text
    // opens with a quote that is never closed, which is how WSP marks a quoted string.
    std::string body = wspMultipart({ { std::string(1, kWmlc), std::string("\x03\x01\x6a\x00 deck", 9) },
        { std::string(1, kGif) + field(0x0E, "img/a.gif"), "GIF89a-a" },
        { std::string(1, kPng) + field(0x0E, "http://evil.test/b.png") + field(0x40, "\"<b@shop>"), "PNG-b" } });
    Split s = reduceWsp("Content-Type: application/vnd.wap.multipart.mixed\r\n", body);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.type, "application/vnd.wap.wmlc");
    EXPECT_EQ(s.body, std::string("\x03\x01\x6a\x00 deck", 9));
    EXPECT_EQ(s.stored["http://shop.test/page/img/a.gif"].body, "GIF89a-a");
    EXPECT_NE(s.stored["http://shop.test/page/img/a.gif"].header.find("X-QVB-Multi: YES\r\nContent-Length: 8\r\n"),
        std::string::npos);
    // The image's location is on another host and is dropped, but its Content-ID still gives it an
    // entry, since a "cid:" name is no other site's URL.
    EXPECT_EQ(s.stored["cid:b@shop"].body, "PNG-b");
    EXPECT_FALSE(s.stored.count("http://evil.test/b.png"));
    EXPECT_EQ(s.stored.size(), 2u);
}

TEST(MpWsp, AlternativeRelatedAndRefusals)
{
    std::string alt = wspMultipart({ { std::string(1, kWml), "<wml/>" }, { std::string(1, kWmlc), "compiled" },
        { std::string(1, kGif), "GIF" } });
    Split a = reduceWsp("Content-Type: application/vnd.wap.multipart.alternative\r\n", alt);
    ASSERT_TRUE(a.ok);
    // The first part is selected although a compiled deck follows it, whereas the text alternative
    // takes the last displayable part. The parts not chosen are not stored.
    EXPECT_EQ(a.type, "text/vnd.wap.wml");
    EXPECT_EQ(a.body, "<wml/>");
    EXPECT_TRUE(a.stored.empty());

    std::string related = wspMultipart({ { std::string(1, kGif) + field(0x40, "\"<logo>"), "GIF" },
        { std::string(1, kWml) + field(0x40, "\"<deck>"), "<wml>deck</wml>" } });
    // The start parameter names the main part by its Content-ID, so the second part becomes the
    // body and the image before it is stored.
    Split r = reduceWsp("Content-Type: application/vnd.wap.multipart.related; start=\"<deck>\"\r\n", related);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.body, "<wml>deck</wml>");
    EXPECT_EQ(r.stored["cid:logo"].body, "GIF");

    // A nested alternative inside mixed stands for its selected part.
    std::string nested = wspMultipart({ { std::string(1, static_cast<char>(0xA6)), alt }, { std::string(1, kGif), "G" } });
    Split n = reduceWsp("Content-Type: application/vnd.wap.multipart.mixed\r\n", nested);
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.body, "<wml/>");

    // The first byte promises five parts. The next two, "g" and "a", read as a header length of
    // 103 and a data length of 97, far beyond the five bytes left.
    EXPECT_FALSE(reduceWsp("Content-Type: application/vnd.wap.multipart.mixed\r\n", "\x05garbage").ok);
    // The part that would be the main body has no data, and the image after it does not take its
    // place.
    EXPECT_FALSE(reduceWsp("Content-Type: application/vnd.wap.multipart.mixed\r\n",
        wspMultipart({ { std::string(1, kWml), "" }, { std::string(1, kGif), "G" } }))
                     .ok);
    // The body is the one accepted above; the header alone, which names no multipart type, causes
    // the refusal.
    EXPECT_FALSE(reduceWsp("Content-Type: text/html\r\n", alt).ok);
    // A body that nests itself deeper than allowed.
    std::string deep = wspMultipart({ { std::string(1, kWml), "<wml/>" } });
    // Each pass makes the whole previous body the data of a single nested part, so 20 passes add
    // 20 levels around a deck that is valid by itself.
    for (int i = 0; i < 20; ++i)
        deep = wspMultipart({ { std::string(1, static_cast<char>(0xA6)), deep } });
    EXPECT_FALSE(reduceWsp("Content-Type: application/vnd.wap.multipart.mixed\r\n", deep).ok);
}

} // namespace
