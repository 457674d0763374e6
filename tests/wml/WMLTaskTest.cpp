#include "engine/dom/Document.h"
#include "engine/history/BackForwardList.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/network/FormData.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/wml/WMLTestSupport.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WMLGoElement.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace WebCore;

namespace {

using WMLTest::readFixture;
using WMLTest::text;

class WMLTaskTest : public ::testing::Test {
protected:
    WMLTaskTest() { WMLElementFactory::init(); }

    // Serves a fixture deck at url, and at url#card for each card a history step may ask for.
    void serve(const std::string& url, const std::string& deck, std::initializer_list<const char*> cards = {})
    {
        EngineTest::Fixture fixture;
        fixture.mimeType = "text/vnd.wap.wml";
        fixture.body = readFixture(deck);
        page.network.fixtures[url] = fixture;
        for (const char* card : cards)
            page.network.fixtures[url + "#" + card] = fixture;
    }

    WMLDocument* deck() const { return WMLDocument::from(page.document()); }
    WMLBrowserContext* context() const { return page.mainFrame->wmlBrowserContext(); }
    std::string card() const { return deck() ? text(deck()->currentCardName()) : std::string("(no deck)"); }

    // Runs the task of a do element as its softkey does, then serves what it started.
    void runDo(const char* id)
    {
        ASSERT_TRUE(WMLTest::runTask(deck(), id)) << id;
        settle();
    }

    // Activates a link as the handset's select key does, then serves what it started.
    void click(const char* id)
    {
        ASSERT_TRUE(deck());
        Element* element = deck()->getElementById(id);
        ASSERT_TRUE(element) << id;
        element->dispatchSimulatedClick(nullptr);
        settle();
    }

    void settle()
    {
        page.timer.advance(0.01);
        page.serveAll();
        page.timer.advance(0.01);
    }

    std::string shown() { return WMLTest::renderTree(page); }

    EngineTest::TestPage page;
};

TEST_F(WMLTaskTest, GoSendsItsPostfieldsByMethodAndEnctype)
{
    const struct {
        const char* task;
        const char* method;
        const char* url;
        const char* body; // null: none
        const char* contentType;
        const char* referrer;
        bool noCache;
    } cases[] = {
        // Names are encoded as values are; CR LF, LF and CR alone each give one %0D%0A.
        { "post", "POST", "http://deck.test/post.php", "user+name=Ann+%26+Lee&note=a+b%0D%0Ac%0D%0Ad", "application/x-www-form-urlencoded", "http://deck.test/tasks.wml", false },
        // sendreferer is "true" exactly or nothing; the query is added to the one there.
        { "get", "GET", "http://deck.test/get.php?x=1&q%26r=Ann+%26+Lee", nullptr, "", "", true },
        // Another method goes out as GET without its fields.
        { "put", "GET", "http://deck.test/put.php", nullptr, "", "", false },
    };
    for (const auto& c : cases) {
        serve("http://deck.test/tasks.wml", "tasks.wml");
        page.loadAndServe("http://deck.test/tasks.wml");
        context()->addVariable("user", "Ann & Lee");
        size_t before = page.network.requests.size();
        runDo(c.task);
        ASSERT_EQ(before + 1, page.network.requests.size()) << c.task;
        const ResourceRequest& sent = page.network.requests.back();
        EXPECT_EQ(c.method, text(sent.httpMethod())) << c.task;
        EXPECT_EQ(c.url, text(sent.url().string())) << c.task;
        EXPECT_EQ(c.body ? std::string(c.body) : std::string(), sent.httpBody() ? text(sent.httpBody()->flattenToString()) : std::string()) << c.task;
        EXPECT_EQ(c.contentType, text(sent.httpContentType())) << c.task;
        EXPECT_EQ(c.referrer, text(sent.httpReferrer())) << c.task;
        EXPECT_EQ(c.noCache, sent.cachePolicy() == ReloadIgnoringCacheData) << c.task;
        EXPECT_EQ(c.noCache ? "no-cache" : "", text(sent.httpHeaderField("Cache-Control"))) << c.task;
    }
}

TEST_F(WMLTaskTest, MultipartGoSendsOnePartPerField)
{
    serve("http://deck.test/tasks.wml", "tasks.wml");
    page.loadAndServe("http://deck.test/tasks.wml");
    context()->addVariable("user", "Ann");
    runDo("multipart");
    ASSERT_FALSE(page.network.requests.empty());
    const ResourceRequest& sent = page.network.requests.back();
    std::string type = text(sent.httpContentType());
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(0u, type.find(prefix)) << type;
    std::string boundary = type.substr(prefix.size());
    ASSERT_FALSE(boundary.empty());
    std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nAnn\r\n" + "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"say %22hi%22\"\r\n\r\nline one\ntwo\r\n" + "--" + boundary + "--\r\n";
    ASSERT_TRUE(sent.httpBody());
    EXPECT_EQ(expected, text(sent.httpBody()->flattenToString()));
}

TEST_F(WMLTaskTest, FormEncodingTable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "aZ09-._*", "aZ09-._*" },
        { "a b", "a+b" },
        { "x\r\ny", "x%0D%0Ay" },
        { "x\ry", "x%0D%0Ay" },
        { "x\ny", "x%0D%0Ay" },
        { "=&%+", "%3D%26%25%2B" },
        { "\xC3\xA9", "%C3%A9" },
    };
    for (const auto& c : cases) {
        Vector<char> out;
        WMLGoElement::formURLEncode(out, CString(c.in));
        EXPECT_EQ(c.out, std::string(out.begin(), out.end())) << c.in;
    }
}

TEST_F(WMLTaskTest, CardGoRefreshAndAnchorsSwitchWithoutALoad)
{
    serve("http://deck.test/tasks.wml", "tasks.wml");
    page.loadAndServe("http://deck.test/tasks.wml");
    size_t requests = page.network.requests.size();
    int backCount = page.page->backForwardList()->backListCount();

    // A go to a card of the deck sets its variables and switches there; its postfields go nowhere.
    runDo("card");
    EXPECT_EQ("count", card());
    EXPECT_EQ("Count 1", text(deck()->title()));
    EXPECT_EQ(backCount + 1, page.page->backForwardList()->backListCount());
    EXPECT_NE(std::string::npos, shown().find("1."));

    // refresh after its setvar shows the card with the new value.
    click("more");
    EXPECT_EQ("count", card());
    EXPECT_EQ(std::string("11"), text(context()->variable("n")));
    EXPECT_EQ("Count 11", text(deck()->title()));
    EXPECT_NE(std::string::npos, shown().find("11.")) << shown();

    // An a link to a card, then an anchor with prev back to it.
    click("link");
    EXPECT_EQ("form", card());
    runDo("card");
    EXPECT_EQ("count", card());
    click("back");
    EXPECT_EQ("form", card());
    EXPECT_EQ(requests, page.network.requests.size());
}

TEST_F(WMLTaskTest, RefreshKeepsTheTimeTheCardsTimerHasLeft)
{
    serve("http://deck.test/refreshtimer.wml", "refreshtimer.wml");
    page.loadAndServe("http://deck.test/refreshtimer.wml");
    page.timer.advance(2);
    runDo("again");
    EXPECT_EQ(std::string("2"), text(context()->variable("n")));
    // Two of its five seconds are gone (the load took a moment of them).
    EXPECT_NEAR(30, context()->variable("left").toInt(), 1);
    EXPECT_NE(std::string::npos, shown().find("Wait 2")) << shown();
    // The timer goes on with the time left rather than five seconds anew.
    page.timer.advance(2.8);
    EXPECT_EQ("wait", card());
    page.timer.advance(0.4);
    EXPECT_EQ("done", card());
}

TEST_F(WMLTaskTest, HistoryGoesBackOverDecksAndCards)
{
    serve("http://deck.test/history1.wml", "history1.wml", { "a2" });
    serve("http://deck.test/history2.wml", "history2.wml", { "b2" });
    serve("http://deck.test/history3.wml", "history3.wml");
    page.loadAndServe("http://deck.test/history1.wml");
    runDo("a1-next");
    EXPECT_EQ("a2", card());
    runDo("a2-next");
    EXPECT_EQ("b1", card());
    // Variables live across decks.
    EXPECT_NE(std::string::npos, shown().find("a1")) << shown();
    runDo("b1-next");
    EXPECT_EQ("b2", card());
    runDo("b2-next");
    EXPECT_EQ("c1", card());

    struct Step {
        const char* task;
        const char* deck;
        const char* card;
        bool loads;
    };
    const Step steps[] = {
        { "c1-prev", "http://deck.test/history2.wml#b2", "b2", true },
        { "b2-prev", "http://deck.test/history2.wml#b1", "b1", false },
        { "b1-prev", "http://deck.test/history1.wml#a2", "a2", true },
    };
    for (const Step& step : steps) {
        size_t requests = page.network.requests.size();
        runDo(step.task);
        EXPECT_EQ(step.card, card());
        EXPECT_EQ(step.deck, text(deck()->url().string()));
        EXPECT_EQ(step.loads ? requests + 1 : requests, page.network.requests.size()) << step.card;
    }
    EXPECT_EQ(std::string("c1"), text(context()->variable("from")));
    EXPECT_EQ(std::string("a1"), text(context()->variable("seen")));

    // The page's own step back (the handset's back key) switches to a1 in place, entered backward.
    size_t requests = page.network.requests.size();
    ASSERT_TRUE(page.page->goBack());
    EXPECT_EQ(requests, page.network.requests.size());
    EXPECT_EQ("a1", card());
    EXPECT_EQ(std::string("a1"), text(context()->variable("back")));
    EXPECT_FALSE(deck()->goBackInHistory());
}

TEST_F(WMLTaskTest, NewContextCardStartsAfreshOnlyWhenEnteredForward)
{
    serve("http://deck.test/history1.wml", "history1.wml");
    serve("http://deck.test/fresh.wml", "fresh.wml");
    page.loadAndServe("http://deck.test/history1.wml");
    runDo("a1-next");
    EXPECT_EQ(std::string("a1"), text(context()->variable("seen")));
    page.loadAndServe("http://deck.test/fresh.wml");
    ASSERT_EQ("fresh", card());
    // The old variables and history are gone; what the card's own entry set stays.
    EXPECT_TRUE(context()->variable("seen").isEmpty());
    EXPECT_EQ(std::string("here"), text(context()->variable("made")));
    EXPECT_EQ(0, page.page->backForwardList()->backListCount());
    EXPECT_FALSE(page.page->goBack());
}

} // namespace
