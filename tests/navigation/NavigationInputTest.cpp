/*
 * Drives a whole control through its public input interface, with keys, taps, drags, flicks and a
 * pen zoom, and reads the effect from the engine's document, view and navigation object behind it.
 * SetUp registers the pages and creates the control, and each test then calls load() with the mode
 * it needs before sending input. Navigation is asynchronous, so tests wait with runUntil() both
 * for a page that should arrive and, with a short limit, for one that should not.
 */
#include "tests/control/support/ControlFixture.h"

#include "control/WebBackingStore.h"
#include "control/WebControlModule.h"
#include "control/WebNavigation.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "platform/QVBalUtil.h"
#include "platform/QVBalZoomUIKRT.h"
#include "sim/SimGraphics.h"
#include "sim/SimResources.h"

using namespace WebControl;

namespace controltest {

// The tests rely on this layout: link one covers y 0..30, link two 30..60, and the text field
// starts at 60, so y = 15, 45 and 65 hit them in turn and y = 100 lands on the plain block. The
// large last block leaves room to scroll both ways.
static const char* s_links = "<html><body style='margin:0'>"
                             "<a id='one' href='one.html' style='display:block;height:30px'>One</a>"
                             "<a id='two' href='two.html' style='display:block;height:30px'>Two</a>"
                             "<input id='field' type='text' style='display:block'>"
                             "<div id='plain' style='height:40px'>Plain</div>"
                             "<div style='height:1200px;width:1000px'></div></body></html>";

// Holds one control with its input interface. The host object listens for both control and policy
// callbacks.
class NavigationInputTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        page("http://test/links.html", s_links);
        page("http://test/one.html", "<html><body>one</body></html>");
        page("http://test/two.html", "<html><body>two</body></html>");
        control = create();
        ASSERT_NE(control, nullptr);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
        input = control->getNavigation();
        ASSERT_NE(input, nullptr);
    }

    // Sets the mode and activates navigation before the page is loaded, so the navigation object
    // exists when the document arrives. A failed assertion here leaves this helper but not the
    // calling test.
    void load(int32_t mode)
    {
        ASSERT_EQ(control->setNavigationMode(mode), 1);
        ASSERT_EQ(control->activateNavigation(), 1);
        ASSERT_TRUE(loadAndWait(control, host, "http://test/links.html"));
    }

    WebCore::Document* document() const { return impl(control)->mainFrame()->document(); }
    WebCore::Element* byId(const char* id) const { return document()->getElementById(id); }
    WebCore::FrameView* view() const { return impl(control)->mainFrame()->view(); }
    std::string documentURL() const { return document() ? document()->url().string().utf8String() : std::string(); }
    bool landsOn(const std::string& url)
    {
        // The URL alone is not enough, since the document can have its new address while it is
        // still loading.
        return runUntil([&] { return documentURL() == url && impl(control)->isLoadComplete(); });
    }
    void tap(int32_t x, int32_t y)
    {
        // Press and release at the same point with no drag between them make a tap.
        input->TouchPressed(x, y);
        input->TouchReleased(x, y, 1, 0);
    }

    std::string renderTree()
    {
        std::vector<char> buffer(1 << 16);
        size_t length = 0;
        EXPECT_EQ(control->renderTreeAsText(buffer.data(), buffer.size(), &length), 1);
        // The string is cut to the reported length, since the buffer is larger than the text.
        return std::string(buffer.data(), length);
    }

    IControl* control { nullptr };
    // Obtained from the control, so it has to be fetched again whenever the control is replaced.
    INavigation* input { nullptr };
    qvbtest::RecordingListener host;
};

TEST_F(NavigationInputTest, FourWayKeysMoveTheFocusAndSelectFollowsTheLink)
{
    load(WebCore::NavigationModeFourWay);
    WebCore::CNavigation* nav = impl(control)->page()->navigation();
    ASSERT_NE(nav, nullptr);
    // The first link has the focus as soon as the page is loaded, before any key.
    EXPECT_EQ(nav->focusedNode(), byId("one"));
    input->KeyPressed(WebCore::NavigationKeyDown);
    input->KeyReleased(WebCore::NavigationKeyDown);
    EXPECT_EQ(nav->focusedNode(), byId("two"));
    // The focus shows as hover.
    EXPECT_TRUE(byId("two")->hovered());
    // The press alone follows the link; no release is sent.
    input->KeyPressed(WebCore::NavigationKeySelect);
    EXPECT_TRUE(landsOn("http://test/two.html"));
}

TEST_F(NavigationInputTest, AReloadDropsTheFocusOfTheOldDocument)
{
    load(WebCore::NavigationModeFourWay);
    input->KeyPressed(WebCore::NavigationKeyDown);
    control->reload();
    // The document and the link are tested for null in the condition, because it is evaluated
    // while the old page is being replaced.
    ASSERT_TRUE(runUntil([&] { return impl(control)->isLoadComplete() && document() && byId("one"); }));
    WebCore::CNavigation* nav = impl(control)->page()->navigation();
    // The key before the reload had moved the focus to link two. Starting at link one again shows
    // that nothing was carried over from the old document.
    EXPECT_EQ(nav->focusedNode(), byId("one"));
    input->KeyPressed(WebCore::NavigationKeyDown);
    EXPECT_EQ(nav->focusedNode(), byId("two"));
}

TEST_F(NavigationInputTest, AFirstTapFocusesALinkAndASecondTapFollowsIt)
{
    load(WebCore::NavigationModeScroll);
    tap(10, 45);
    EXPECT_TRUE(byId("two")->hovered());
    // Waits for a navigation that must not happen, so running into the limit of 200 is the
    // expected outcome.
    EXPECT_FALSE(runUntil([&] { return documentURL() != "http://test/links.html"; }, 200));
    tap(10, 45);
    EXPECT_TRUE(landsOn("http://test/two.html"));
}

TEST_F(NavigationInputTest, ATapOnATextFieldPressesAndFocusesIt)
{
    load(WebCore::NavigationModeScroll);
    WebCore::Element* field = byId("field");
    ASSERT_NE(field, nullptr);
    // The field becomes active and takes the focus on the press; the release ends only the active
    // state.
    input->TouchPressed(10, 65);
    EXPECT_TRUE(field->active());
    EXPECT_EQ(document()->focusedNode(), field);
    input->TouchReleased(10, 65, 1, 0);
    EXPECT_FALSE(field->active());
}

TEST_F(NavigationInputTest, DragsKeepTheDominantAxisAndAReleaseAfterADragIsNoTap)
{
    load(WebCore::NavigationModeScroll);
    // With 10 pixels on one axis, 40 on the other still scrolls both, while 41 drops the smaller
    // movement.
    struct {
        int32_t dx, dy, scrollX, scrollY;
    } cases[] = { { 10, 41, 0, 41 }, { 10, 40, 10, 40 }, { 41, 10, 41, 0 } };
    for (const auto& c : cases) {
        // Back to the origin, so that the expected positions equal the drag distances.
        view()->setScrollPosition(WebCore::IntPoint());
        // The press is on link one. If a release after a drag counted as a tap, the repeated
        // rounds would follow that link, which the wait after the loop would notice.
        input->TouchPressed(10, 15);
        input->scrollPane(c.dx, c.dy);
        EXPECT_EQ(view()->scrollX(), c.scrollX) << c.dx << "," << c.dy;
        EXPECT_EQ(view()->scrollY(), c.scrollY) << c.dx << "," << c.dy;
        EXPECT_EQ(input->TouchReleased(10, 15, 1, 0), 1);
    }
    EXPECT_FALSE(runUntil([&] { return documentURL() != "http://test/links.html"; }, 200));
}

TEST_F(NavigationInputTest, AFlickIsClampedAndScrollsInDeceleratingPasses)
{
    // Passes shrink by 7, and in choosing the start each counts as one pixel more than it scrolls.
    // For 250, 8 + 15 + 22 + 29 + 36 + 43 + 50 = 203 falls short and 57 more gives 260, so the
    // start is 56. A range of 8 still fits one pass of 7; 9 needs a start of 14.
    struct {
        int32_t range, start;
    } steps[] = { { 0, 0 }, { 1, 7 }, { 8, 7 }, { 9, 14 }, { 250, 56 }, { -250, -56 } };
    for (const auto& s : steps)
        EXPECT_EQ(WebNavigation::flickStartStep(s.range), s.start) << s.range;

    load(WebCore::NavigationModeScroll);
    // The flick of 1000 travels no further than one of 250 would, and the 30 pixels across are
    // dropped in favour of the larger axis.
    input->flickScrollPane(30, 1000);
    // 56 + 49 + 42 + 35 + 28 + 21 + 14 + 7.
    EXPECT_EQ(view()->scrollY(), 252);
    EXPECT_EQ(view()->scrollX(), 0);
    // Continues from 252: the passes add up to 105, which leaves 147.
    input->flickScrollPane(0, -100);
    // -100 starts at -35 (8 + 15 + 22 + 29 + 36 = 110): 35 + 28 + 21 + 14 + 7 back.
    EXPECT_EQ(view()->scrollY(), 147);
}

TEST_F(NavigationInputTest, SameFormElementAnswersOnTheSecondTouchOfANonFormElement)
{
    load(WebCore::NavigationModeScroll);
    // Each call also remembers its touch, so the order of the rows matters. The second touch at y
    // = 100 answers 1, the field answers 0 even when touched twice, and the last row answers 0
    // because the field was touched in between.
    struct {
        int32_t x, y, same;
    } touches[] = { { 10, 100, 0 }, { 10, 100, 1 }, { 10, 65, 0 }, { 10, 65, 0 }, { 10, 100, 0 } };
    for (const auto& t : touches)
        EXPECT_EQ(input->isSameFormElementAtPoint(t.x, t.y), t.same) << t.x << "," << t.y;
    EXPECT_EQ(input->isFormElementAtPoint(10, 65), 1);
    // A link counts as a form element here as well.
    EXPECT_EQ(input->isFormElementAtPoint(10, 15), 1);
    EXPECT_EQ(input->isFormElementAtPoint(10, 100), 0);
}

TEST_F(NavigationInputTest, ASuspendedControlIgnoresPenInput)
{
    load(WebCore::NavigationModeScroll);
    input->setSuspendMode(1);
    EXPECT_EQ(input->getSuspendMode(), 1);
    EXPECT_TRUE(impl(control)->isSuspended());
    EXPECT_EQ(input->TouchPressed(10, 45), 0);
    EXPECT_EQ(input->TouchReleased(10, 45, 1, 0), 0);
    // In scroll mode a first tap would have shown link two as hovered, so this proves that the tap
    // did not reach the page.
    EXPECT_FALSE(byId("two")->hovered());
    input->setSuspendMode(0);
    EXPECT_FALSE(impl(control)->isSuspended());
}

TEST_F(NavigationInputTest, SmartTouchSettingsReachThePageNavigation)
{
    load(WebCore::NavigationModeScroll);
    WebCore::CNavigation* nav = impl(control)->page()->navigation();
    EXPECT_EQ(input->getSmartTouch(), 1);
    input->setSmartTouch(0);
    EXPECT_EQ(input->getSmartTouch(), 0);
    // The page's navigation does not take 9 as a radius and keeps its 5.
    input->setNavigationValue(9);
    EXPECT_EQ(nav->smartTouchRadius(), 5);
}

TEST_F(NavigationInputTest, APenZoomShowsTheOverlayAndZoomsOnRelease)
{
    // A control on a window of the screen, which the overlay draws on.
    KrtHandle window = session().platform().find<krtsim::SimGraphics>()->createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 320 });
    // The control from SetUp is replaced by one that is bound to the window.
    destroy(control);
    void* created = nullptr;
    ASSERT_EQ(CreateIControl("Browser", window, 0, 0, 240, 320, &created, 1, nullptr, nullptr), 1);
    control = static_cast<IControl*>(created);
    // This control was not made through create(), so it is added to the fixture's list by hand.
    m_controls.push_back(control);
    control->setControlListener(&host);
    control->setPolicyListener(&host);
    // The earlier input pointer belonged to the destroyed control.
    input = control->getNavigation();
    load(WebCore::NavigationModeFourWay);
    krtsim::SimResources* resources = session().platform().find<krtsim::SimResources>();
    ASSERT_NE(resources, nullptr);
    // The long press enters zoom mode and loads the overlay's six resources; the release has to
    // give them all back.
    ASSERT_EQ(input->TouchLongPressed(100, 150), 1);
    EXPECT_EQ(input->isZoomMode(), 1);
    EXPECT_EQ(resources->loadedCount(), 6u);
    // A quarter of the screen down: half as large again.
    input->scrollPane(0, 80);
    EXPECT_FLOAT_EQ(QVBalZoomGetValue(), 1.5f);
    QVBalZoomRect in {};
    QVBalZoomGetRect(0, &in);
    // The overlay rectangle moves up by the 80 pixels of the drag, to 41.
    EXPECT_EQ(in.y, 121 - 80);
    // The pen went down at y = 150, so a drag of 80 ends at 70. Until this release the zoom shows
    // in the overlay, and the release applies it to the backing store.
    input->TouchReleased(100, 70, 1, 0);
    EXPECT_EQ(input->isZoomMode(), 0);
    EXPECT_FLOAT_EQ(impl(control)->backingStore()->zoom(), 1.5f);
    EXPECT_EQ(resources->loadedCount(), 0u);
    // The release ended the zoom: no tap reached the page.
    EXPECT_EQ(documentURL(), "http://test/links.html");
}

TEST_F(NavigationInputTest, ThePageRenderingModeSwitchesTheLayoutAndBack)
{
    load(WebCore::NavigationModeFourWay);
    // Kept as the reference: after switching back, the whole render tree must match this text
    // again.
    std::string normal = renderTree();
    EXPECT_EQ(document()->smallScreenMode(), 0);
    ASSERT_EQ(impl(control)->setPageRenderingMode(2), 1);
    EXPECT_EQ(document()->smallScreenMode(), 1);
    EXPECT_EQ(impl(control)->pageRenderingMode(), 2);
    EXPECT_NE(renderTree(), normal);
    // Another value counts as normal.
    ASSERT_EQ(impl(control)->setPageRenderingMode(3), 1);
    EXPECT_EQ(document()->smallScreenMode(), 0);
    EXPECT_EQ(impl(control)->pageRenderingMode(), 1);
    EXPECT_EQ(renderTree(), normal);
}

} // namespace controltest
