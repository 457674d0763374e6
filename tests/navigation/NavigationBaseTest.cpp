/*
 * Checks what navigation objects share whatever their mode: which class a mode number builds, what
 * happens when the page settings change mode, when enabling takes effect, how key steps grow, what
 * counts as clickable and how a tap is moved onto a nearby link. The factory test calls the
 * factory directly on a page with no document shown. The others load a fixture with show() and
 * then call navigate(), which stores the mode, builds the object and makes it current, so the
 * object under test already has a frame.
 */
#include "NavigationPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLElement.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "navigation/CFourWayNavigation.h"
#include "navigation/CScrollNavigation.h"
#include "navigation/CVirtualCursor.h"
#include "navigation/NavigationFactory.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace navtest {

TEST(NavigationFactoryTest, ModesBuildTheirClassesAndOtherValuesScroll)
{
    NavigationPage page;
    struct {
        uint8_t mode;
        bool scroll, cursor, fourWay;
    } cases[] = { { 1, true, false, false }, { 2, false, true, false }, { 3, true, false, false }, { 4, false, false, true }, { 7, true, false, false } };
    // Values outside the table of modes fall back to scrolling: 7 has to give a CScrollNavigation
    // and neither of the other classes. Testing all three casts per value also catches an object
    // that matches two of them.
    for (const auto& c : cases) {
        CNavigation* nav = createNavigationForMode(page.page, c.mode);
        EXPECT_EQ(dynamic_cast<CScrollNavigation*>(nav) != nullptr, c.scroll) << int(c.mode);
        EXPECT_EQ(dynamic_cast<CVirtualCursor*>(nav) != nullptr, c.cursor) << int(c.mode);
        EXPECT_EQ(dynamic_cast<CFourWayNavigation*>(nav) != nullptr, c.fourWay) << int(c.mode);
        CNavigation::destroy(nav);
    }
}

TEST(NavigationModeTest, TheFirstModeOnlyStoresAndAChangeSwitchesToACurrentObject)
{
    NavigationPage page;
    page.show("column.html");
    CNavigation* fourWay = page.navigate(NavigationModeFourWay);
    ASSERT_TRUE(dynamic_cast<CFourWayNavigation*>(fourWay));
    // An arbitrary marker value, set here so that the later check can tell that the handle was
    // carried over to the replacement.
    fourWay->setScreenHandle(42);
    // navigate() has already stored this mode, so setting it again must keep the same object;
    // comparing the pointers shows that nothing was rebuilt.
    page.page->settings()->setNavigationMode(NavigationModeFourWay);
    EXPECT_EQ(page.navigation(), fourWay);

    // A different mode replaces the object at once. The fourWay pointer must not be used after
    // this line, which is why the successor is fetched from the page.
    page.page->settings()->setNavigationMode(NavigationModeVirtualCursor);
    CNavigation* cursor = page.navigation();
    ASSERT_TRUE(dynamic_cast<CVirtualCursor*>(cursor));
    EXPECT_EQ(cursor->frame(), page.mainFrame);
    EXPECT_EQ(cursor->screenHandle(), 42);
    // The replaced object was current: its successor is, and nothing points at the old one.
    EXPECT_EQ(CNavigation::current(), cursor);

    // Destroying the current object has to clear both places that refer to it, the global current
    // pointer and the page's own.
    CNavigation::destroy(cursor);
    EXPECT_EQ(CNavigation::current(), nullptr);
    EXPECT_EQ(page.navigation(), nullptr);
}

TEST(NavigationModeTest, EnablingTakesEffectOnlyInCursorAndFourWayModes)
{
    NavigationPage page;
    page.show("column.html");
    struct {
        uint8_t mode;
        bool effective;
    } cases[] = { { NavigationModeScroll, false }, { NavigationModeVirtualCursor, true }, { NavigationModeFourWay, true } };
    for (const auto& c : cases) {
        CNavigation* nav = page.navigate(c.mode);
        // Repeats the call navigate() has made; in scroll mode the object still reports itself as
        // disabled afterwards.
        nav->setEnabled(true);
        EXPECT_EQ(nav->isEnabled(), c.effective) << int(c.mode);
        EXPECT_EQ(nav->isEffective(), c.effective) << int(c.mode);
    }
}

TEST(NavigationAccelerationTest, AHeldKeyStepsFifteenTwentyThirtyUpToTheMaximum)
{
    NavigationPage page;
    page.show("blank.html");
    CNavigation* nav = page.navigate(NavigationModeScroll);
    std::vector<int> steps;
    for (int i = 0; i < 7; ++i) {
        // The second argument is false for a press and true for a release, so presses without a
        // release between them count as one held key.
        nav->handleKey(NavigationKeyDown, false);
        steps.push_back(nav->step());
    }
    // The step grows by 5, 10, 15, 25 and 30 and then stays at the maximum of 100, which the
    // seventh press confirms.
    EXPECT_EQ(steps, (std::vector<int> { 15, 20, 30, 45, 70, 100, 100 }));
    nav->handleKey(NavigationKeyDown, true);
    EXPECT_EQ(nav->step(), 15);
}

// The tests need a click listener to be registered, not to fire; its presence is what makes an
// element clickable.
class CountingListener : public EventListener {
public:
    void handleEvent(Event*, bool) override { ++count; }
    int count { 0 };
};

TEST(NavigationClickableTest, LinksControlsHandlersAndHandCursorsAreClickable)
{
    NavigationPage page;
    page.show("clickable.html");
    page.byId("handler")->addEventListener(eventNames().clickEvent, adoptRef(new CountingListener), false);
    // The body gets the same listener but must stay unclickable, or every point of the page would
    // count as a target.
    page.document()->body()->addEventListener(eventNames().clickEvent, adoptRef(new CountingListener), false);
    // The image inside the link takes the link's hand cursor.
    struct {
        const char* id;
        bool clickable;
    } cases[] = { { "imglink", true }, { "pic", true }, { "handler", true }, { "plain", false }, { "hand", true }, { "area", true }, { "nohref", false }, { "frame", false } };
    for (const auto& c : cases)
        EXPECT_EQ(CNavigation::isClickable(page.byId(c.id)), c.clickable) << c.id;
    EXPECT_FALSE(CNavigation::isClickable(page.document()->body()));
    EXPECT_FALSE(CNavigation::isClickable(nullptr));

    // The image inside the link is clickable at a point through the link under it.
    CNavigation* nav = page.navigate(NavigationModeFourWay);
    RefPtr<Node> node;
    // The hit test hands back the innermost node, the image, although the link around it is what
    // makes the point clickable.
    EXPECT_TRUE(nav->hitTestClickable(5, 5, node));
    EXPECT_EQ(node.get(), page.byId("pic"));
}

TEST(SmartTouchTest, ATapBesideASmallLinkMovesOntoItsNearestEdge)
{
    NavigationPage page;
    page.show("touch.html");
    CNavigation* nav = page.navigate(NavigationModeScroll);
    EXPECT_EQ(nav->smartTouchRadius(), 5);
    RefPtr<Node> node;
    bool found = false;
    // The link covers x 100..120, y 100..120; the tap is 3 pixels left of it.
    IntPoint point = nav->getRenderersAtSmartTouchLocation(IntPoint(97, 110), node, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(node.get(), page.byId("small"));
    EXPECT_EQ(point, IntPoint(102, 110));
    // A tap on the link itself stays where it is.
    point = nav->getRenderersAtSmartTouchLocation(IntPoint(110, 110), node, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(point, IntPoint(110, 110));

    // A radius of 9 is refused and the old value stays, whereas 0 is accepted and turns the search
    // off.
    nav->setSmartTouchRadius(9);
    EXPECT_EQ(nav->smartTouchRadius(), 5);
    nav->setSmartTouchRadius(0);
    // node and found still hold the results of the previous call, so a search without a result has
    // to reset both and return the tap point unchanged.
    point = nav->getRenderersAtSmartTouchLocation(IntPoint(97, 110), node, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(node.get(), nullptr);
    EXPECT_EQ(point, IntPoint(97, 110));
}

} // namespace navtest
