/*
 * Exercises the engine's base classes one by one: strings, URLs, timers, the text decoder, and the
 * HTTP and form helpers. Most tests walk a table of inputs with expected results and name the
 * failing row in the message. The decoder tests feed the same bytes in different pieces, since the
 * result must not depend on where the input is cut. The timer test drives time by hand through a
 * shared timer, so it needs no waiting.
 */
#include "engine/platform/KURL.h"
#include "engine/platform/Timer.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/network/HTTPHeaderMap.h"
#include "engine/platform/network/HTTPParsers.h"
#include "engine/platform/text/Base64.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"
#include "tests/engine/support/PortSharedTimer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace WebCore;

TEST(EngineString, BasicsAndConversions)
{
    String s = String::fromUTF8("Gr\xC3\xBC\xC3\x9F Gott \xF0\x9F\x98\x80");
    // Lengths count UTF-16 units: nine for "Grüß Gott", one for the space and two for the emoji
    // make 12. For the same reason latin1() below gives two question marks for the one emoji.
    EXPECT_EQ(s.length(), 12u); // the emoji is a surrogate pair
    EXPECT_EQ(std::string(s.utf8().data()), "Gr\xC3\xBC\xC3\x9F Gott \xF0\x9F\x98\x80");
    EXPECT_EQ(std::string(s.latin1().data()), "Gr\xFC\xDF Gott ??");
    EXPECT_TRUE(String().isNull());
    EXPECT_FALSE(String("").isNull());
    // Null and empty compare as different, so a comparison with String() elsewhere in these tests
    // does check for null.
    EXPECT_NE(String(), String(""));
    EXPECT_EQ(String("  a \n b  ").stripWhiteSpace(), "a \n b");
    EXPECT_EQ(String("  a \n b  ").simplifyWhiteSpace(), "a b");
    EXPECT_EQ(String("HeLLo").lower(), "hello");
    EXPECT_TRUE(String("Content-Type").startsWith("content", false));
    EXPECT_FALSE(String("Content-Type").startsWith("content"));
    EXPECT_EQ(String("abcabc").find("ca"), 2);
    EXPECT_EQ(String("abcabc").reverseFind('a'), 3);
    EXPECT_EQ(String("a,b,,c").replace(",", ";"), "a;b;;c");
    Vector<String> parts;
    String("a,b,,c").split(',', parts);
    // The empty field between the two commas is dropped; with it there would be four parts.
    EXPECT_EQ(parts.size(), 3u);
    bool ok = false;
    // toInt() allows white space around the number but nothing else, so "42px" fails while
    // toIntPrefix() reads its leading digits. A value too large for an int gives 0 with ok false,
    // which only the flag tells apart from a real zero.
    EXPECT_EQ(String(" -42 ").toInt(&ok), -42);
    EXPECT_TRUE(ok);
    String("42px").toInt(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(String("42px").toIntPrefix(), 42);
    EXPECT_EQ(String("99999999999").toInt(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(String("1.5").toDouble(), 1.5);
    EXPECT_EQ(String::number(-7), "-7");
    // Appending to a shared copy leaves the original alone.
    String a("x");
    String b = a;
    b.append("y");
    EXPECT_EQ(a, "x");
    EXPECT_EQ(b, "xy");
    // Truncated UTF-8 gives a replacement character, not a crash or lost text.
    EXPECT_EQ(String::fromUTF8("ab\xE2\x82").length(), 3u);
}

// A string keeps its characters after its header unless it was adopted or has grown: every
// change works from either form, alone or shared, and leaves the other holders' text alone.
TEST(EngineString, ChangesFromEitherStorage)
{
    struct Change {
        const char* name;
        void (*apply)(String&);
        const char* expected;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers in Change.
    // Appending a string to itself matters because source and target share one storage, and the
    // old characters must still be readable while it grows. An insert position past the end, 99 in
    // a text of 11, counts as the end.
    static const Change changes[] = {
        { "append", [](String& s) { s.append(String("XY")); }, "hello worldXY" },
        { "append character", [](String& s) { s.append(UChar('!')); }, "hello world!" },
        { "append itself", [](String& s) { s.append(s); }, "hello worldhello world" },
        { "insert", [](String& s) { s.insert(String("--"), 5); }, "hello-- world" },
        { "insert past the end", [](String& s) { s.insert(String("."), 99); }, "hello world." },
        { "remove", [](String& s) { s.remove(0, 6); }, "world" },
        { "truncate", [](String& s) { s.truncate(5); }, "hello" },
        { "truncate then append", [](String& s) { s.truncate(5); s.append(String("!")); }, "hello!" },
    };
    for (const Change& change : changes) {
        for (bool adopted : { false, true }) {
            for (bool shared : { false, true }) {
                std::u16string text(u"hello world");
                // These are the two storage forms: a UCharBuffer is adopted, while a plain
                // u16string gives characters stored after the header.
                String s = adopted ? String(UCharBuffer(text.data(), text.size())) : String(text);
                // The second holder makes the storage shared, so the change has to work on a copy.
                // Unshared, it is a null string and must still be null at the end.
                String other = shared ? s : String();
                change.apply(s);
                EXPECT_EQ(s, change.expected) << change.name << " adopted " << adopted << " shared " << shared;
                EXPECT_EQ(s.length(), std::strlen(change.expected)) << change.name;
                EXPECT_EQ(other, shared ? String("hello world") : String()) << change.name;
            }
        }
    }
    // Text that UTF-8 spells in several bytes a character keeps every character.
    std::string threeByteText;
    for (int i = 0; i < 200; ++i)
        threeByteText += "\xE2\x82\xAC";
    String euros = String::fromUTF8(threeByteText.data(), threeByteText.size());
    // The 600 bytes of input become 200 units, so the length has to come from the characters
    // decoded and not from the size of the input.
    EXPECT_EQ(euros.length(), 200u);
    EXPECT_EQ(euros[199], 0x20AC);
    EXPECT_EQ(std::string(euros.utf8().data()), threeByteText);
    // Null and empty stay apart through the changes and the case mappings.
    String null;
    EXPECT_TRUE(null.lower().isNull());
    // Appending null to null leaves null, but appending an empty string makes it empty. The order
    // of these steps matters, as each starts from the state the one before left.
    null.append(String());
    EXPECT_TRUE(null.isNull());
    null.append(String(""));
    EXPECT_FALSE(null.isNull());
    null.append(UChar('a'));
    EXPECT_EQ(null, "a");
    EXPECT_FALSE(String("").upper().isNull());
    EXPECT_EQ(String("a.b.c").replace('.', '/'), "a/b/c");
}

struct UTF16Case {
    std::u16string text;
    const char* utf8;
    const char* escapedPath; // the same text as a URL path, after "http://h/"
};

// Every length of UTF-8 sequence at its boundaries, and unpaired surrogates, which are written
// as U+FFFD both by String::utf8() and by URL escaping.
TEST(EngineString, UTF8EncodingAndUnpairedSurrogates)
{
    static const UTF16Case cases[] = {
        { u"\u007F", "\x7F", "%7F" },
        { u"\u0080\u07FF", "\xC2\x80\xDF\xBF", "%C2%80%DF%BF" },
        { u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF", "%E0%A0%80%EF%BF%BF" },
        { u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "%F0%90%80%80%F4%8F%BF%BF" },
        { std::u16string(u"a") + char16_t(0xD800), "a\xEF\xBF\xBD", "a%EF%BF%BD" },
        { std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx", "%EF%BF%BDx" },
        { std::u16string(1, char16_t(0xDE00)) + char16_t(0xD83D), "\xEF\xBF\xBD\xEF\xBF\xBD", "%EF%BF%BD%EF%BF%BD" },
        { std::u16string(1, char16_t(0xD83D)) + char16_t(0xD83D) + char16_t(0xDE00), "\xEF\xBF\xBD\xF0\x9F\x98\x80", "%EF%BF%BD%F0%9F%98%80" },
    };
    for (const UTF16Case& c : cases) {
        String text(c.text);
        CString utf8 = text.utf8();
        EXPECT_EQ(std::string(utf8.data(), utf8.length()), c.utf8) << c.escapedPath;
        // The text goes into the URL unescaped, so the constructor itself has to escape it, by the
        // same rule for surrogates as utf8().
        KURL url(String("http://h/") + text);
        EXPECT_EQ(url.string(), String("http://h/") + c.escapedPath);
    }
    // Escapes in either case of hexadecimal digit decode; a broken one stays as it is.
    EXPECT_EQ(decodeURLEscapeSequences("%4a%4A%c3%a4%4"), String::fromUTF8("JJ\xC3\xA4%4"));
    // The slash is escaped too, so this function suits a single component and would break up a
    // whole path.
    EXPECT_EQ(encodeWithURLEscapeSequences(String(u"a b/\u00E4") + char16_t(0xDC00)), "a%20b%2F%C3%A4%EF%BF%BD");
}

struct URLCase {
    const char* base;
    const char* relative;
    const char* expected; // null: invalid
};

TEST(EngineKURL, ResolutionAndCanonicalisation)
{
    // Dot segments act on the base's directory, here /b/c/. In "g;x=1/../y" the ".." removes the
    // whole segment "g;x=1", and a ".." beyond the root is dropped. Dots written as %2e count as
    // dots. A relative URL with the base's own scheme, "http:g", still resolves against the base.
    // Default port 80 disappears, 8443 stays, and 99999 is invalid because a port has 16 bits.
    static const URLCase cases[] = {
        // The reference examples of relative resolution.
        { "http://a/b/c/d;p?q", "g", "http://a/b/c/g" },
        { "http://a/b/c/d;p?q", "./g", "http://a/b/c/g" },
        { "http://a/b/c/d;p?q", "g/", "http://a/b/c/g/" },
        { "http://a/b/c/d;p?q", "/g", "http://a/g" },
        { "http://a/b/c/d;p?q", "//g", "http://g/" },
        { "http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y" },
        { "http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y" },
        { "http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s" },
        { "http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q" },
        { "http://a/b/c/d;p?q", ".", "http://a/b/c/" },
        { "http://a/b/c/d;p?q", "..", "http://a/b/" },
        { "http://a/b/c/d;p?q", "../..", "http://a/" },
        { "http://a/b/c/d;p?q", "../../../g", "http://a/g" },
        { "http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y" },
        { "http://a/b/c/d;p?q", "http:g", "http://a/b/c/g" },
        { "http://a/b/c/d;p?q", "%2e%2e/g", "http://a/b/g" },
        { "http://a/b/c/d;p?q", ".%2E/%2e/g", "http://a/b/g" },
        // Canonical form.
        { "", "HTTP://Example.COM", "http://example.com/" },
        { "", "http://example.com:80/a", "http://example.com/a" },
        { "", "https://example.com:8443/a b", "https://example.com:8443/a%20b" },
        { "", "http://example.com/\xC3\xA4", "http://example.com/%C3%A4" },
        { "", "http://u:p@h/x", "http://u:p@h/x" },
        { "", "file:/tmp/x.html", "file:///tmp/x.html" },
        { "", "file:///sd\\page\\a.png", "file:///sd/page/a.png" },
        { "", "mailto:someone@example.com", "mailto:someone@example.com" },
        { "", "about:blank", "about:blank" },
        { "", "http://example.com:99999/", nullptr },
        { "", "http:///nohost", nullptr },
        { "", "no scheme", nullptr },
        { "about:blank", "x.html", nullptr },
        { "file:///sd/pages/index.html", "img/a.png", "file:///sd/pages/img/a.png" },
        { "http://h/a/b", "  \tc\n ", "http://h/a/c" },
    };
    for (const URLCase& c : cases) {
        // An empty base means the second string is parsed alone as an absolute URL, which is why
        // "no scheme" is invalid there.
        KURL url = *c.base ? KURL(KURL(String::fromUTF8(c.base)), String::fromUTF8(c.relative)) : KURL(String::fromUTF8(c.relative));
        if (!c.expected) {
            EXPECT_FALSE(url.isValid()) << c.base << " + " << c.relative << " gave " << url.string();
            // Skipping the rest keeps the null expectation out of the string comparison below.
            continue;
        }
        EXPECT_TRUE(url.isValid()) << c.base << " + " << c.relative;
        EXPECT_EQ(url.string(), c.expected) << c.base << " + " << c.relative;
    }
    // The host comes back in lower case, the port as a number, and the query and fragment without
    // their "?" and "#".
    KURL url("http://User@Host.example:8080/p/a.html?q=1#frag");
    EXPECT_EQ(url.protocol(), "http");
    EXPECT_EQ(url.host(), "host.example");
    EXPECT_EQ(url.port(), 8080);
    EXPECT_EQ(url.path(), "/p/a.html");
    EXPECT_EQ(url.query(), "q=1");
    EXPECT_EQ(url.ref(), "frag");
    EXPECT_EQ(url.lastPathComponent(), "a.html");
    EXPECT_EQ(decodeURLEscapeSequences("a%20b%C3%A4%zz"), String::fromUTF8("a b\xC3\xA4%zz"));
}

// Writes its id to a log shared by several owners each time its timer fires, so the log shows the
// order of firing across timers. The log is held by reference and must outlive the owner.
class RecordingTimerOwner {
public:
    RecordingTimerOwner(std::vector<int>& log, int id)
        : m_log(log)
        , m_id(id)
        , m_timer(this, &RecordingTimerOwner::fired)
    {
    }
    void fired(Timer<RecordingTimerOwner>*) { m_log.push_back(m_id); }
    Timer<RecordingTimerOwner>& timer() { return m_timer; }

private:
    std::vector<int>& m_log;
    int m_id;
    // Declared last, so it is built after the log reference and the id that fired() uses, and
    // destroyed before them.
    Timer<RecordingTimerOwner> m_timer;
};

TEST(EngineTimer, OneShotRepeatingAndStopOnTheSharedTimer)
{
    // Declared before the owners, so it is destroyed after them and their timers.
    EngineTest::PortSharedTimer shared;
    std::vector<int> log;
    RecordingTimerOwner a(log, 1), b(log, 2), c(log, 3);
    a.timer().startOneShot(0.5);
    b.timer().startRepeating(0.2);
    c.timer().startOneShot(0.1);
    EXPECT_TRUE(shared.armed());
    // At 0.3 seconds c has fired at 0.1 and b at 0.2, which gives 3, 2.
    shared.advance(0.3);
    EXPECT_EQ(log, (std::vector<int> { 3, 2 }));
    // Starting and stopping c again must leave no trace: it would have been due at 0.35, within
    // the next advance.
    c.timer().startOneShot(0.05);
    c.timer().stop();
    EXPECT_FALSE(c.timer().isActive());
    // Time is now 0.55: b fires again at 0.4 and a at 0.5, adding 2, 1. The next firing of b would
    // be at 0.6.
    shared.advance(0.25);
    EXPECT_EQ(log, (std::vector<int> { 3, 2, 2, 1 }));
    EXPECT_FALSE(a.timer().isActive());
    EXPECT_TRUE(b.timer().isActive());
    b.timer().stop();
    // With b stopped no timer is left, and the shared timer must be disarmed too.
    EXPECT_FALSE(shared.armed());
}

TEST(EngineTextResourceDecoder, FindsTheCharsetAndKeepsSplitCharacters)
{
    // A UTF-8 page declared by meta, fed one byte at a time.
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body>\xC3\xA4\xE2\x82\xAC</body></html>";
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create("text/html");
    // Starts as an empty string, not null, since a call to decode() may have nothing to return
    // until more bytes arrive.
    String text("");
    for (char c : page)
        text.append(decoder->decode(&c, 1));
    text.append(decoder->flush());
    EXPECT_EQ(decoder->encoding().name(), "UTF-8");
    EXPECT_TRUE(text.contains(String::fromUTF8("\xC3\xA4\xE2\x82\xAC")));

    // No label: windows-1252, so 0x80 is the euro sign.
    decoder = TextResourceDecoder::create("text/html");
    text = decoder->decode("<p>\x80</p>", 8);
    text.append(decoder->flush());
    EXPECT_EQ(text, String::fromUTF8("<p>\xE2\x82\xAC</p>"));

    // The HTTP header wins over a meta tag.
    decoder = TextResourceDecoder::create("text/html");
    decoder->setEncoding(TextEncoding("ISO-8859-2"), TextResourceDecoder::EncodingFromHTTPHeader);
    // The returned text is ignored; this call only gives the decoder the chance to see the meta
    // tag and change its encoding.
    decoder->decode("<meta charset=utf-8>", 20);
    EXPECT_EQ(decoder->encoding().name(), "ISO-8859-2");

    // XML declaration and a byte-order mark.
    decoder = TextResourceDecoder::create("text/vnd.wap.wml");
    text = decoder->decode("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", 49);
    text.append(decoder->flush());
    // The label ISO-8859-1 selects windows-1252, which agrees with it on printable characters such
    // as E9.
    EXPECT_EQ(decoder->encoding().name(), "windows-1252");
    EXPECT_TRUE(text.contains(String::fromUTF8("\xC3\xA9")));
    decoder = TextResourceDecoder::create("text/plain");
    // The mark FF FE announces little-endian UTF-16 and is not part of the text. The literal is
    // split so that the "a" is not read as a further digit of the escape, and the length is given
    // because of the zero bytes.
    text = decoder->decode("\xFF\xFE"
                           "a\0b\0",
        6);
    text.append(decoder->flush());
    EXPECT_EQ(text, "ab");

    // A truncated sequence at the end becomes one replacement character.
    decoder = TextResourceDecoder::create("text/plain", UTF8Encoding());
    text = decoder->decode("ok\xE2\x82", 4);
    text.append(decoder->flush());
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text[2], 0xFFFD);
}

// The text of a resource fed in pieces of `piece` bytes, through decode() or through
// decodeAsUTF8() (whose bytes are read as UTF-8); `passed` counts the bytes handed over as such.
static String decodeInPieces(const std::string& bytes, const char* mimeType, const TextEncoding& encoding, size_t piece, bool asUTF8, size_t& passed)
{
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create(mimeType, encoding);
    String text("");
    passed = 0;
    // The piece size must be at least 1, or the loop would not advance.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t length = std::min(piece, bytes.size() - at);
        if (!asUTF8) {
            text.append(decoder->decode(bytes.data() + at, length));
            continue;
        }
        Vector<char> utf8;
        String decoded;
        // True means the bytes are in utf8, false that the text is in decoded. Each run of bytes
        // is converted on its own here, so it has to end on a whole character; the start of a cut
        // character must wait and come out with a later piece.
        if (decoder->decodeAsUTF8(bytes.data() + at, length, utf8, decoded)) {
            text.append(String::fromUTF8(utf8.data(), utf8.size()));
            passed += utf8.size();
        } else
            text.append(decoded);
    }
    // Both routes end here, so an unfinished character at the end of the input is replaced in the
    // same way for both.
    text.append(decoder->flush());
    return text;
}

// Bytes handed over undecoded read exactly as the decoded text, whatever the pieces: a
// character cut between pieces, a byte-order mark, a charset found in the page, malformed
// UTF-8 and Latin-1 letters all end in the same text.
TEST(EngineTextResourceDecoder, BytesHandedOverAsUTF8ReadAsTheDecodedText)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* mimeType;
        // The temporary encoding in the last row lives as long as the array, because brace
        // initialization of an aggregate extends it. A constructor added to Case would end that
        // and leave the reference dangling.
        const TextEncoding& encoding;
        bool passesAll; // every byte goes over undecoded, whatever the pieces
    };
    // The page with a meta charset passes entirely although it starts as Latin-1, because
    // everything before the declaration is ASCII and reads the same in both. A byte-order mark is
    // not text, so that row can never pass every byte. The malformed row holds a lead byte without
    // its continuation, an encoded surrogate and an overlong slash.
    const Case cases[] = {
        { "multi-byte UTF-8", "<body><p>\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 end</p>", "text/html", UTF8Encoding(), true },
        { "byte-order mark", "\xEF\xBB\xBF<p>\xC3\xA4</p>", "text/html", WindowsLatin1Encoding(), false },
        { "meta charset", "<meta charset=utf-8><p>\xE2\x82\xAC</p>", "text/html", WindowsLatin1Encoding(), true },
        { "ASCII in Latin-1", "<body><p>plain ASCII</p>", "text/html", WindowsLatin1Encoding(), true },
        { "Latin-1 letter", "<body><p>plain</p><p>caf\xE9</p>", "text/html", WindowsLatin1Encoding(), false },
        { "malformed", "<body><p>ok</p><p>\xC3\x28 \xED\xA0\x80 \xC0\xAF</p>", "text/html", UTF8Encoding(), false },
        { "truncated at the end", "<p>ok</p>\xE2\x82", "text/plain", UTF8Encoding(), false },
        { "UTF-16 mark", std::string("\xFF\xFE<\0p\0>\0", 8), "text/html", UTF8Encoding(), false },
        { "other charset", "<p>\xA4</p>", "text/html", TextEncoding("ISO-8859-2"), false },
    };
    for (const Case& c : cases) {
        // Going from one byte up to the whole input puts a cut at every position at least once.
        for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
            size_t passed = 0;
            String expected = decodeInPieces(c.bytes, c.mimeType, c.encoding, piece, false, passed);
            // This second call resets passed, so the count checked below is that of the UTF-8
            // route.
            String text = decodeInPieces(c.bytes, c.mimeType, c.encoding, piece, true, passed);
            EXPECT_EQ(text, expected) << c.name << ", pieces of " << piece;
            // The comparison works both ways: rows marked false must hand over fewer bytes than
            // the input has.
            EXPECT_EQ(passed == c.bytes.size(), c.passesAll) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(EngineHTTPParsers, MediaTypesDispositionRefreshDates)
{
    EXPECT_EQ(extractMIMETypeFromMediaType(" Text/HTML ; charset=UTF-8"), "text/html");
    EXPECT_EQ(extractCharsetFromMediaType("text/html; charset=\"koi8-r\""), "koi8-r");
    EXPECT_EQ(extractCharsetFromMediaType("text/html"), "");
    // Only the last path component is kept, so a header cannot name a directory.
    EXPECT_EQ(filenameFromHTTPContentDisposition("attachment; filename=\"../../etc/report.pdf\""), "report.pdf");
    EXPECT_EQ(filenameFromHTTPContentDisposition("inline"), "");
    double delay = 0;
    String url;
    EXPECT_TRUE(parseHTTPRefresh("5; URL='next.html'", true, delay, url));
    EXPECT_EQ(delay, 5);
    EXPECT_EQ(url, "next.html");
    EXPECT_TRUE(parseHTTPRefresh("0", false, delay, url));
    // The variable still held "next.html" from the call before, so a refresh without a URL has to
    // clear it.
    EXPECT_TRUE(url.isNull());
    EXPECT_FALSE(parseHTTPRefresh("soon", true, delay, url));
    // The three date formats of HTTP name the same second, counted from 1970. The second has a
    // two-digit year, where 94 means 1994.
    EXPECT_EQ(parseDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseDate("Sun Nov  6 08:49:37 1994"), 784111777.0);
    // NaN marks an unreadable date. It is unequal even to itself, so callers have to test it with
    // isnan().
    EXPECT_TRUE(std::isnan(parseDate("yesterday")));

    HTTPHeaderMap headers;
    headers.set("Content-Type", "text/html");
    EXPECT_EQ(headers.get("content-type"), "text/html");
    headers.add("Accept", "a");
    headers.add("ACCEPT", "b");
    // Names match without regard to case, so the second add() joins its value to the first with a
    // comma.
    EXPECT_EQ(headers.get("accept"), "a, b");

    Vector<char> bytes;
    // A line break inside the data is skipped, but a character outside the alphabet such as "$"
    // makes the whole decoding fail.
    EXPECT_TRUE(base64Decode(String("aGVs\nbG8="), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_FALSE(base64Decode(String("a$b"), bytes));

    RefPtr<FormData> body = FormData::create("a=1", 3);
    body->appendData("&b=2", 4);
    body->appendFile("/tmp/f");
    // The two data blocks merge into one element and the file makes the second. The flattened
    // string leaves the file out.
    EXPECT_EQ(body->elements().size(), 2u);
    EXPECT_EQ(body->flattenToString(), "a=1&b=2");
}
