/*
 * Drives one browser control through page loads and checks what its listener hears and which
 * document the main frame ends up with. SetUp registers two pages and makes one recording listener
 * answer policy questions and take notifications, so both land in a single ordered list of lines.
 * A test starts a load, turns the loop until an expected line appears, then compares lines or
 * addresses. An answer of Defer parks the sender in the listener's deferred list, which lets a
 * test act while a load is waiting and give the answer afterwards.
 */
#include "tests/control/support/ControlFixture.h"

#include "control/WebControlModule.h"
#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "control/WebFrame.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace WebControl;

namespace controltest {

class ControlLoadTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        page("http://test/a.html", "<html><head><title>Page A</title></head><body><a href='b.html'>b</a></body></html>");
        page("http://test/b.html", "<html><head><title>Page B</title></head><body>b</body></html>");
        control = create();
        ASSERT_NE(control, nullptr);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
    }

    // Reads the address from the document the main frame holds rather than from the control, so a
    // load that was asked for but never took over the frame does not show here. Without a document
    // the result is empty.
    std::string documentURL() const
    {
        WebCore::Document* document = impl(control)->mainFrame()->document();
        return document ? document->url().string().utf8String() : std::string();
    }

    IControl* control { nullptr };
    qvbtest::RecordingListener host;
};

TEST_F(ControlLoadTest, APageLoadAsksPolicyReportsProgressTitleAndTheEnd)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/a.html"));
    std::vector<std::string> expectedOrder = { "decideNavigationPolicy http://test/a.html 5", "notify 1 0", "decideMimePolicy text/html 1",
        "reportString Page A", "notify 4 0" };
    // Other lines may lie between the expected ones; only the positions must rise. Starting at -1
    // lets the first expected line stand at index 0.
    int previous = -1;
    for (const std::string& line : expectedOrder) {
        int at = host.indexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    // Progress climbs to complete before the end is told.
    std::vector<int> progress;
    // The prefix with its trailing space is nine characters long, so substr(9) leaves the number:
    // "notify 2 100" gives 100.
    for (const std::string& line : host.linesOf("notify 2 "))
        progress.push_back(std::stoi(line.substr(9)));
    // Must stop the test here, since back() on an empty vector is undefined. The sort check below
    // lets a percentage repeat but not fall.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_GT(host.indexOf("notify 4 0"), host.indexOf("notify 2 100"));
    EXPECT_TRUE(impl(control)->isLoadComplete());
    EXPECT_STREQ(control->getRequestedUrl(), "http://test/a.html");
    EXPECT_STREQ(control->getURL(), "http://test/a.html");
    EXPECT_NE(host.lastHeaders.find("\r\n"), std::string::npos);
}

TEST_F(ControlLoadTest, BackForwardReloadAndStop)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/a.html"));
    ASSERT_TRUE(loadAndWait(control, host, "http://test/b.html"));
    EXPECT_EQ(documentURL(), "http://test/b.html");

    // The two loads above have already left "notify 4" lines, so each wait compares with a count
    // taken just before its step. Waiting for the mere presence of such a line would end at once.
    size_t finished = host.linesOf("notify 4").size();
    ASSERT_EQ(impl(control)->goBack(), 1);
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 4").size() > finished; }));
    EXPECT_EQ(documentURL(), "http://test/a.html");
    finished = host.linesOf("notify 4").size();
    ASSERT_EQ(impl(control)->goForward(), 1);
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 4").size() > finished; }));
    EXPECT_EQ(documentURL(), "http://test/b.html");

    // The address stays the same across a reload, so a grown request count is what shows that the
    // page was fetched again.
    size_t requests = m_network->requested.size();
    finished = host.linesOf("notify 4").size();
    ASSERT_EQ(control->reload(), 1);
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 4").size() > finished; }));
    EXPECT_GT(m_network->requested.size(), requests);
    EXPECT_FALSE(impl(control)->isReloadInProgress());

    // Stop: a load that waits for the host's MIME answer is abandoned.
    host.mimeAnswer = qvbtest::RecordingListener::Defer;
    finished = host.linesOf("notify 4").size();
    control->loadURL("http://test/a.html");
    // Once the MIME question is open the response has arrived, but b.html is still the document in
    // the frame.
    ASSERT_TRUE(runUntil([&] { return !host.deferred.empty(); }));
    EXPECT_FALSE(impl(control)->isLoadComplete());
    EXPECT_EQ(control->abort(), 1);
    EXPECT_TRUE(impl(control)->mainWebFrame()->loaderClient()->isLoadStopped());
    // The answer comes after the abort and must not bring the load back to life.
    host.deferred.front()->use();
    host.deferred.clear();
    // There is no event to wait for, so the loop just gets turns in which a wrongly continued load
    // could replace b.html.
    runUntil({}, 100);
    EXPECT_EQ(documentURL(), "http://test/b.html");
}

TEST_F(ControlLoadTest, WithoutAPolicyListenerEveryDecisionIsUseAndRecorded)
{
    control->setPolicyListener(nullptr);
    ASSERT_TRUE(loadAndWait(control, host, "http://test/a.html"));
    // The prefix covers navigation and MIME questions alike, so neither kind may have reached the
    // former listener.
    EXPECT_TRUE(host.linesOf("decide").empty());
    EXPECT_EQ(impl(control)->mainWebFrame()->loaderClient()->lastDecision(), WebFrameLoaderClient::DecisionUse);
    EXPECT_EQ(documentURL(), "http://test/a.html");
}

TEST_F(ControlLoadTest, PlainTextWithControlBytesIsRefusedButTabAndLineBreaksAreText)
{
    // Vertical tab and form feed count as text too, as the first case shows. The nul case passes
    // its length of 8 (3 + 1 + 4), because without it the string would end at the nul and hold
    // just the harmless "nul".
    struct Case {
        std::string body;
        bool refused;
    } cases[] = {
        { std::string("col\tcol\r\nline\x0b\x0cpage"), false },
        { std::string("bell\x07"), true },
        { std::string("nul\0byte", 8), true },
        { std::string("escape\x1b[0m"), true },
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string url = "http://test/text" + std::to_string(index++) + ".txt";
        page(url, c.body, "text/plain");
        // Lines of the case before would satisfy the wait below before this load has done
        // anything.
        host.lines.clear();
        control->loadURL(url.c_str());
        // Either outcome ends the wait. The extra turns after it give a late error report time to
        // arrive before the check.
        runUntil([&] { return host.saw("notify 4 0") || host.saw("reportError 42 " + url); });
        runUntil({}, 50);
        EXPECT_EQ(host.saw("reportError 42 " + url), c.refused) << url;
        WebCore::Document* document = impl(control)->mainFrame()->document();
        std::string shown = document && document->documentElement() ? document->documentElement()->textContent().utf8String() : std::string();
        // Three characters are enough and stay clear of the control bytes. They differ from case
        // to case (col, bel, nul, esc), so text left from an earlier page is not taken for this
        // one.
        EXPECT_EQ(shown.find(c.body.substr(0, 3)) != std::string::npos, !c.refused) << url << " shows '" << shown << "'";
    }
}

TEST_F(ControlLoadTest, AnAnswerAfterTheControlIsGoneOnlyFreesTheSender)
{
    host.navigationAnswer = qvbtest::RecordingListener::Defer;
    control->loadURL("http://test/a.html");
    // The question is already open when loadURL returns, as no turn of the loop lies between.
    ASSERT_EQ(host.deferred.size(), 1u);
    size_t heard = host.lines.size();
    destroy(control);
    EXPECT_EQ(host.lines.size(), heard) << "a control in teardown calls no listener";
    // The host may hold a sender longer than the control lives, so the late answer must work
    // without the control. The pointer is dropped right after it and not used again.
    host.deferred.front()->use();
    host.deferred.clear();
    EXPECT_EQ(WebkitControlCount(), 0);
}

TEST_F(ControlLoadTest, ACancelledQuestionIsNotContinued)
{
    host.navigationAnswer = qvbtest::RecordingListener::Defer;
    control->loadURL("http://test/a.html");
    ASSERT_EQ(host.deferred.size(), 1u);
    // Kept aside as a bare pointer so that the old question can still be answered after the second
    // load has finished.
    IDecisionSender* stale = host.deferred.front();
    host.deferred.clear();
    // A new load replaces the open question.
    host.navigationAnswer = qvbtest::RecordingListener::Use;
    ASSERT_TRUE(loadAndWait(control, host, "http://test/b.html"));
    // If this answer continued the first load, a.html would take the place of b.html during the
    // turns that follow.
    stale->use();
    runUntil({}, 100);
    EXPECT_EQ(documentURL(), "http://test/b.html");
}

TEST_F(ControlLoadTest, ErrorsOfTheMainFrameReachTheHostButCancellationsDoNot)
{
    control->loadURL("http://test/missing.html");
    ASSERT_TRUE(runUntil([&] { return !host.linesOf("reportError").empty(); }));
    // Comparing the whole list also fails when the same error is reported twice.
    EXPECT_EQ(host.linesOf("reportError"), (std::vector<std::string> { "reportError 404 http://test/missing.html" }));

    host.lines.clear();
    host.mimeAnswer = qvbtest::RecordingListener::Ignore;
    control->loadURL("http://test/a.html");
    runUntil({}, 200);
    EXPECT_TRUE(host.linesOf("reportError").empty()) << "an ignored response is no error";
}

TEST_F(ControlLoadTest, ASettingChangeStopsALoadInProgressExceptInWidgets)
{
    IControl* widget = create("Widget");
    ASSERT_NE(widget, nullptr);
    qvbtest::RecordingListener widgetHost;
    widget->setControlListener(&widgetHost);
    widget->setPolicyListener(&widgetHost);
    host.mimeAnswer = qvbtest::RecordingListener::Defer;
    widgetHost.mimeAnswer = qvbtest::RecordingListener::Defer;
    control->loadURL("http://test/a.html");
    widget->loadURL("http://test/b.html");
    // Both loads must be held at their MIME question, so that neither is finished when the setting
    // changes.
    ASSERT_TRUE(runUntil([&] { return !host.deferred.empty() && !widgetHost.deferred.empty(); }));

    ISetting* setting = nullptr;
    ASSERT_EQ(control->getSetting(&setting), 1);
    int32_t size = 18;
    setting->setValue(SETTING_DEFAULT_FONT_SIZE, &size);
    EXPECT_TRUE(impl(control)->mainWebFrame()->loaderClient()->isLoadStopped());
    EXPECT_FALSE(impl(widget)->mainWebFrame()->loaderClient()->isLoadStopped());
    // Both questions get the same answer, so the different outcomes come from the stop alone: the
    // widget's load reaches its end and the browser's page never appears.
    widgetHost.deferred.front()->use();
    host.deferred.front()->use();
    EXPECT_TRUE(runUntil([&] { return widgetHost.saw("notify 4 0"); }));
    EXPECT_NE(documentURL(), "http://test/a.html");

    // A widget's abort stops even without a page load and shortens the connection linger.
    widgetHost.lines.clear();
    // The notification is checked without turning the loop, so it has to come from inside abort.
    EXPECT_EQ(widget->abort(), 1);
    EXPECT_TRUE(widgetHost.saw("notify 8 0"));
    EXPECT_TRUE(impl(widget)->mainWebFrame()->loaderClient()->isLoadStopped());
}

TEST_F(ControlLoadTest, TheRenderTreeDumpIsCopiedWholeOrNotAtAll)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/a.html"));
    char small[8];
    std::memset(small, 'x', sizeof(small));
    size_t length = 0;
    // The needed length is given even though the call fails, and a caller can size its buffer from
    // it. The fill of 'x' reveals a partial copy.
    EXPECT_EQ(control->renderTreeAsText(small, sizeof(small), &length), WEBCONTROL_NO_MEMORY);
    EXPECT_EQ(std::string(small, sizeof(small)), std::string(sizeof(small), 'x')) << "nothing is written";
    ASSERT_GT(length, sizeof(small));
    // The length leaves out the terminator: for a dump of 200 characters, a size of 200 is refused
    // and 201 is enough.
    std::vector<char> buffer(length + 1, 'x');
    EXPECT_EQ(control->renderTreeAsText(buffer.data(), length, nullptr), WEBCONTROL_NO_MEMORY) << "no room for the terminator";
    ASSERT_EQ(control->renderTreeAsText(buffer.data(), buffer.size(), nullptr), WEBCONTROL_OK);
    EXPECT_EQ(std::strlen(buffer.data()), length);
    EXPECT_NE(std::string(buffer.data()).find("\"b\"\n"), std::string::npos) << buffer.data();
}

TEST_F(ControlLoadTest, TheAllocatorInstanceGivesItsPeakAndCurrentBytes)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/a.html"));
    size_t peak = 0;
    size_t current = 0;
    ASSERT_EQ(control->memoryStatistics(&peak, &current), WEBCONTROL_OK);
    // The loaded page is still held by the control, so its current use cannot be zero.
    EXPECT_GT(current, 0u);
    EXPECT_GE(peak, current);
}

} // namespace controltest
