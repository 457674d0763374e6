/*
 * Loads WML decks through a test page and checks the document that results: current card,
 * softkeys, timers, history, access control and element classes. A deck's bytes come from a
 * fixture file, either as text or encoded to WBXML, and are registered under a URL before the page
 * loads that URL. The browser context reports softkeys and messages to a recording client, and the
 * tests compare its logs with what the document says. Time moves only when a test advances the
 * page's virtual clock. The parameterised tests run once per format, and the plain ones after them
 * cover format equality, the element factory, frame contexts and the name tables.
 */
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/NodeList.h"
#include "engine/history/BackForwardList.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "tests/engine/support/DOMDump.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/GlobalModuleSession.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDoElement.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WMLNames.h"
#include "wap/wml/WMLTimerElement.h"
#include "wap/wml/WmlCardElement.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace WebCore;

namespace {

// Several pages at once share the program's one platform (for every test of this program).
const bool s_session = qvbtest::useGlobalModuleSession();

// A file that cannot be opened gives an empty string, not an error; deckFixture turns that into a
// test failure.
std::string readDeck(const std::string& name)
{
    std::ifstream in(std::string(QVB_WML_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The deck encoded as WBXML by libwbxml2's own encoder, made now.
std::string encodeDeck(const std::string& name)
{
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/wmltestXXXXXX";
    if (!mkdtemp(folder))
        return std::string();
    std::string output = std::string(folder) + "/deck.wmlc";
    // The tool's output is thrown away, so a missing or failing xml2wbxml shows up only as an
    // empty result.
    std::string command = "xml2wbxml -n -v 1.3 -o " + output + " " + QVB_WML_FIXTURES + "/" + name + " >/dev/null 2>&1";
    std::string bytes;
    // Zero means that the shell ran and the tool succeeded; otherwise bytes stays empty and the
    // caller sees an empty body.
    if (!std::system(command.c_str())) {
        std::ifstream in(output, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        bytes = data.str();
    }
    // The file has to go first, because rmdir removes only an empty folder. After a failed
    // encoding there may be no file, and the result of remove is ignored.
    std::remove(output.c_str());
    rmdir(folder);
    return bytes;
}

// Records what the WML support tells the browser control.
struct RecordingClient : WMLBrowserContextClient {
    std::vector<std::string> softkeyLog;
    std::vector<std::string> messages;
    std::map<int, std::string> softkeys;

    // A null label removes a softkey, any other label sets one. After a removal the higher numbers
    // move down by one, so the map keeps the numbering that the log entries refer to: removing 1
    // from {1 Deck, 2 Help, 3 Back} leaves {1 Help, 2 Back}, and the next softkey is added as 3
    // again.
    void updateWmlSoftkeys(int number, const String& label) override
    {
        if (label.isNull()) {
            softkeyLog.push_back("-" + std::to_string(number));
            std::map<int, std::string> renumbered;
            for (const auto& entry : softkeys) {
                if (entry.first != number)
                    renumbered[entry.first < number ? entry.first : entry.first - 1] = entry.second;
            }
            softkeys = renumbered;
            return;
        }
        softkeyLog.push_back("+" + std::to_string(number) + " " + label.utf8().toStdString());
        softkeys[number] = label.utf8().toStdString();
    }
    void showLoadMessage(const String& message) override
    {
        messages.push_back(message.utf8().toStdString());
        // Only a test that sets frame gets the document. It is taken here, during the call,
        // because a denied deck is replaced by the referring page before the load call returns to
        // the test.
        if (frame)
            documentAtMessage = frame->document();
    }

    Frame* frame { nullptr };
    // The reference keeps the denied deck alive after the frame has moved on, so the test can
    // still question it.
    RefPtr<Document> documentAtMessage;
};

enum DeckFormat { Text,
    Binary };

// Each TEST_P body runs once with text decks and once with WBXML decks, so its expectations must
// hold for both parsers.
class WMLDeckTest : public ::testing::TestWithParam<DeckFormat> {
protected:
    WMLDeckTest()
        : context(page.mainFrame, page.page)
    {
        WMLElementFactory::init();
        context.setClient(&client);
    }

    // Static, so that a test can also fill the network of a page it made itself. The MIME type and
    // the body must be chosen by the same parameter, since the type tells the loader how to read
    // the bytes.
    static EngineTest::Fixture deckFixture(const std::string& deck)
    {
        EngineTest::Fixture fixture;
        fixture.mimeType = GetParam() == Binary ? "application/vnd.wap.wmlc" : "text/vnd.wap.wml";
        fixture.body = GetParam() == Binary ? encodeDeck(deck) : readDeck(deck);
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function that returns
        // a fixture cannot do.
        EXPECT_FALSE(fixture.body.empty()) << deck;
        return fixture;
    }

    void serve(const std::string& url, const std::string& deck) { page.network.fixtures[url] = deckFixture(deck); }

    void serveHTML(const std::string& url)
    {
        EngineTest::Fixture fixture;
        fixture.body = "<p>start</p>";
        page.network.fixtures[url] = fixture;
    }

    // Looked up afresh on each call, because a load replaces the page's document. Null when the
    // page shows something other than a deck, so tests assert it before using it.
    WMLDocument* deck() const { return WMLDocument::from(page.document()); }
    std::string currentCard() const { return deck() ? deck()->currentCardName().utf8().toStdString() : std::string("(no deck)"); }
    // The map is ordered by softkey number, so the labels come out in the order 1, 2, 3.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> result;
        for (const auto& entry : client.softkeys)
            result.push_back(entry.second);
        return result;
    }

    // The order of these members matters: context is built from page's frame and page, and is
    // destroyed before the client it points to and the page it belongs to.
    EngineTest::TestPage page;
    RecordingClient client;
    WMLBrowserContext context;
};

using Labels = std::vector<std::string>;

TEST_P(WMLDeckTest, FirstCardOffersItsSoftkeysOverTheTemplates)
{
    // Set before the load, because the title and the softkey labels are filled in from the
    // variable while the deck comes in.
    context.addVariable("user", "Bob");
    serve("http://deck.test/softkeys.wml", "softkeys.wml");
    // Pieces of 7 bytes: the do elements after the first card's start must not be missed.
    page.loadAndServe("http://deck.test/softkeys.wml", 7);
    ASSERT_TRUE(deck());
    EXPECT_EQ("c1", currentCard());
    EXPECT_EQ(String("First Bob"), deck()->title());
    // The template's three softkeys come first, then the card's own do elements displace two of
    // them. "-1" drops Deck and leaves Help 1, Back 2, so Next Bob becomes 3; "-2" drops Back and
    // leaves Help 1, Next Bob 2, so Options becomes 3.
    const std::vector<std::string> expectedLog = { "+1 Deck", "+2 Help", "+3 Back", "-1", "+3 Next Bob", "-2", "+3 Options" };
    EXPECT_EQ(expectedLog, client.softkeyLog);
    EXPECT_EQ((Labels { "Help", "Next Bob", "Options" }), labels());
    EXPECT_EQ(3, deck()->softkeyCount());
}

TEST_P(WMLDeckTest, SoftkeysRunTheirTasks)
{
    context.addVariable("user", "Bob");
    serve("http://deck.test/softkeys.wml", "softkeys.wml");
    serve("http://deck.test/other.wml", "other.wml");
    page.loadAndServe("http://deck.test/softkeys.wml");
    ASSERT_TRUE(deck());
    int before = page.page->backForwardList()->backListCount();

    // Softkeys are numbered from 1 in the client's numbering, so 2 is "Next Bob" here. The move
    // stays inside the deck and needs no serving, yet it adds one history entry.
    EXPECT_TRUE(deck()->activateSoftkey(2));
    EXPECT_EQ("c2", currentCard());
    EXPECT_EQ(String("Second"), deck()->title());
    EXPECT_EQ(String("http://deck.test/softkeys.wml#c2"), deck()->url().string());
    EXPECT_EQ(before + 1, page.page->backForwardList()->backListCount());
    // The template's softkeys are all that c2 offers.
    EXPECT_EQ((Labels { "Deck", "Help", "Back" }), labels());

    EXPECT_TRUE(deck()->activateSoftkey(1));
    EXPECT_EQ("c3", currentCard());
    // A refused number is reported by the return value.
    EXPECT_FALSE(deck()->activateSoftkey(4));
}

TEST_P(WMLDeckTest, CrossDeckTargetLoadsTheDeckAtItsCard)
{
    serve("http://deck.test/softkeys.wml", "softkeys.wml");
    // The test network keys its answers by the whole URL, fragment included.
    serve("http://deck.test/other.wml#b", "other.wml");
    page.loadAndServe("http://deck.test/softkeys.wml");
    ASSERT_TRUE(deck());
    EXPECT_TRUE(deck()->activateSoftkey(3));
    // The softkey only starts the request; the old deck stays until the answer is served. The
    // document is then a new one, hence the second check of deck().
    page.serveAll();
    EXPECT_TRUE(page.network.wasRequested("http://deck.test/other.wml#b"));
    ASSERT_TRUE(deck());
    EXPECT_EQ(String("http://deck.test/other.wml#b"), deck()->url().string());
    EXPECT_EQ("b", currentCard());
    EXPECT_EQ(String("Other B"), deck()->title());
    EXPECT_EQ((Labels { "To A" }), labels());
}

TEST_P(WMLDeckTest, CardTimersRunOnTheVirtualClock)
{
    context.addVariable("delay", "10");
    serve("http://deck.test/timer.wml", "timer.wml");
    page.loadAndServe("http://deck.test/timer.wml");
    ASSERT_TRUE(deck());
    EXPECT_EQ("t1", currentCard());
    // Only the current card's timer runs: t2's (one second) would have fired by now.
    page.timer.advance(2.4);
    EXPECT_EQ("t1", currentCard());
    page.timer.advance(0.2);
    EXPECT_EQ("t2", currentCard());
    // t2's timer reads its timeout from the variable (value before name in the deck).
    page.timer.advance(0.8);
    EXPECT_EQ("t2", currentCard());
    page.timer.advance(0.2);
    // ontimer went to t3, whose onenterforward went on to t4; t3's zero timer never ran.
    EXPECT_EQ("t4", currentCard());
    EXPECT_EQ(String("End"), deck()->title());
    // Running out does not change the variable that gave the timeout.
    EXPECT_EQ(String("10"), context.variable("delay"));
}

TEST_P(WMLDeckTest, TimerVariableIsMadeFromTheValue)
{
    serve("http://deck.test/timer.wml", "timer.wml");
    page.loadAndServe("http://deck.test/timer.wml");
    page.timer.advance(2.6);
    EXPECT_EQ("t2", currentCard());
    // No variable was set beforehand, so the timer's value, 50 tenths or five seconds, is stored
    // under its name. Entered between 2.4 and 2.6, t2 is due between 7.4 and 7.6: still there at
    // 7.4, gone at 7.7.
    EXPECT_EQ(String("50"), context.variable("delay"));
    page.timer.advance(4.8);
    EXPECT_EQ("t2", currentCard());
    page.timer.advance(0.3);
    EXPECT_EQ("t4", currentCard());
}

TEST_P(WMLDeckTest, TimerOfALeftDeckNavigatesNothing)
{
    serve("http://deck.test/timer.wml", "timer.wml");
    serve("http://deck.test/other.wml", "other.wml");
    page.loadAndServe("http://deck.test/timer.wml");
    // Holding the left deck keeps it from being destroyed, so the test shows that leaving stops
    // the timer, not merely that destruction does.
    RefPtr<Document> left = page.document();
    page.loadAndServe("http://deck.test/other.wml");
    size_t requests = page.network.requested.size();
    // Three seconds is past the 2.6 by which the first card's timer would have fired.
    page.timer.advance(3);
    EXPECT_EQ(String("http://deck.test/other.wml#a"), page.document()->url().string());
    EXPECT_EQ("a", currentCard());
    EXPECT_EQ(requests, page.network.requested.size());
}

TEST_P(WMLDeckTest, EnterEventsFollowTheirDirection)
{
    serve("http://deck.test/events.wml", "events.wml");
    page.loadAndServe("http://deck.test/events.wml");
    ASSERT_TRUE(deck());
    // Entered forward, e1 goes on to e2; e2 has only a backward target.
    EXPECT_EQ("e2", currentCard());

    // setCurrentCard only selects the card; enterCurrentCard then runs its enter event, with false
    // for the backward direction. So e1 stays put, while e2 goes on to e3.
    deck()->setCurrentCard("e1");
    deck()->enterCurrentCard(false);
    EXPECT_EQ("e1", currentCard());
    deck()->setCurrentCard("e2");
    deck()->enterCurrentCard(false);
    EXPECT_EQ("e3", currentCard());
}

TEST_P(WMLDeckTest, DeniedDeckEntersNoCardAndGoesBack)
{
    serveHTML("http://elsewhere.test/start.html");
    serve("http://p.q/shop/access.wml", "access.wml");
    page.loadAndServe("http://elsewhere.test/start.html");
    // Set before the deck is loaded, so that the message records the deck's document and not a
    // later one.
    client.frame = page.mainFrame;
    page.loadAndServe("http://p.q/shop/access.wml");
    WMLDocument* deniedDeck = WMLDocument::from(client.documentAtMessage.get());
    ASSERT_TRUE(deniedDeck);
    EXPECT_TRUE(deniedDeck->accessDenied());
    EXPECT_TRUE(deniedDeck->currentCardName().isNull());
    EXPECT_EQ(0, deniedDeck->softkeyCount());
    EXPECT_EQ((std::vector<std::string> { "Access denied" }), client.messages);
    EXPECT_TRUE(client.softkeyLog.empty());
    // Back on the referring page; the deck's timer never ran.
    EXPECT_EQ(String("http://elsewhere.test/start.html"), page.document()->url().string());
    page.timer.advance(5);
    EXPECT_TRUE(deniedDeck->currentCardName().isNull());
    // The context outlives the denied deck, so the denial must not linger in it for the next page.
    EXPECT_TRUE(context.accessAllowed());
}

TEST_P(WMLDeckTest, AllowedReferrersReachTheDeck)
{
    // A null referrer means that the deck is the first page loaded. The rows cover a subdomain of
    // the allowed host, a path that merely begins with the same letters (/shopping against /shop),
    // a host in other letter case, and decks opened without a referrer.
    const struct {
        const char* referrer;
        const char* deckURL;
        const char* deck;
        bool allowed;
    } cases[] = {
        { "http://r.p.q/shop/list.html", "http://p.q/shop/access.wml", "access.wml", true },
        { "http://p.q/shopping/x.html", "http://p.q/shop/access.wml", "access.wml", false },
        { nullptr, "http://p.q/shop/access.wml", "access.wml", true },
        { nullptr, "http://p.s/shop/access.wml", "access.wml", false },
        { "http://DECK.test/start.html", "http://deck.test/x/bare-access.wml", "bare-access.wml", true },
        { "http://other.test/start.html", "http://deck.test/x/bare-access.wml", "bare-access.wml", false },
        { nullptr, "http://deck.test/x/bare-access.wml", "bare-access.wml", true },
    };
    for (const auto& c : cases) {
        // Each case has its own page, client and context, so that history, variables and messages
        // of one case cannot reach the next.
        EngineTest::TestPage casePage;
        RecordingClient caseClient;
        WMLBrowserContext caseContext(casePage.mainFrame, casePage.page);
        caseContext.setClient(&caseClient);
        if (c.referrer) {
            EngineTest::Fixture start;
            start.body = "<p>start</p>";
            // The network is keyed by URL text, so the key goes through KURL to get the form the
            // loader asks for; "DECK.test" as written could miss it.
            casePage.network.fixtures[KURL(String(c.referrer)).string().utf8().toStdString()] = start;
            casePage.loadAndServe(c.referrer);
        }
        casePage.network.fixtures[c.deckURL] = deckFixture(c.deck);
        casePage.loadAndServe(c.deckURL);
        // A denied deck goes back to its referrer, where there is one.
        WMLDocument* document = WMLDocument::from(casePage.document());
        // After a denial the page either shows the referrer, where document is null, or, with
        // nowhere to go back to, still holds the denied deck. Both must count as not shown.
        bool shown = document && !document->accessDenied() && document->softkeyCount() == 1;
        EXPECT_EQ(c.allowed, shown) << (c.referrer ? c.referrer : "no referrer") << " to " << c.deckURL;
        EXPECT_EQ(c.allowed ? 0u : 1u, caseClient.messages.size()) << c.deckURL;
    }
}

// The last argument names the instances, giving for example
// Formats/WMLDeckTest.SoftkeysRunTheirTasks/WBXML, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Formats, WMLDeckTest, ::testing::Values(Text, Binary), [](const ::testing::TestParamInfo<DeckFormat>& info) { return info.param == Text ? std::string("Text") : std::string("WBXML"); });

TEST(WMLDeckFormatsTest, TextAndWBXMLGiveTheSameTree)
{
    WMLElementFactory::init();
    for (const char* name : { "softkeys.wml", "timer.wml", "access.wml" }) {
        std::string dumps[2];
        for (int format = 0; format < 2; ++format) {
            EngineTest::TestPage page;
            EngineTest::Fixture fixture;
            fixture.mimeType = format ? "application/vnd.wap.wmlc" : "text/vnd.wap.wml";
            fixture.body = format ? encodeDeck(name) : readDeck(name);
            // Both formats use the same URL, so an address cannot make the trees differ. The host
            // and path are ones that access.wml admits without a referrer.
            page.network.fixtures["http://p.q/shop/deck"] = fixture;
            page.loadAndServe("http://p.q/shop/deck");
            ASSERT_TRUE(WMLDocument::from(page.document())) << name;
            dumps[format] = EngineTest::dumpTree(page.document());
        }
        // Two empty dumps would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(dumps[0].empty());
        EXPECT_EQ(dumps[0], dumps[1]) << name;
    }
}

TEST(WMLElementFactoryTest, ClassesByTagAndDocument)
{
    WMLElementFactory::init();
    EngineTest::TestPage page;
    WMLBrowserContext context(page.mainFrame, page.page);
    EngineTest::Fixture fixture;
    fixture.mimeType = "text/vnd.wap.wml";
    fixture.body = "<wml><card id='c'><p><a href='#c'>x</a><anchor>y<go href='#c'/></anchor><blink>z</blink>"
                   "<input name='i'/><select name='s'><option>o</option></select><dummy>hidden</dummy></p></card></wml>";
    page.network.fixtures["http://deck.test/f.wml"] = fixture;
    page.loadAndServe("http://deck.test/f.wml");
    Document* deck = page.document();
    ASSERT_TRUE(WMLDocument::from(deck));

    // The flag says whether the tag gets a WML class in a deck. The false ones are still created,
    // as HTML elements.
    const struct {
        const char* tag;
        bool wml;
    } tags[] = { { "wml", true }, { "card", true }, { "a", true }, { "anchor", true }, { "go", true }, { "input", true }, { "select", true }, { "option", true }, { "p", false }, { "blink", false }, { "dummy", false } };
    for (const auto& t : tags) {
        RefPtr<NodeList> list = deck->getElementsByTagName(t.tag);
        // The markup holds each listed tag exactly once, so item(0) is the element meant.
        ASSERT_EQ(1u, list->length()) << t.tag;
        EXPECT_EQ(t.wml, list->item(0)->isWMLElement()) << t.tag;
        EXPECT_TRUE(list->item(0)->isHTMLElement()) << t.tag;
    }
    EXPECT_TRUE(dynamic_cast<WmlCardElement*>(deck->getElementsByTagName("card")->item(0)));

    // In an HTML document the card tag still gives a card element, but names shared with HTML,
    // such as a and input, give the plain HTML classes. The document decides for those.
    RefPtr<Document> html = DOMImplementation::instance()->createDocument("text/html", nullptr);
    ExceptionCode ec = 0;
    EXPECT_TRUE(dynamic_cast<WmlCardElement*>(html->createElement("card", ec).get()));
    EXPECT_FALSE(html->createElement("a", ec)->isWMLElement());
    EXPECT_FALSE(html->createElement("input", ec)->isWMLElement());
}

TEST(WMLFrameContextTest, FrameWithoutAContextGetsOneWithItsFirstDeck)
{
    WMLElementFactory::init();
    EngineTest::TestPage page;
    EngineTest::Fixture fixture;
    fixture.mimeType = "text/vnd.wap.wml";
    fixture.body = readDeck("timer.wml");
    page.network.fixtures["http://deck.test/timer.wml"] = fixture;
    // Nothing has called for a context yet; the load of the deck below has to create it.
    EXPECT_FALSE(page.mainFrame->wmlBrowserContext());
    page.loadAndServe("http://deck.test/timer.wml");
    WMLBrowserContext* context = page.mainFrame->wmlBrowserContext();
    ASSERT_TRUE(context);
    page.timer.advance(2.6);
    // The timer of the second card made its variable; the frame destroys the context with itself.
    EXPECT_EQ(String("50"), context->variable("delay"));
    EXPECT_EQ(0, page.document()->softkeyCount());
}

TEST(WMLFrameContextTest, NewContextKeepsOnlyTheCurrentHistoryItem)
{
    WMLElementFactory::init();
    EngineTest::TestPage page;
    for (const char* url : { "http://deck.test/1.wml", "http://deck.test/2.wml", "http://deck.test/3.wml" }) {
        EngineTest::Fixture fixture;
        fixture.mimeType = "text/vnd.wap.wml";
        fixture.body = "<wml><card id='c'><p>x</p></card></wml>";
        page.network.fixtures[url] = fixture;
        page.loadAndServe(url);
    }
    BackForwardList* list = page.page->backForwardList();
    // Each load added one history item, which gives newContext two items to drop.
    ASSERT_EQ(3u, list->entries().size());
    WMLBrowserContext* context = page.mainFrame->wmlBrowserContext();
    ASSERT_TRUE(context);
    context->addVariable("a", "1");
    context->newContext();
    ASSERT_EQ(1u, list->entries().size());
    // The surviving item is the current one, and its URL carries the card that was entered.
    EXPECT_EQ(String("http://deck.test/3.wml#c"), list->currentItem()->url().string());
    EXPECT_EQ(0, list->backListCount());
    EXPECT_TRUE(context->variables().empty());
}

TEST(WMLNamesTest, TablesAreBuiltOnceInTheirOrder)
{
    WMLNames::init();
    size_t tagCount = 0;
    size_t attrCount = 0;
    const QualifiedName* tags = WMLNames::getWMLTags(tagCount);
    const QualifiedName* attrs = WMLNames::getWMLAttrs(attrCount);
    // The indexes below depend on these counts: 13 and 223 are the last entries. Adding a tag or
    // an attribute means changing the numbers here too.
    ASSERT_EQ(14u, tagCount);
    ASSERT_EQ(224u, attrCount);
    EXPECT_EQ(String("access"), tags[0].localName().string());
    EXPECT_EQ(String("wml"), tags[13].localName().string());
    EXPECT_EQ(String("abbr"), attrs[0].localName().string());
    EXPECT_EQ(String("xml-lang"), attrs[223].localName().string());
    EXPECT_EQ(HTMLNames::xhtmlNamespaceURI, tags[2].namespaceURI());
    // A second init keeps the same tables, and names compare equal to parsed attributes.
    WMLNames::init();
    size_t again = 0;
    // Compares the addresses of the tables, not their contents: pointers handed out earlier must
    // stay valid after another init.
    EXPECT_EQ(tags, WMLNames::getWMLTags(again));
    // Attribute names have no namespace, unlike the tag checked above, so a name built with a null
    // namespace has to match.
    EXPECT_EQ(QualifiedName(nullAtom, "ontimer", nullAtom), WMLNames::attr("ontimer"));
}

} // namespace
