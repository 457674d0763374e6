// The same decks from real encoders: the text deck through the loopback server, and WBXML
// compiled by Debian's kannel gateway (which sends ISO-8859-1) reached over connectionless WSP,
// each shown by the engine with the same tree, card and softkeys.
#include "sim/SimConnections.h"
#include "sim/SimWspGateway.h"
#include "sim/SimWspStack.h"
#include "tests/engine/support/DOMDump.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/RmTestEnv.h"
#include "tests/wsp/KannelGateway.h"
#include "tests/wsp/WspStackRecorder.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElementFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace WebCore;
using rmtest::Env;

namespace {

struct Shown {
    std::string tree;
    std::string card;
    std::string title;
    int softkeys = -1;
};

// Shows a deck's bytes as the engine does for a response of that type.
Shown show(const std::string& body, const std::string& mimeType)
{
    WMLElementFactory::init();
    EngineTest::TestPage page;
    WMLBrowserContext context(page.mainFrame, page.page);
    context.addVariable("user", "Ann");
    EngineTest::Fixture fixture;
    fixture.mimeType = mimeType;
    fixture.body = body;
    page.network.fixtures["http://deck.test/softkeys.wml"] = fixture;
    page.loadAndServe("http://deck.test/softkeys.wml");
    Shown shown;
    WMLDocument* deck = WMLDocument::from(page.document());
    if (!deck)
        return shown;
    // Encoders write variable references in their own forms (kannel's as "$(name:noesc)"): the
    // tree is compared as shown, with its variables substituted.
    String tree = String::fromUTF8(EngineTest::dumpTree(deck).c_str());
    shown.tree = substituteVariables(&context, tree, WMLBrowserContext::NoEscape).utf8().toStdString();
    shown.card = deck->currentCardName().utf8().toStdString();
    shown.title = deck->title().utf8().toStdString();
    shown.softkeys = deck->softkeyCount();
    return shown;
}

const char* const deckPath = "/fixture?name=wml/softkeys.wml&type=text/vnd.wap.wml";

// The deck's bytes from the loopback server over HTTP and, compiled by kannel, over WSP; empty
// gateway bytes with the reason when the gateway is not there.
struct Fetched {
    std::string text;
    std::string compiled;
    std::string compiledHeader;
    std::string skipped;
};

void fetchDeck(Fetched& fetched)
{
    Env env;
    ASSERT_TRUE(env.ready());
    rmtest::Received& text = env.fetch(Env::url(deckPath));
    ASSERT_EQ(200, text.status) << "error " << text.errorCode;
    fetched.text = text.body;

    if (!wsptest::KannelGateway::installed()) {
        fetched.skipped = "kannel (bearerbox and wapbox) is not installed: the gateway half is skipped";
        return;
    }
    wsptest::KannelGateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    auto wspGateway = std::make_unique<krtsim::SimWspGateway>("127.0.0.1", gateway.udpPort());
    ASSERT_TRUE(wspGateway->ready());
    krtsim::SimWspStack& stack = *krtsim::SimWspStack::current();
    stack.setGateway(std::move(wspGateway));
    KrtWspCallbacks callbacks = wsptest::recordingCallbacks();
    int32_t session = -1;
    ASSERT_EQ(KRT_WSP_OK, stack.connect("127.0.0.1", gateway.udpPort(), stack.defaultCapability(), 0, &callbacks, nullptr, &session));
    // A handset that takes only compiled decks: the gateway encodes the text deck itself.
    const char* accept = "Accept: application/vnd.wap.wmlc\r\nUser-Agent: QVB-handset\r\n";
    uint16_t transaction = 0;
    std::string url = Env::url(deckPath);
    ASSERT_EQ(KRT_WSP_OK, stack.methodInvoke(session, &transaction, 0x40, url.c_str(), accept, nullptr, 0));
    ASSERT_TRUE(env.runUntil([] { return wsptest::stackResult().done; }));
    stack.disconnect(session);
    stack.setGateway(nullptr);
    ASSERT_EQ(0x20, wsptest::stackResult().status);
    fetched.compiled = wsptest::stackResult().body;
    fetched.compiledHeader = wsptest::stackResult().header;
}

TEST(WMLGatewayTest, TextDeckFromTheLoopbackServerAndKannelWBXMLShowTheSame)
{
    Fetched fetched;
    fetchDeck(fetched);
    if (HasFatalFailure())
        return;
    Shown fromText = show(fetched.text, "text/vnd.wap.wml");
    EXPECT_EQ("c1", fromText.card);
    EXPECT_EQ("First Ann", fromText.title);
    EXPECT_EQ(3, fromText.softkeys);
    EXPECT_NE(std::string::npos, fromText.tree.find("card id=\"c3\"")) << fromText.tree;
    if (!fetched.skipped.empty())
        GTEST_SKIP() << fetched.skipped;

    ASSERT_EQ(0u, fetched.compiledHeader.find("Content-Type: application/vnd.wap.wmlc")) << fetched.compiledHeader;
    ASSERT_EQ(std::string::npos, fetched.compiled.find("<card")) << "not the source text";
    Shown fromGateway = show(fetched.compiled, "application/vnd.wap.wmlc");
    EXPECT_EQ(fromText.tree, fromGateway.tree);
    EXPECT_EQ(fromText.card, fromGateway.card);
    EXPECT_EQ(fromText.title, fromGateway.title);
    EXPECT_EQ(fromText.softkeys, fromGateway.softkeys);
}

} // namespace
