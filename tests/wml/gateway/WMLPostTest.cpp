// A deck's go tasks posting to the loopback server from a browser control: over HTTP, and
// over WSP through Debian's kannel gateway. The server's log shows what arrived.
#include "control/WebBackingStore.h"
#include "control/WebControlModule.h"
#include "control/WebFrame.h"
#include "engine/history/HistoryItem.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"
#include "sim/SimWspGateway.h"
#include "sim/SimWspStack.h"
#include "tests/control/support/ControlFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/wsp/KannelGateway.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"
#include "wap/wml/WMLScriptInterface.h"

using namespace WebControl;
using namespace WebCore;

namespace {

// Two account numbers, so that the HTTP and the WSP profile are registered apart; SetUp picks one
// by the test's parameter.
const int32_t kHttpAccount = 1;
const int32_t kWspAccount = 8;

enum Bearer { Http,
    Gateway };

// The same server serves the whole run, so its log still holds the requests of earlier tests until
// clearLog().
qvbtest::LoopbackServer& server() { return *qvbtest::sharedLoopbackServer(); }

class WMLPostTest : public controltest::ControlTest, public ::testing::WithParamInterface<Bearer> {
protected:
    // One kannel for the suite, since starting two processes per test would be slow. Null when it
    // is not installed or does not start; no reason string is passed, so the two cases look alike
    // here.
    static void SetUpTestSuite() { s_gateway = wsptest::KannelGateway::startForSuite(); }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }

    void SetUp() override
    {
        ControlTest::SetUp();
        // Only the Gateway runs are skipped, the Http runs need no kannel. The skip returns from
        // SetUp, yet gtest still calls TearDown, which then finds control null.
        if (GetParam() == Gateway && !s_gateway)
            GTEST_SKIP() << "the kannel gateway is not installed or does not start";
        WebFrame::setBridgeFactory(nullptr);
        ASSERT_TRUE(server().running());
        auto* services = krtsim::NetworkServices::of(platform());
        ASSERT_TRUE(services);
        if (GetParam() == Gateway) {
            // The test's stack is pointed at the kannel process. ready() is asked before the move,
            // because afterwards the pointer here is empty.
            auto gateway = std::make_unique<krtsim::SimWspGateway>("127.0.0.1", s_gateway->udpPort());
            ASSERT_TRUE(gateway->ready());
            krtsim::SimWspStack::current()->setGateway(std::move(gateway));
            profile = krtsim::SimConnections::wspProfile("127.0.0.1", s_gateway->udpPort(), 0);
            account = kWspAccount;
        } else {
            profile = krtsim::SimConnections::httpProfile(0);
        }
        // The account is registered under its number before the control is told to use that
        // number.
        services->connections->setAccount(account, profile);
        control = create();
        ASSERT_NE(control, nullptr);
        group = CreateRmLoadGroup("Browser");
        control->setLoadGroup(group);
        control->setNetworkInfo(account);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
    }

    void TearDown() override
    {
        // A skipped or failed SetUp leaves control null. Otherwise the control goes before the
        // load group it was given, and the gateway leaves the stack before the base class tears
        // down.
        if (control)
            destroy(control);
        control = nullptr;
        DestroyRmLoadGroup(group);
        if (krtsim::SimWspStack::current())
            krtsim::SimWspStack::current()->setGateway(nullptr);
        ControlTest::TearDown();
    }

    // Kept as a member because the home page test fills in its homepage field and registers the
    // account again.
    KrtConnectionProfile profile {};
    int32_t account { kHttpAccount };

    // Looked up at each use, since a load replaces the document. Null while the frame shows
    // something other than a deck, which the wait after the first post relies on.
    WMLDocument* deck() const { return WMLDocument::from(impl(control)->mainFrame()->document()); }

    // Loads a fixture deck from the server and waits for card; its URL.
    std::string open(const char* fixture, const char* card)
    {
        // A failed wait is recorded with EXPECT, so the URL is returned and the test goes on even
        // when the card did not come up; callers that use deck() afterwards depend on the load.
        std::string url = server().url(std::string("/fixture?name=wml/") + fixture + "&type=text/vnd.wap.wml");
        control->loadURL(url.c_str());
        EXPECT_TRUE(runUntil([&] { return deck() && deck()->currentCardName() == card; }, 20000)) << fixture;
        return url;
    }

    // Runs a softkey's task.
    void press(const char* id)
    {
        // Does nothing when there is no deck or no element with this id, and does not wait: the
        // caller checks or waits for the effect.
        bool handled = false;
        if (Element* element = deck() ? deck()->getElementById(id) : nullptr)
            element->handleWMLEvent(WMLSoftkeyEvent, true, &handled);
    }

    // Runs a softkey's task and waits for its request at the server; null when none came.
    const qvbtest::LoggedRequest* post(const char* task, const std::string& target)
    {
        // Finds the request by its exact target, query included. The result points into m_log,
        // which the next call overwrites, so read it before posting again.
        WMLDocument* document = deck();
        if (!document || !document->getElementById(task))
            return nullptr;
        bool handled = false;
        document->getElementById(task)->handleWMLEvent(WMLSoftkeyEvent, true, &handled);
        bool arrived = runUntil([&] {
            // Each poll replaces the whole copy of the log; the copy in which the target was found
            // is the one searched again below.
            m_log = server().requests();
            for (const auto& request : m_log) {
                if (request.target == target)
                    return true;
            }
            return false;
        },
            20000);
        if (!arrived)
            return nullptr;
        for (const auto& request : m_log) {
            if (request.target == target)
                return &request;
        }
        return nullptr;
    }

    IControl* control { nullptr };
    int32_t group { -1 };
    qvbtest::RecordingListener host;
    // Owns the requests that post() returns pointers to.
    std::vector<qvbtest::LoggedRequest> m_log;
    static wsptest::KannelGateway* s_gateway;
};

wsptest::KannelGateway* WMLPostTest::s_gateway = nullptr;

TEST_P(WMLPostTest, GoPostsItsFieldsInBothEncodings)
{
    std::string deckURL = server().url("/fixture?name=wml/post.wml&type=text/vnd.wap.wml");
    control->loadURL(deckURL.c_str());
    ASSERT_TRUE(runUntil([&] { return deck() && deck()->currentCardName() == "send"; }, 20000));
    WMLBrowserContext* context = deck()->browserContext();
    ASSERT_TRUE(context);
    // The value has a letter outside ASCII, spaces and an ampersand, so the two encodings must
    // treat it differently.
    context->addVariable("who", String::fromUTF8("Zoë & co"));
    // The targets are the same in the Http and the Gateway run. An entry left over from the other
    // run would match at once and show the wrong Via header.
    server().clearLog();

    const qvbtest::LoggedRequest* urlencoded = post("urlencoded", "/echo?form=1");
    ASSERT_TRUE(urlencoded) << "no POST arrived";
    EXPECT_EQ("POST", urlencoded->method);
    // In UTF-8 the ë is C3 AB, so it becomes %C3%AB; a space becomes +, the & becomes %26 and the
    // line break %0D%0A.
    EXPECT_EQ("who=Zo%C3%AB+%26+co&note=two+words%0D%0Aand+a+line", urlencoded->body);
    // Compared as a prefix, so a charset parameter may follow the type.
    EXPECT_EQ(0u, urlencoded->header("Content-Type").find("application/x-www-form-urlencoded")) << urlencoded->headers;
    // sendreferer: the referring deck, not the word "true".
    EXPECT_EQ(deckURL, urlencoded->header("Referer")) << urlencoded->headers;
    // Through the gateway, which says so.
    EXPECT_EQ(GetParam() == Gateway, urlencoded->header("Via").find("Kannel") != std::string::npos) << urlencoded->headers;

    // Waits until the answer page has replaced the deck. Without this the next wait would be
    // satisfied by the old deck, which is still on card "send".
    ASSERT_TRUE(runUntil([&] { return !deck(); }, 20000));
    control->loadURL(deckURL.c_str());
    ASSERT_TRUE(runUntil([&] { return deck() && deck()->currentCardName() == "send"; }, 20000));
    // "who" is not set again: its value has to outlive the answer page and the second load of the
    // deck.
    const qvbtest::LoggedRequest* multipart = post("multipart", "/echo?form=2");
    ASSERT_TRUE(multipart) << "no POST arrived";
    EXPECT_EQ("POST", multipart->method);
    std::string type = multipart->header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // An ASSERT, because the boundary is cut out of the header right behind this prefix. The
    // expected body is then built with the boundary the request named itself.
    ASSERT_EQ(0u, type.find(prefix)) << multipart->headers;
    std::string boundary = type.substr(prefix.size());
    // Here the values stand as they are: "Zoë & co" and "x=1&y" are not escaped, and the last
    // boundary ends in two more dashes.
    std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"who\"\r\n\r\nZoë & co\r\n" + "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nx=1&y\r\n" + "--" + boundary + "--\r\n";
    EXPECT_EQ(expected, multipart->body);
    EXPECT_EQ("", multipart->header("Referer"));
}

TEST_P(WMLPostTest, ScriptDialogsReachTheHostListener)
{
    open("hostdialog.wml", "main");
    press("hello");
    // The unit comes from the server (through the gateway, compiled there) before the call runs.
    ASSERT_TRUE(runUntil([&] { return host.saw("wmlsAlert Hello host"); }, 20000));
    // The alert alone shows only that the host was called; the variable shows that the script went
    // on after it.
    ASSERT_TRUE(runUntil([&] { return deck() && deck()->browserContext()->variable("alerted") == "yes"; }, 5000));
}

TEST_P(WMLPostTest, TheHostAnswersScriptDialogsAtOnceOrLater)
{
    open("hostdialog.wml", "main");
    // The recorded lines are cleared first, or a dialog seen in an earlier round would satisfy the
    // checks of this one.
    auto ask = [&] {
        host.lines.clear();
        press("ask");
    };
    auto variable = [&](const char* name) { return deck()->browserContext()->variable(name).utf8String(); };

    // Answered from the listener: the control's user value and user string are the answers.
    host.answers["wmlsConfirm"] = WMLS_DIALOG_ANSWERED;
    host.answers["wmlsPrompt"] = WMLS_DIALOG_ANSWERED;
    // The user value 0 answers the confirm with "false", and the user string answers the prompt.
    control->setUserValue(0);
    control->setUserString("Ada");
    ask();
    ASSERT_TRUE(runUntil([&] { return host.saw("wmlsAlert Hi Ada"); }, 20000));
    EXPECT_EQ("false", variable("sure"));
    EXPECT_EQ("Ada", variable("person"));
    EXPECT_TRUE(deck()->scriptInterface()->isIdle());

    // Shown only: the call waits at each dialog for the answer handed to the script.
    host.answers["wmlsConfirm"] = WMLS_DIALOG_SHOWN;
    host.answers["wmlsPrompt"] = WMLS_DIALOG_SHOWN;
    ask();
    // Checked without a wait, so the script must reach the confirm inside press(). The prompt must
    // not show yet, as the script is held at the confirm; each answerDialog() runs it on to the
    // next dialog before it returns.
    ASSERT_TRUE(host.saw("wmlsConfirm"));
    EXPECT_FALSE(host.saw("wmlsPrompt"));
    deck()->scriptInterface()->answerDialog("true");
    EXPECT_TRUE(host.saw("wmlsPrompt"));
    deck()->scriptInterface()->answerDialog("Bo");
    EXPECT_TRUE(host.saw("wmlsAlert Hi Bo"));
    EXPECT_EQ("true", variable("sure"));
    EXPECT_EQ("Bo", variable("person"));

    // Refused: the call ends there.
    host.answers["wmlsConfirm"] = WMLS_DIALOG_REFUSED;
    ask();
    EXPECT_TRUE(host.saw("wmlsConfirm"));
    EXPECT_FALSE(host.saw("wmlsPrompt"));
    // Still the answer of the round before, so the refused call did not reach the assignment.
    EXPECT_EQ("Bo", variable("person"));
}

TEST_P(WMLPostTest, ACardSwitchShowsTheNewCardFromTheTop)
{
    std::string deckURL = open("longcard.wml", "one");
    // The deck's history item names the card entered.
    HistoryItem* item = impl(control)->mainFrame()->loader()->currentHistoryItem();
    ASSERT_TRUE(item);
    // The URL loaded has no fragment; entering card "one" adds it to the history item and to the
    // document alike.
    EXPECT_EQ(deckURL + "#one", item->urlString().utf8String());
    EXPECT_EQ(deckURL + "#one", deck()->url().string().utf8String());

    WebBackingStore* store = impl(control)->backingStore();
    ASSERT_TRUE(store);
    store->scrollBy(0, 120);
    // Guards the last check: if the view had not moved, y would be 0 with or without the card
    // switch.
    ASSERT_GT(store->viewRect().y(), 0) << "the card is too short to scroll";
    press("next");
    EXPECT_EQ("two", deck()->currentCardName());
    EXPECT_EQ(0, store->viewRect().y());
}

TEST_P(WMLPostTest, AGoToHomeLoadsTheConnectionsHomePage)
{
    open("home.wml", "main");
    press("home");
    // The profile has no home page yet, so the task gives a message and the deck stays on its
    // card.
    EXPECT_TRUE(host.saw("showMessage No Homepage URL"));
    EXPECT_EQ("main", deck()->currentCardName());

    std::string homeURL = server().url("/fixture?name=wml/longcard.wml&type=text/vnd.wap.wml");
    // snprintf keeps the URL within the fixed field and terminates it. The changed profile is then
    // registered under the same account number, and the control is not told again: the second
    // press has to pick up the new page.
    snprintf(profile.homepage, sizeof profile.homepage, "%s", homeURL.c_str());
    krtsim::NetworkServices::of(platform())->connections->setAccount(account, profile);
    press("home");
    ASSERT_TRUE(runUntil([&] { return deck() && deck()->currentCardName() == "one"; }, 20000));
    EXPECT_EQ(homeURL + "#one", deck()->url().string().utf8String());
}

// Names the instances after the bearer instead of an index, so a failure reads Http or
// KannelGateway.
INSTANTIATE_TEST_SUITE_P(Bearers, WMLPostTest, ::testing::Values(Http, Gateway), [](const ::testing::TestParamInfo<Bearer>& info) { return info.param == Http ? std::string("Http") : std::string("KannelGateway"); });

} // namespace
