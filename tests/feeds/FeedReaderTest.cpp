// The feed reader and the pages made from feeds: real feeds of every kind, hostile feeds,
// the reader's bounds and the header rewrite.
#include "network/RssViewer/QVBRssModel.h"
#include "network/RssViewer/QVBRssPage.h"
#include "network/RssViewer/QVBRssXml.h"
#include "platform/QVBalDebug.h"

#include "tests/support/GlobalModuleSession.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The call matters more than the value: as the initialiser of a namespace-scope constant it runs
// during static initialisation, before main starts any test.
const bool s_session = qvbtest::useGlobalModuleSession();

// Reads a whole fixture in binary mode, so line endings and encoded bytes reach the parser
// unchanged. A file that cannot be opened gives an empty string and no message, so a mistyped name
// shows only in what the caller then checks.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/feeds/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool parse(const std::string& data, QVBRssFeed& feed)
{
    // The size is passed explicitly, so input with zero bytes in it, such as the UTF-16 feed
    // below, is not cut at the first one. Only a return of exactly 1 counts as success.
    return QVBRssParseFeed(data.data(), (int)data.size(), &feed) == 1;
}

// A page must be well-formed XML: the engine reads it with its XML parser.
bool wellFormed(const std::string& page)
{
    // Without the recover option libxml2 returns null for a document that is not well-formed, and
    // that null is the whole verdict. NONET keeps the check off the network, and the other two
    // flags silence libxml2's own messages because the callers print the page on failure. The name
    // "feed.html" serves only as the document's base address.
    xmlDocPtr doc = xmlReadMemory(page.data(), (int)page.size(), "feed.html", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

TEST(FeedReader, RealFeedsOfEveryKind)
{
    // A null title or a count of 0 means "do not check this value"; the loop still requires a
    // non-empty channel title and at least one item for such rows.
    struct Case {
        const char* file;
        int kind;
        const char* channelTitle;
        size_t items;
        const char* firstItemTitle;
    } cases[] = {
        { "rss091-fm.rdf", QVB_RSS_KIND_RSS, "freshmeat.net", 2, "GTKeyboard 0.85" },
        { "rss10.rdf", QVB_RSS_KIND_RSS, "freshmeat.net", 1, "GTKeyboard 0.85" },
        { "rss090-slashdot.rdf", QVB_RSS_KIND_RSS, "Slashdot:News for Nerds. Stuff that Matters.", 10, nullptr },
        { "rss20-rssboard.xml", QVB_RSS_KIND_RSS2, nullptr, 0, nullptr },
        { "rss20-flickr.xml", QVB_RSS_KIND_RSS2, nullptr, 0, nullptr },
        { "atom-rfc.xml", QVB_RSS_KIND_ATOM, "dive into mark", 2, "Atom draft-07 snapshot" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QVBRssFeed feed;
        // ASSERT leaves the whole test function, not just this turn of the loop, so the rows after
        // a feed that fails to parse are not tried. The trace above names the file concerned.
        ASSERT_TRUE(parse(fixture(c.file), feed));
        EXPECT_EQ(feed.kind, c.kind);
        // The channel is dereferenced from here on, so a missing one has to stop the test.
        ASSERT_TRUE(feed.channel);
        EXPECT_FALSE(feed.channel->title.empty());
        if (c.channelTitle) {
            EXPECT_EQ(feed.channel->title, c.channelTitle);
        }
        EXPECT_FALSE(feed.channel->items.empty());
        if (c.items) {
            EXPECT_EQ(feed.channel->items.size(), c.items);
        }
        if (c.firstItemTitle) {
            EXPECT_EQ(feed.channel->items.front().title, c.firstItemTitle);
        }
        std::string page = QVBRssBuildPage(feed, "http://example.org/feed", 0, "UTF-8");
        EXPECT_TRUE(wellFormed(page)) << page;
        EXPECT_NE(page.find("<meta http-equiv=\"QVB-XML-Type\" content=\"RSS\"/>"), std::string::npos);
        // The button is expected for this http address; the hostile feed test checks that a file
        // address gets none.
        EXPECT_NE(page.find("subscribeButton"), std::string::npos);
    }
}

TEST(FeedReader, ChannelImageBeforeItemsAndAtomLinks)
{
    // The image block sits in the channel before any item: the channel's fields stay the channel's.
    QVBRssFeed fm;
    ASSERT_TRUE(parse(fixture("rss091-fm.rdf"), fm));
    EXPECT_EQ(fm.channel->imageUrl, "http://freshmeat.net/images/fm.mini.jpg");
    EXPECT_EQ(fm.channel->imageWidth, 88);
    EXPECT_EQ(fm.channel->link, "http://freshmeat.net");
    EXPECT_EQ(fm.channel->description, "the one-stop-shop for all your Linux software needs");

    QVBRssFeed atom;
    ASSERT_TRUE(parse(fixture("atom-rfc.xml"), atom));
    const QVBRssItem& first = atom.channel->items[0];
    EXPECT_EQ(first.link, "http://example.org/2005/04/02/atom"); // href before rel
    EXPECT_EQ(first.enclosureUrl, "http://example.org/audio/ph34r_my_podcast.mp3?download=1");
    EXPECT_EQ(first.enclosureLength, 1337);
    EXPECT_TRUE(atom.channel->items[1].link.empty()); // a link without rel names nothing
    EXPECT_EQ(atom.channel->items[1].title, "Second entry & more");
    EXPECT_EQ(atom.channel->link, "http://example.org/");

    // The third argument shows up in the page: 3 becomes content="3.rss". The enclosure's link
    // text is the last path segment without the query, so
    // ".../audio/ph34r_my_podcast.mp3?download=1" is shown as "ph34r_my_podcast.mp3" while the
    // href keeps the full address.
    std::string page = QVBRssBuildPage(atom, "http://example.org/feed.atom", 3, "UTF-8");
    EXPECT_NE(page.find("<a href=\"http://example.org/audio/ph34r_my_podcast.mp3?download=1\">ph34r_my_podcast.mp3</a>"),
        std::string::npos);
    EXPECT_NE(page.find("content=\"3.rss\""), std::string::npos);
}

TEST(FeedReader, OpmlBecomesCollapsibleLists)
{
    QVBRssFeed feed;
    ASSERT_TRUE(parse(fixture("opml-liferea.opml"), feed));
    EXPECT_EQ(feed.kind, QVB_RSS_KIND_OPML);
    EXPECT_EQ(feed.opml.title, "Liferea Default Feed List");
    ASSERT_FALSE(feed.opml.roots.empty());
    EXPECT_EQ(feed.opml.roots[0]->text, "Example Feeds");
    std::string page = QVBRssBuildPage(feed, "http://example.org/list.opml", 0, "UTF-8");
    EXPECT_TRUE(wellFormed(page)) << page;
    EXPECT_NE(page.find("toggleList('idname"), std::string::npos);
    EXPECT_NE(page.find("<li><a href=\"https://feeds.arstechnica.com/arstechnica/index\">Ars Technica</a></li>"),
        std::string::npos);
    EXPECT_EQ(page.find("QVB-RSS-FILE"), std::string::npos);

    // Self-closing outlines nest correctly, and nesting deeper than the model holds is bounded.
    std::string deep = "<opml version=\"2.0\"><head><title>t</title></head><body>";
    // 300 openings, one self-closing leaf and 300 closings bring the nesting back to the body. The
    // closings of outlines beyond the depth limit must balance their openings, or "after" would
    // attach at the wrong level.
    for (int i = 0; i < 300; ++i)
        deep += "<outline text=\"n\">";
    deep += "<outline text=\"leaf\" url=\"http://x/\"/>";
    for (int i = 0; i < 300; ++i)
        deep += "</outline>";
    deep += "<outline text=\"after\" url=\"http://y/\"/></body></opml>";
    QVBRssFeed deepFeed;
    ASSERT_TRUE(parse(deep, deepFeed));
    EXPECT_EQ(deepFeed.kind, QVB_RSS_KIND_OPML2);
    // The deep chain counts as one root and "after" as the second, whatever was cut off further
    // down.
    ASSERT_EQ(deepFeed.opml.roots.size(), 2u);
    EXPECT_EQ(deepFeed.opml.roots[1]->text, "after");
}

// Real feed lists name their categories with title alone; every feed of such a list is shown,
// and a list without any name keeps its feeds at its own level.
TEST(FeedReader, OpmlCategoriesNamedByTitleKeepTheirFeeds)
{
    std::string list = fixture("opml-liferea-bg.opml");
    QVBRssFeed feed;
    ASSERT_TRUE(parse(list, feed));
    std::string page = QVBRssBuildPage(feed, "http://example.org/list.opml", 0, "UTF-8");
    EXPECT_TRUE(wellFormed(page)) << page;
    // The category, named only by its title, heads its own list.
    EXPECT_NE(page.find(">&#x411;&#x44A;&#x43B;&#x433;&#x430;&#x440;&#x441;&#x43A;&#x438;</a></p>"), std::string::npos);
    int feeds = 0;
    // The expected addresses come from the raw text of the list, independently of the parser under
    // test. The marker xmlUrl=" is 8 characters long, so at + 8 is the first character of the
    // address, which runs up to the next quote.
    for (size_t at = list.find("xmlUrl=\""); at != std::string::npos; at = list.find("xmlUrl=\"", at + 1)) {
        size_t start = at + 8;
        std::string url = list.substr(start, list.find('"', start) - start);
        // compare returns nonzero when the address does not begin with "http"; those entries,
        // empty ones included, are neither counted nor looked for.
        if (url.compare(0, 4, "http"))
            continue;
        ++feeds;
        EXPECT_NE(page.find("<a href=\"" + url + "\">"), std::string::npos) << url;
    }
    // Without this floor the test would pass on a list in which the loop found no address at all.
    EXPECT_GE(feeds, 10);

    QVBRssFeed unnamed;
    ASSERT_TRUE(parse("<opml version=\"2.0\"><body><outline><outline text=\"a\" xmlUrl=\"http://a.test/\"/>"
                      "</outline></body></opml>",
        unnamed));
    page = QVBRssBuildPage(unnamed, "http://example.org/list.opml", 0, "UTF-8");
    EXPECT_NE(page.find("<li><a href=\"http://a.test/\">a</a></li>"), std::string::npos) << page;
}

TEST(FeedReader, HostileFeedRendersInert)
{
    QVBRssFeed feed;
    ASSERT_TRUE(parse(fixture("hostile.rss"), feed));
    // The same parsed feed is rendered for a web address and a local one, so the markup must stay
    // inert in both forms of the page.
    for (const char* url : { "http://evil.example/hostile.rss", "file:///User/Br/hostile.rss" }) {
        std::string page = QVBRssBuildPage(feed, url, 0, "UTF-8");
        SCOPED_TRACE(url);
        EXPECT_TRUE(wellFormed(page)) << page;
        std::string lower = page;
        // The cast is needed because tolower is undefined for negative values, which plain char
        // can hold for bytes above 127. Lowercasing lets the banned patterns match in any letter
        // case.
        for (char& c : lower)
            c = (char)tolower((unsigned char)c);
        // The page's own subscribe button is the only script and the only handler it may carry.
        size_t own = lower.find("<script type=\"text/javascript\"></script>");
        // The searched tag is 40 characters long, so the two pieces join up exactly around it.
        // Only its first occurrence is removed; a second one would still match "<script". The test
        // for npos comes first because npos + 40 would wrap round to a small offset.
        std::string rest = own == std::string::npos ? lower : lower.substr(0, own) + lower.substr(own + 40);
        for (const char* banned : { "<script", "<iframe", "<object", "<embed", "<form", "<input name", "<style>body",
                 "onerror", "onclick=\"steal", "javascript:alert", "javascript:steal", "vbscript:", "data:text", "style=\"background" })
            EXPECT_EQ(rest.find(banned), std::string::npos) << banned;
        // These positive checks keep a page that simply dropped the feed's text from passing:
        // hostile markup must survive as escaped text, and an ordinary link must remain a link.
        EXPECT_NE(page.find("Bad &lt;script&gt;alert(1)&lt;/script&gt; channel"), std::string::npos);
        EXPECT_NE(page.find("<a href=\"http://ok.example/x\">ok</a>"), std::string::npos);
        EXPECT_NE(page.find("caf&#233;"), std::string::npos);
        EXPECT_NE(page.find("&quot;quoted&quot;"), std::string::npos);
    }
    EXPECT_EQ(QVBRssBuildPage(feed, "file:///User/Br/x.rss", 0, "UTF-8").find("subscribeButton"), std::string::npos);
}

TEST(FeedReader, ReaderRulesAndBounds)
{
    // References to ASCII characters are decoded: decimal 39, the same with a leading zero and
    // hexadecimal 27 all give an apostrophe. References such as &eacute; and &#233; stay as
    // written in the model, as do an unterminated &amp and an unknown name.
    struct Case {
        std::string text;
        std::string expected;
    } references[] = {
        { "a&amp;b", "a&b" },
        { "x&nbsp;y", "x y" },
        { "&eacute;", "&eacute;" },
        { "&#39;&#039;&#x27;", "'''" },
        { "&#233;", "&#233;" },
        { "&amp", "&amp" },
        { "&verylongname;", "&verylongname;" },
    };
    for (const auto& c : references) {
        QVBRssFeed feed;
        ASSERT_TRUE(parse("<rss version=\"2.0\"><channel><title>" + c.text + "</title></channel></rss>", feed));
        EXPECT_EQ(feed.channel->title, c.expected) << c.text;
    }

    QVBRssFeed html;
    EXPECT_FALSE(parse("<html><body>not a feed</body></html>", html));
    // The error code is read straight after the failed parse, before another call can replace it.
    EXPECT_EQ(QVBalGetLastError(), QVB_RSS_XML_UNSUPPORTED);

    // A feed that ends inside an element fails as a whole, even though its channel had already
    // begun.
    QVBRssFeed truncated;
    EXPECT_FALSE(parse("<rss version=\"2.0\"><channel><title>cut", truncated));

    // An overlong text run is shortened to the limit and does not make the parse fail.
    std::string longRun(40000, 'x');
    QVBRssFeed feed;
    ASSERT_TRUE(parse("<rss version=\"2.0\"><channel><item><description>" + longRun
            + "</description></item></channel></rss>",
        feed));
    EXPECT_EQ(feed.channel->items[0].description.size(), (size_t)QVB_RSS_MAX_TEXT_RUN);

    // The item's date must end up as "Mon" from pubDate, although the prefixed dc:date comes first
    // with "2001".
    QVBRssFeed prefixed;
    ASSERT_TRUE(parse("<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><item>"
                      "<dc:date>2001</dc:date><pubDate>Mon</pubDate></item></channel></rss>",
        prefixed));
    EXPECT_EQ(prefixed.channel->items[0].date, "Mon");

    // A UTF-16 feed is read as UTF-8; an encoding name matches whatever its case.
    std::string utf16 = "\xFF\xFE";
    // FF FE is the little-endian byte order mark, so each ASCII character is followed by a zero
    // high byte: '<' becomes 3C 00.
    for (char c : std::string("<rss version=\"2.0\"><channel><title>w</title></channel></rss>")) {
        utf16 += c;
        utf16 += '\0';
    }
    QVBRssFeed wide;
    ASSERT_TRUE(parse(utf16, wide));
    // The feed keeps the encoding of its source here, although its text is already held as UTF-8.
    EXPECT_EQ(wide.encoding, QVB_RSS_ENC_UTF16);
    EXPECT_EQ(wide.channel->title, "w");
    EXPECT_EQ(QVBRssEncodingCode("ISO-8859-1"), QVB_RSS_ENC_ISO_8859_1);
    EXPECT_EQ(QVBRssEncodingCode("utf-8"), QVB_RSS_ENC_UTF8);
}

TEST(FeedPage, HeaderRewrite)
{
    // Content-Type is rewritten to text/html and Content-Length dropped, since the generated page
    // differs in length from the feed; other headers such as ETag pass through. A charset in the
    // header is kept in the first row, while code QVB_RSS_ENC_ISO_8859_2 supplies one in the
    // second. UTF-16 turns into UTF-8, and code 3 leaves the charset out.
    struct Case {
        const char* header;
        int encoding;
        const char* expected;
    } cases[] = {
        { "Content-Type: application/rss+xml; charset=ISO-8859-1\r\nContent-Length: 99\r\nETag: x\r\n", 0,
            "Content-Type: text/html; charset=ISO-8859-1\r\nETag: x\r\n" },
        { "content-type: text/xml\r\ncontent-length: 5\r\n", QVB_RSS_ENC_ISO_8859_2,
            "Content-Type: text/html; charset=ISO-8859-2\r\n" },
        { "Content-Type: text/xml\r\n", QVB_RSS_ENC_NONE, "Content-Type: text/html; charset=UTF-8\r\n" },
        { "Content-Type: text/xml; charset=UTF-16\r\n", QVB_RSS_ENC_UTF16, "Content-Type: text/html; charset=UTF-8\r\n" },
        { "Content-Type: text/xml\r\n", 3, "Content-Type: text/html\r\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVBRssRewriteHeaders(c.header, c.encoding), c.expected) << c.header;
}

TEST(FeedPage, LinkFilter)
{
    // In "./a:b" the colon follows a slash, so it cannot end a scheme and the link is relative.
    // Scheme names match in any letter case, as "HTTPS" shows.
    for (const char* url : { "http://a/", "HTTPS://a/", "ftp://a/f", "rel/x.html", "/abs", "?q=1", "#top", "./a:b" })
        EXPECT_TRUE(QVBRssIsSafeLink(url)) << url;
    // Browsers ignore leading spaces and embedded tabs in an address, so " JavaScript:x" and
    // "java\tscript:x" would still run as script and must be refused like the plain spelling.
    // mailto is refused too: being harmless is not enough for a scheme to pass.
    for (const char* url : { "javascript:x", " JavaScript:x", "java\tscript:x", "data:text/html,x", "vbscript:x", "file:///etc/passwd", "mailto:a@b" })
        EXPECT_FALSE(QVBRssIsSafeLink(url)) << url;
}

} // namespace
