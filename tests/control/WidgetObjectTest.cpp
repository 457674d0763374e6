// The widget object tree and the feed subscription of pages: which frames see them, what
// reaches the host, and the property attributes.
#include "tests/control/support/ControlFixture.h"

#include "engine/bindings/ScriptController.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "platform/QVBalString.h"

#include <string>

using namespace WebControl;

namespace controltest {

// Also records the two calls whose texts the shared listener leaves out.
class WidgetHost : public qvbtest::RecordingListener {
public:
    // Kept as a line with the method's name first, so linesOf and prefix searches find it like the
    // shared listener's lines.
    void launchCommunities(const char* text) override { lines.push_back(std::string("launchCommunities ") + text); }
    int32_t subscribeFeed(intptr_t url, intptr_t title) override
    {
        // Both integers carry the addresses of C strings. They are cast back and copied into the
        // line here, during the call.
        lines.push_back(std::string("subscribeFeed ") + reinterpret_cast<const char*>(url) + " " + reinterpret_cast<const char*>(title));
        return 1;
    }
};

class WidgetObjectTest : public ControlTest {
protected:
    // Null stands both for a control that could not be made and for a page whose load finish was
    // not heard in time, so one ASSERT_NE in the test covers both.
    IControl* load(const char* kind, const std::string& url)
    {
        IControl* control = create(kind);
        if (!control)
            return nullptr;
        // The listener must be in place before the load starts, because loadAndWait counts the
        // load notices this host records.
        control->setControlListener(&host);
        return loadAndWait(control, host, url) ? control : nullptr;
    }
    // What a script gives as text in the control's main frame.
    std::string run(IControl* control, const char* script)
    {
        // Starts as null, so a call that hands back no text reads as "(null)" and can be told from
        // a script that gives an empty string.
        const char* text = nullptr;
        control->getFeatures()->evaluateScript(&text, script);
        return text ? text : "(null)";
    }
    // What a script gives in the first child frame.
    std::string runInChild(IControl* control, const char* script)
    {
        // evaluateScript is used for the main frame only, so the child is reached through the
        // frame tree and runs the script in its own script controller.
        WebCore::Frame* child = impl(control)->mainFrame()->tree()->firstChild();
        if (!child)
            return "(no frame)";
        return child->script()->executeScript(WebCore::String(script)).text().utf8String();
    }

    // A member of the test object, so it is destroyed after TearDown has destroyed the controls
    // that hold its address.
    WidgetHost host;
};

TEST_F(WidgetObjectTest, AWidgetPageReachesTheHostThroughTheWidgetTree)
{
    page("http://widget.test/index.html", "<p id='p'>widget</p>");
    IControl* control = load("Widget", "http://widget.test/index.html");
    ASSERT_NE(control, nullptr);
    // Answers are integers, so a text answer travels as the address of its string.
    host.answers["preferenceForKey.value"] = reinterpret_cast<intptr_t>(QVBalStrDup("blue"));
    host.answers["isNetworkAvailable"] = 1;
    // The rows run in order in one page, so what a row changes stays for the later ones. The
    // delete of widget.resizeWindow has to leave the method in place, or the later
    // resizeWindow('120', 80) row could not reach the host. That row also shows text and number
    // arguments arriving alike, as 120 and 80.
    const struct {
        const char* script;
        const char* result;
        const char* hostLine; // what the host heard, or null
    } cases[] = {
        { "typeof widget", "object", nullptr },
        { "widget.window === widget", "true", nullptr },
        { "delete widget.sysInfo; typeof widget.sysInfo", "object", nullptr },
        { "delete widget.resizeWindow; typeof widget.resizeWindow", "function", nullptr },
        { "Object.keys(widget).indexOf('openURL') < 0 && Object.keys(widget).indexOf('setScroll') >= 0", "true", nullptr },
        { "widget.SNS.launchCommunities('x', 'y')", "true", "launchCommunities y" },
        { "widget.preferenceForKey('colour')", "blue", "preferenceForKey colour" },
        { "widget.setPreferenceForKey('colour', 'red')", "true", "setPreferenceForKey colour red" },
        { "widget.resizeWindow('120', 80)", "true", "resizeWindow 120 80" },
        { "widget.sysInfo.network.getIsNetworkAvailable()", "true", "isNetworkAvailable" },
        { "widget.SNS.readSNSKey()", "null", "readSNSKey" },
        { "widget.openURL('http://widget.test/more.html')", "true", "openURL http://widget.test/more.html" },
        { "widget.openURL.length", "0", nullptr },
        { "typeof widget.addEventListener", "function", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Only lines added after this point count, so a line from the load or an earlier row
        // cannot satisfy this one.
        size_t heard = host.lines.size();
        EXPECT_EQ(c.result, run(control, c.script));
        if (c.hostLine) {
            bool found = false;
            // A line matches when it starts with the expected text; other calls may be recorded
            // around it.
            for (size_t i = heard; i < host.lines.size(); ++i)
                found = found || host.lines[i].find(c.hostLine) == 0;
            EXPECT_TRUE(found) << c.hostLine;
        }
    }
    // A listener added through the widget hears the document's events.
    EXPECT_EQ("1", run(control, "var heard = 0; widget.addEventListener('click', function () { heard++; }, 0);"
                                "document.getElementById('p').click(); heard"));
}

TEST_F(WidgetObjectTest, ABrowserPageHasNoWidgetButCanOfferFeeds)
{
    page("http://site.test/page.html", "<title>News</title><p>page</p>");
    IControl* control = load("Browser", "http://site.test/page.html");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ("undefined", run(control, "typeof widget"));
    EXPECT_EQ("function", run(control, "typeof _subscribeRSSToBrovikFeeds"));
    EXPECT_EQ("1", run(control, "_subscribeRSSToBrovikFeeds.length"));

    // Nothing is subscribed unless the user says yes.
    run(control, "_subscribeRSSToBrovikFeeds('http://site.test/rss.xml')");
    // No answer is set for confirmScript yet, and the test expects that to count as a refusal: the
    // question is asked but nothing is subscribed.
    EXPECT_TRUE(host.saw("confirmScript Subscribe to the feed http://site.test/rss.xml?"));
    EXPECT_TRUE(host.linesOf("subscribeFeed").empty());
    host.answers["confirmScript"] = 1;
    run(control, "_subscribeRSSToBrovikFeeds('http://site.test/rss.xml')");
    // The script passed only the address. The title News is that of the page itself.
    EXPECT_TRUE(host.saw("subscribeFeed http://site.test/rss.xml News"));
}

TEST_F(WidgetObjectTest, AThirdPartyFrameInsideAWidgetGetsNoDeviceServices)
{
    page("http://widget.test/own.html", "<iframe src='http://widget.test/inner.html'></iframe>");
    page("http://widget.test/foreign.html", "<iframe src='http://ads.test/inner.html'></iframe>");
    page("http://widget.test/inner.html", "<p>own</p>");
    page("http://ads.test/inner.html", "<p>ad</p>");
    // Both outer pages come from widget.test and differ only in the host of their inner frame, so
    // a different result can only come from where the child was loaded.
    const struct {
        const char* url;
        const char* childSees;
    } cases[] = { { "http://widget.test/own.html", "object" }, { "http://widget.test/foreign.html", "undefined" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each pass makes a new control. The one from the pass before stays in the fixture's list
        // until TearDown destroys it.
        IControl* control = load("Widget", c.url);
        ASSERT_NE(control, nullptr);
        // The child frame is tested before its document, since the condition may run before the
        // frame exists. A script run in the child needs both.
        ASSERT_TRUE(runUntil([&] { return impl(control)->mainFrame()->tree()->firstChild() && impl(control)->mainFrame()->tree()->firstChild()->document(); }));
        EXPECT_EQ("object", run(control, "typeof widget"));
        EXPECT_EQ(c.childSees, runInChild(control, "typeof widget"));
    }
}

TEST_F(WidgetObjectTest, AMethodOfAFrameThatLeftItsPageCallsNothing)
{
    page("http://widget.test/outer.html", "<iframe id='inner' src='http://widget.test/inner.html'></iframe>");
    page("http://widget.test/inner.html", "<p>own</p>");
    IControl* control = load("Widget", "http://widget.test/outer.html");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(runUntil([&] { return impl(control)->mainFrame()->tree()->firstChild() && impl(control)->mainFrame()->tree()->firstChild()->document(); }));
    // The reference keeps the frame object alive once its iframe element is removed, so its page
    // and its scripts can still be asked about.
    WTF::RefPtr<WebCore::Frame> child = impl(control)->mainFrame()->tree()->firstChild();
    // The object is stored in the child's own global while the frame is still attached. The later
    // call goes through this kept object and does not look up widget again.
    EXPECT_EQ("function", runInChild(control, "var keep = widget.SNS; typeof keep.launchFacebook"));
    run(control, "var inner = document.getElementById('inner'); inner.parentNode.removeChild(inner)");
    // The removal has to have detached the frame already, or the call below would test an ordinary
    // attached frame.
    ASSERT_EQ(nullptr, child->page());
    size_t heard = host.lines.size();
    // The calls in the widget page test that reach the host give true, so any other result will do
    // here. The unchanged line count then proves that the host heard nothing.
    EXPECT_NE("true", child->script()->executeScript(WebCore::String("keep.launchFacebook('x')")).text().utf8String());
    EXPECT_EQ(heard, host.lines.size());
}

} // namespace controltest
