// The steps a control's page load takes once it completed: the tracker's completing mark,
// repaints held during the load, and the search for numbers in the page's frames.
#include "tests/control/support/ControlFixture.h"

#include "engine/loader/ProgressTracker.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/SmartLinkMap.h"

using namespace WebControl;

namespace controltest {

// Notes, when the load finish is heard, whether the control's tracker was completing.
class CompletionListener : public qvbtest::RecordingListener {
public:
    void notify(int32_t code, int32_t value, intptr_t extra) override
    {
        if (code == NOTIFY_LOAD_FINISHED && control)
            completingSeen = control->page()->progress()->isCompleting();
        qvbtest::RecordingListener::notify(code, value, extra);
    }

    WebControl::WebControl* control { nullptr };
    bool completingSeen { false };
};

class LoadCompletionTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        page("http://test/numbers.html", "<html><body><p>Call 555-0134.</p><iframe src='inner.html'></iframe></body></html>");
        page("http://test/inner.html", "<html><body>Desk 020 7946 0999</body></html>");
    }

    IControl* make(const char* kind, CompletionListener& host)
    {
        IControl* control = create(kind);
        if (!control)
            return nullptr;
        host.control = impl(control);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
        return control;
    }

    // Runs the tracker's last step again, as a load of the main frame that ends.
    static void completeLoad(WebCore::Frame* frame)
    {
        frame->page()->progress()->progressStarted(frame);
        frame->page()->progress()->progressCompleted(frame);
    }
};

TEST_F(LoadCompletionTest, CompletingMarkAndHeldRepaintsByControlKind)
{
    struct Case {
        const char* kind;
        bool completing;
        bool repaintsReleased;
    };
    for (const Case& c : { Case { "Browser", false, true }, Case { "Messenger", true, true }, Case { "Widget", false, false } }) {
        SCOPED_TRACE(c.kind);
        CompletionListener host;
        IControl* control = make(c.kind, host);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(loadAndWait(control, host, "http://test/numbers.html"));
        WebCore::Frame* frame = impl(control)->mainFrame();
        EXPECT_EQ(host.completingSeen, c.completing);
        EXPECT_FALSE(frame->page()->progress()->isCompleting());

        // A repaint held back while the view defers goes out when the load completes.
        WebCore::FrameView* view = frame->view();
        ASSERT_NE(view, nullptr);
        view->beginDeferredRepaints();
        view->repaintAll();
        unsigned before = view->repaintCount();
        ASSERT_TRUE(view->hasPendingRepaint());
        completeLoad(frame);
        EXPECT_EQ(view->hasPendingRepaint(), !c.repaintsReleased);
        EXPECT_EQ(view->isDeferringRepaints(), !c.repaintsReleased);
        EXPECT_EQ(view->repaintCount() > before, c.repaintsReleased);
    }
}

TEST_F(LoadCompletionTest, NumbersAreLookedForInEveryFrameAndARunningSearchGoesOn)
{
    CompletionListener host;
    IControl* control = make("Browser", host);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(loadAndWait(control, host, "http://test/numbers.html"));
    WebCore::Frame* frame = impl(control)->mainFrame();
    WebCore::Frame* inner = frame->tree()->firstChild();
    ASSERT_NE(inner, nullptr);
    WebCore::SmartLinkMap* outerMap = frame->smartLinkMap();
    WebCore::SmartLinkMap* innerMap = inner->smartLinkMap();
    ASSERT_TRUE(runUntil([&] { return outerMap->state() == WebCore::SmartLinkMap::Finished && innerMap->state() == WebCore::SmartLinkMap::Finished; }));
    EXPECT_FALSE(outerMap->isRunning());
    ASSERT_EQ(outerMap->itemCount(), 1u);
    ASSERT_EQ(innerMap->itemCount(), 1u);

    // While the main frame's numbers are measured again, another completed load leaves every
    // frame's search as it is.
    outerMap->scheduleRemeasure();
    ASSERT_TRUE(outerMap->isRunning());
    completeLoad(frame);
    EXPECT_EQ(outerMap->state(), WebCore::SmartLinkMap::Finished);
    EXPECT_EQ(outerMap->itemCount(), 1u);
    EXPECT_EQ(innerMap->state(), WebCore::SmartLinkMap::Finished);
    EXPECT_EQ(innerMap->itemCount(), 1u);
    ASSERT_TRUE(runUntil([&] { return !outerMap->isRunning(); }));

    // Otherwise the frames are searched again, except one whose work is still queued.
    innerMap->scheduleRemeasure();
    completeLoad(frame);
    EXPECT_EQ(outerMap->state(), WebCore::SmartLinkMap::Detecting);
    EXPECT_EQ(outerMap->itemCount(), 0u);
    EXPECT_TRUE(outerMap->isRunning());
    EXPECT_EQ(innerMap->state(), WebCore::SmartLinkMap::Finished);
    EXPECT_EQ(innerMap->itemCount(), 1u);
    ASSERT_TRUE(runUntil([&] { return outerMap->state() == WebCore::SmartLinkMap::Finished && !innerMap->isRunning(); }));
    EXPECT_EQ(outerMap->itemCount(), 1u);
}

} // namespace controltest
