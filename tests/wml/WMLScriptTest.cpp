// WMLScript called from decks: units compiled by kannel's wmlsc (made now) and served as
// compiled units, or served as source and compiled by the module.
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/wml/WMLTestSupport.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WMLScriptInterface.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace WebCore;

namespace {

using WMLTest::text;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

using WMLTest::readFixture;

// The unit compiled by kannel's wmlsc; empty when it cannot be had.
std::string compileWithKannel(const std::string& name)
{
    char folder[] = "/tmp/wmlsctestXXXXXX";
    if (!mkdtemp(folder))
        return std::string();
    std::string base = name.substr(name.rfind('/') + 1);
    std::string source = std::string(folder) + "/" + base;
    std::string command = "cp " + std::string(QVB_WML_FIXTURES) + "/" + name + " " + source + " && cd " + folder + " && wmlsc " + base + " >/dev/null 2>&1";
    std::string bytes;
    if (!std::system(command.c_str()))
        bytes = readFile(source + "c");
    std::remove((source + "c").c_str());
    std::remove(source.c_str());
    rmdir(folder);
    return bytes;
}

// Dialogs as the host shows them, answered at once unless told to wait.
struct DialogClient : WMLBrowserContextClient {
    std::vector<std::string> log;
    bool answerAtOnce { true };
    void updateWmlSoftkeys(int, const String&) override { }
    void showLoadMessage(const String&) override { }
    bool wmlsAlert(const String& message) override
    {
        log.push_back("alert " + text(message));
        return true;
    }
    bool wmlsConfirm(const String& message, const String& ok, const String& cancel, String& answer, bool& answered) override
    {
        log.push_back("confirm " + text(message) + "|" + text(ok) + "|" + text(cancel));
        answer = "true";
        answered = answerAtOnce;
        return true;
    }
    bool wmlsPrompt(const String& message, const String& defaultInput, String& answer, bool& answered) override
    {
        log.push_back("prompt " + text(message) + "|" + text(defaultInput));
        answer = "Bo";
        answered = answerAtOnce;
        return true;
    }
};

enum UnitForm { Compiled,
    Source };

class WMLScriptTest : public ::testing::TestWithParam<UnitForm> {
protected:
    WMLScriptTest()
    {
        WMLElementFactory::init();
        context = WMLBrowserContext::ensure(page.mainFrame);
        context->setClient(&dialogs);
        context->addVariable("person", "Ann");
        serveUnit(host() + "/s/browser.wmls", "s/browser.wmls");
        serveUnit(host() + "/s/lib/helper.wmls", "s/lib/helper.wmls");
        EngineTest::Fixture missing;
        missing.status = 404;
        missing.body = "not here";
        page.network.fixtures[host() + "/s/gone.wmls"] = missing;
    }

    // Each form on its own host: the memory cache keeps units by URL.
    static std::string host() { return GetParam() == Compiled ? "http://compiled.test" : "http://source.test"; }

    void serveUnit(const std::string& url, const std::string& name)
    {
        EngineTest::Fixture unit;
        if (GetParam() == Compiled) {
            unit.mimeType = "application/vnd.wap.wmlscriptc";
            unit.body = compileWithKannel(name);
        } else {
            unit.mimeType = "text/vnd.wap.wmlscript";
            unit.body = readFixture(name);
        }
        ASSERT_FALSE(unit.body.empty()) << name;
        page.network.fixtures[url] = unit;
    }

    void load(const char* deckName)
    {
        EngineTest::Fixture deck;
        deck.mimeType = "text/vnd.wap.wml";
        deck.body = readFixture(deckName);
        page.network.fixtures[host() + "/deck/" + deckName] = deck;
        page.loadAndServe(host() + "/deck/" + deckName);
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            page.timer.advance(0.01);
            page.serveAll();
        }
    }

    void runDo(const char* id)
    {
        ASSERT_TRUE(WMLTest::runTask(deck(), id)) << id;
        settle();
    }

    std::string shown() { return WMLTest::renderTree(page); }

    WMLDocument* deck() const { return WMLDocument::from(page.document()); }
    std::string card() const { return deck() ? text(deck()->currentCardName()) : std::string(); }
    std::string variable(const char* name) const { return text(context->variable(name)); }
    size_t requestsFor(const std::string& url) const
    {
        size_t count = 0;
        for (const std::string& line : page.network.requested)
            count += line.find(url) != std::string::npos;
        return count;
    }

    // The client outlives the page, whose frame's context tells it to the end.
    DialogClient dialogs;
    EngineTest::TestPage page;
    WMLBrowserContext* context;
};

TEST_P(WMLScriptTest, BrowserLibraryReadsAndWritesTheDeck)
{
    load("script.wml");
    ASSERT_EQ("main", card());
    // The go's href fetched the unit ahead, once.
    EXPECT_EQ(1u, requestsFor("/s/browser.wmls"));

    // getVar, setVar and a go to a card of the deck: no load.
    size_t requests = page.network.requested.size();
    runDo("greet");
    EXPECT_EQ("Hello Ann", variable("greeting"));
    EXPECT_EQ("done", card());
    EXPECT_NE(std::string::npos, shown().find("Hello Ann")) << shown();

    // prev from the script goes back to the card before.
    runDo("back");
    EXPECT_EQ("main", card());

    // setVar and refresh show the card with the new value.
    runDo("rename");
    EXPECT_EQ("Zed", variable("person"));
    EXPECT_NE(std::string::npos, shown().find("Zed")) << shown();
    EXPECT_EQ(requests, page.network.requested.size());
    EXPECT_TRUE(deck()->scriptInterface()->isIdle());
}

TEST_P(WMLScriptTest, UnitsHaveTheirOwnURLs)
{
    load("script.wml");
    runDo("bases");
    // The unit's base is its own URL, not the deck's; a relative CALL_URL resolves against it.
    EXPECT_EQ(host() + "/s/browser.wmls", variable("base"));
    EXPECT_EQ("42", variable("twice"));
    EXPECT_EQ(host() + "/s/lib/helper.wmls", variable("helperBase"));
    EXPECT_EQ(1u, requestsFor("/s/lib/helper.wmls"));
    EXPECT_TRUE(deck()->scriptInterface()->isIdle());
}

TEST_P(WMLScriptTest, DialogsReachTheHost)
{
    load("script.wml");
    runDo("ask");
    const std::vector<std::string> expected = { "confirm Sure?|Yes|No", "prompt Name?|you", "alert Hi Bo" };
    EXPECT_EQ(expected, dialogs.log);
    EXPECT_EQ("true", variable("sure"));
    EXPECT_EQ("Bo", variable("person"));

    // A host that answers later: the call waits at each dialog for the answer.
    dialogs.log.clear();
    dialogs.answerAtOnce = false;
    runDo("ask");
    WMLScriptInterface* script = deck()->scriptInterface();
    EXPECT_EQ(std::vector<std::string> { "confirm Sure?|Yes|No" }, dialogs.log);
    EXPECT_FALSE(script->isIdle());
    script->answerDialog("false");
    script->answerDialog("Cy");
    EXPECT_EQ("false", variable("sure"));
    EXPECT_EQ("Cy", variable("person"));
    EXPECT_EQ("alert Hi Cy", dialogs.log.back());
    EXPECT_TRUE(script->isIdle());
}

TEST_P(WMLScriptTest, UnitThatNeverArrivesEndsTheCall)
{
    load("script.wml");
    runDo("lost");
    WMLScriptInterface* script = deck()->scriptInterface();
    // The 404 ended the call: nothing after the call ran, and nothing is asked again.
    EXPECT_FALSE(script->isSuspended());
    EXPECT_EQ(WMLSE_ERR_SCRIPT, script->lastResult());
    EXPECT_EQ("", variable("lost"));
    EXPECT_EQ(1u, requestsFor("/s/gone.wmls"));
    page.timer.advance(5);
    page.serveAll();
    EXPECT_EQ(1u, requestsFor("/s/gone.wmls"));
    // The engine takes the next call.
    runDo("greet");
    EXPECT_EQ("done", card());
}

TEST_P(WMLScriptTest, EnterEventCallsAUnitNotYetLoaded)
{
    load("autoscript.wml");
    EXPECT_EQ("Hello Ann", variable("greeting"));
    EXPECT_EQ("done", card());
}

INSTANTIATE_TEST_SUITE_P(Units, WMLScriptTest, ::testing::Values(Compiled, Source), [](const ::testing::TestParamInfo<UnitForm>& info) { return info.param == Compiled ? std::string("CompiledByKannel") : std::string("Source"); });

} // namespace
