/*
 * Runs whole pages through the HTML, XML and WML parsers and checks the resulting trees as text.
 * The helper parse() makes a document, feeds it decoded text or raw bytes, and finishes it.
 * dumpTree() then prints the tree, so two parses can be compared as strings and a fragment can be
 * searched for. Several tests repeat an input in other piece sizes or encodings and require the
 * same output. Others check limits on depth, attributes and recorded errors.
 */
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/dom/Text.h"
#include "engine/dom/XMLTokenizer.h"
#include "engine/html/HTMLAnchorElement.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLDocument.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "tests/engine/support/DOMDump.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace EngineTest;

// Parses bytes as a document of the MIME type, fed in pieces of the given size through the
// decoder, as the loader does.
static RefPtr<Document> parse(const std::string& bytes, const char* mimeType, size_t pieceSize = 0, const char* url = "http://example.com/page")
{
    // createDocument() returns null for a type it does not support, as the plain text and image
    // test shows, and the result is used here without a check. Callers must therefore pass a
    // supported type.
    RefPtr<Document> document = DOMImplementation::instance()->createDocument(mimeType, nullptr);
    document->setURL(KURL(url));
    document->open();
    // Binary WML carries its own encoding of text and structure, so its bytes go in through
    // writeRawData() and bypass the character decoder.
    bool binary = String(mimeType) == "application/vnd.wap.wmlc";
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create(mimeType);
    // A piece size of 0 means everything in one piece. For empty input the step is 0 as well, but
    // the loop below then never runs, so it cannot spin.
    size_t step = pieceSize ? pieceSize : bytes.size();
    for (size_t i = 0; i < bytes.size(); i += step) {
        size_t n = std::min(step, bytes.size() - i);
        if (binary)
            document->writeRawData(bytes.data() + i, n);
        else
            document->write(decoder->decode(bytes.data() + i, n));
    }
    // The decoder may still hold the start of a character whose remaining bytes never came.
    // flush() turns that into text, and it has to happen before finishParsing() ends the input.
    if (!binary)
        document->write(decoder->flush());
    document->finishParsing();
    return document;
}

static const char pageWithEverything[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                         "<html><head><meta charset=\"utf-8\"><title>Gr\xC3\xBC\xC3\x9F  Gott</title>\n"
                                         "<link rel=stylesheet href=s.css><script src=a.js></script></head>\n"
                                         "<body><p>One<p>Two &amp; <b>three<i>four</b>five</i>\n"
                                         "<!-- note --><table><tr><td>cell</table>\n"
                                         "<img src=\"i.png\" alt=x><a href=\"next.html\" name=top>link</a></body></html>";

TEST(EngineHTMLParser, BuildsTheTreeTheSameInOneByteAndWholePieces)
{
    RefPtr<Document> whole = parse(pageWithEverything, "text/html");
    std::string tree = dumpTree(whole.get());
    // The tree shows what the parser repairs. The second p ends the first, the table ends the
    // second, and a tbody appears around the row. Closing b while i is open ends both, so "five"
    // gets a fresh i beside the b. The double space in the title is single here because the dump
    // collapses white space.
    EXPECT_EQ(tree,
        "<!DOCTYPE html \"-//W3C//DTD HTML 4.01//EN\">\n"
        "<html>\n"
        "  <head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <title>\n"
        "      \"Gr\xC3\xBC\xC3\x9F Gott\"\n"
        "    <link rel=\"stylesheet\" href=\"s.css\">\n"
        "    <script src=\"a.js\">\n"
        "  <body>\n"
        "    <p>\n"
        "      \"One\"\n"
        "    <p>\n"
        "      \"Two &\"\n"
        "      <b>\n"
        "        \"three\"\n"
        "        <i>\n"
        "          \"four\"\n"
        "      <i>\n"
        "        \"five\"\n"
        "      <!-- note -->\n"
        "    <table>\n"
        "      <tbody>\n"
        "        <tr>\n"
        "          <td>\n"
        "            \"cell\"\n"
        "    <img src=\"i.png\" alt=\"x\">\n"
        "    <a href=\"next.html\" name=\"top\">\n"
        "      \"link\"\n");
    // Pieces of one byte cut every tag, entity and multi-byte character in the page, so any state
    // lost between two writes would change the tree.
    RefPtr<Document> bytewise = parse(pageWithEverything, "text/html", 1);
    EXPECT_EQ(dumpTree(bytewise.get()), tree);
    EXPECT_EQ(whole->title(), String::fromUTF8("Gr\xC3\xBC\xC3\x9F Gott"));
    EXPECT_EQ(whole->kind(), Document::HTMLKind);
    Element* anchor = static_cast<Element*>(whole->anchors()->item(0));
    ASSERT_TRUE(anchor);
    EXPECT_TRUE(anchor->isLink());
    EXPECT_EQ(static_cast<HTMLAnchorElement*>(anchor)->href().string(), "http://example.com/next.html");
    EXPECT_EQ(whole->images()->length(), 1u);
    // Only the a element counts as a link here; the stylesheet's link element in the head does
    // not.
    EXPECT_EQ(whole->links()->length(), 1u);
    // The upper-case name still finds both p elements, so tag lookup in an HTML document ignores
    // case.
    EXPECT_EQ(whole->getElementsByTagName("P")->length(), 2u);
}

TEST(EngineHTMLParser, HostileInputIsBounded)
{
    // Nesting far past the limit keeps every element, at the limit's depth.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div>";
    deep += "end";
    RefPtr<Document> document = parse(deep, "text/html");
    EXPECT_EQ(document->getElementsByTagName("div")->length(), 5000u);
    // treeDepth() also counts html, body and the text node as levels, so the bound has to leave
    // some room above the limit on nesting.
    EXPECT_LE(treeDepth(document.get()), HTMLTokenizer::maximumNestingDepth + 4);
    EXPECT_NE(dumpTree(document.get()).find("\"end\""), std::string::npos);

    std::string attributes = "<p";
    for (int i = 0; i < 3000; ++i)
        attributes += " a" + std::to_string(i) + "=" + std::to_string(i);
    attributes += ">x";
    document = parse(attributes, "text/html");
    Element* p = static_cast<Element*>(document->getElementsByTagName("p")->item(0));
    ASSERT_TRUE(p);
    // Of 3000 attributes 1024 are kept, and a7, which comes early in the tag, is among them with
    // its value intact.
    EXPECT_EQ(p->attributeCount(), 1024u);
    EXPECT_EQ(p->getAttribute("a7"), "7");

    // Text cut inside a multi-byte character, and bytes that are no UTF-8 at all.
    document = parse("<meta charset=utf-8><p>ab\xE2\x82", "text/html", 3);
    EXPECT_NE(dumpTree(document.get()).find("\"ab\xEF\xBF\xBD\""), std::string::npos);
    // The explicit length is needed because the string holds a zero byte, which would otherwise
    // end it. The eight bytes stop at the "<" of a tag that never gets its name.
    document = parse(std::string("<p>\xFF\xFE\x00\x01<b", 8), "text/html");
    EXPECT_TRUE(document->body());
}

TEST(EngineHTMLParser, PlainTextAndImagesGetDocumentsOfTheirOwn)
{
    RefPtr<Document> text = parse("a <b> c", "text/plain");
    EXPECT_EQ(dumpTree(text.get()), "<html>\n  <head>\n  <body>\n    <pre>\n      \"a <b> c\"\n");
    RefPtr<Document> image = parse("GIF89a", "image/gif", 0, "http://example.com/x.gif");
    // The image bytes do not show up in the tree. The document holds an img element whose source
    // is the document's own URL, which is why this call passes one.
    EXPECT_NE(dumpTree(image.get()).find("<img src=\"http://example.com/x.gif\">"), std::string::npos);
    EXPECT_FALSE(DOMImplementation::instance()->createDocument("application/octet-stream", nullptr));
}

TEST(EngineXMLParser, XHTMLGivesHTMLElements)
{
    // The byte E9 is e-acute in the declared encoding and would be malformed as UTF-8, so the
    // title only comes out right if the declaration is honoured. The page declares neither nbsp
    // nor eacute, yet both must resolve without an error.
    std::string page = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T\xE9</title></head>"
                       "<body><p>a&nbsp;b&eacute;<a href=\"x.html\">x</a><![CDATA[<raw>]]></p><?pi data?></body></html>";
    RefPtr<Document> document = parse(page, "application/xhtml+xml", 7);
    EXPECT_EQ(document->kind(), Document::XHTMLKind);
    EXPECT_FALSE(document->hadParseErrors());
    EXPECT_EQ(document->title(), String::fromUTF8("T\xC3\xA9"));
    Element* anchor = static_cast<Element*>(document->getElementsByTagName("a")->item(0));
    ASSERT_TRUE(anchor);
    EXPECT_TRUE(anchor->isHTMLElement());
    EXPECT_TRUE(anchor->isLink());
    std::string tree = dumpTree(document.get());
    // The literal is split because a hexadecimal escape takes in every hex digit after it: "\xA0b"
    // would be read as one escape. The match also shows that the dump leaves a no-break space
    // alone when it collapses white space.
    EXPECT_NE(tree.find("\"a\xC2\xA0"
                        "b\xC3\xA9\""),
        std::string::npos)
        << tree;
    EXPECT_NE(tree.find("\"<raw>\""), std::string::npos);
    EXPECT_NE(tree.find("<?pi data?>"), std::string::npos);
}

TEST(EngineXMLParser, WMLDecksAsTextAndBinaryGiveTheSameTree)
{
    RefPtr<Document> text = parse(readFixture("wml/deck.wml"), "text/vnd.wap.wml", 5);
    EXPECT_EQ(text->kind(), Document::WMLKind);
    EXPECT_FALSE(text->hadParseErrors());
    // This dump is the reference for the three other decks below, which must match it exactly. The
    // fixtures therefore have to be changed together.
    std::string tree = dumpTree(text.get());
    EXPECT_NE(tree.find("<card id=\"main\" title=\"Caf\xC3\xA9 menu\">"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"Price:\xC2\xA0"
                        "5\xC2\xA3\""),
        std::string::npos)
        << tree;
    EXPECT_NE(tree.find("<template>"), std::string::npos);
    EXPECT_NE(tree.find("<!DOCTYPE wml \"-//WAPFORUM//DTD WML 1.3//EN\">"), std::string::npos);

    RefPtr<Document> nbsp = parse(readFixture("wml/deck-nbsp.wml"), "text/vnd.wap.wml");
    EXPECT_FALSE(nbsp->hadParseErrors());
    EXPECT_EQ(dumpTree(nbsp.get()), tree);

    RefPtr<Document> binary = parse(readFixture("wml/deck.wmlc"), "application/vnd.wap.wmlc", 16);
    EXPECT_EQ(binary->kind(), Document::WMLKind);
    EXPECT_FALSE(binary->hadParseErrors());
    EXPECT_EQ(dumpTree(binary.get()), tree);

    RefPtr<Document> latin1 = parse(readFixture("wml/deck-latin1.wmlc"), "application/vnd.wap.wmlc");
    EXPECT_FALSE(latin1->hadParseErrors());
    EXPECT_EQ(dumpTree(latin1.get()), tree);
}

TEST(EngineXMLParser, NothingOutsideTheDocumentIsRead)
{
    // An external entity naming a local file, and a DTD that would define one.
    std::string dtdPath = std::string(QVB_ENGINE_FIXTURES) + "/wml/entity.dtd";
    // There are two routes to the file: the entity "secret" names it directly, and "fromdtd" is
    // not declared in the deck, so only the external DTD could supply it.
    std::string deck = "<?xml version=\"1.0\"?>\n<!DOCTYPE wml SYSTEM \"file://" + dtdPath + "\" [\n<!ENTITY secret SYSTEM \"file://" + dtdPath + "\">\n]>\n<wml><card><p>[&secret;][&fromdtd;]</p></card></wml>";
    RefPtr<Document> document = parse(deck, "text/vnd.wap.wml");
    std::string tree = dumpTree(document.get());
    // The check has force only while the DTD fixture contains the word LEAKED. Whether the parser
    // also reports an error is left open.
    EXPECT_EQ(tree.find("LEAKED"), std::string::npos) << tree;
}

TEST(EngineXMLParser, ErrorsAreRecordedUpToTheLimitAndKeepTheTreeSoFar)
{
    // The second p is still open when card ends, which breaks well-formedness. The first paragraph
    // was complete by then and must survive.
    RefPtr<Document> document = parse("<wml><card><p>kept</p><p>broken</card></wml>", "text/vnd.wap.wml");
    EXPECT_TRUE(document->hadParseErrors());
    EXPECT_NE(dumpTree(document.get()).find("\"kept\""), std::string::npos);

    std::string deep = "<a>";
    for (int i = 0; i < 3000; ++i)
        deep += "<b x='1'>";
    // The input is 3 + 3000 * 9 = 27003 bytes, so it arrives in seven pieces and the depth limit
    // has to hold across writes.
    document = parse(deep, "application/xml", 4096);
    EXPECT_TRUE(document->hadParseErrors());
    EXPECT_LE(treeDepth(document.get()), XMLTokenizer::maximumNestingDepth + 1);

    RefPtr<Document> errors = DOMImplementation::instance()->createDocument("application/xml", nullptr);
    XMLTokenizer tokenizer(errors.get());
    for (int i = 0; i < 40; ++i)
        tokenizer.handleError(XMLTokenizer::nonFatal, "bad", i, 0);
    // Counting goes on after the list of messages is full. The size check below needs the
    // recording limit to be no higher than the 40 errors raised here.
    EXPECT_EQ(tokenizer.errorCount(), 40u);
    EXPECT_EQ(tokenizer.errorMessages().size(), XMLTokenizer::maximumRecordedErrors);

    document = parse(std::string("\x03\x04\x6A\x00\x7F\x7F\x7F", 7), "application/vnd.wap.wmlc");
    EXPECT_TRUE(document->hadParseErrors());
}
