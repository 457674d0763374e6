/*
 * Tests the mode in which keys move a drawn cursor over the page: its acceleration, scrolling at
 * the edge of the view, snapping onto links, the node it holds and its painting. The tests place
 * the cursor with moveBy() or moveCursorTo(), send keys through handleKey() and compare positions
 * that follow from the step of each press. A press without a release keeps accelerating, so the
 * number and order of presses decide the expected values.
 */
#include "NavigationPage.h"

#include "engine/dom/Element.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "navigation/CVirtualCursor.h"
#include "sgl/SglCanvas.h"

#include <memory>

#include <gtest/gtest.h>

using namespace WebCore;

namespace navtest {

TEST(VirtualCursorTest, AHeldDownKeyAcceleratesScrollsAtTheBottomLimitAndBlocksAtTheEnd)
{
    NavigationPage page;
    page.show("blank.html");
    CNavigation* cursor = page.navigate(NavigationModeVirtualCursor);
    // A third of the smaller side of the 240 x 320 view.
    EXPECT_EQ(cursor->maximumStep(), 80);
    struct Press {
        int step, y, scroll;
        bool operator==(const Press& o) const { return step == o.step && y == o.y && scroll == o.scroll; }
    };
    // Each entry records the step, the cursor's y and the scroll position after one press, so a
    // wrong value shows at which press it began.
    std::vector<Press> presses;
    for (int i = 0; i < 7; ++i) {
        cursor->handleKey(NavigationKeyDown, false);
        presses.push_back({ cursor->step(), cursor->cursorPosition().y(), page.view()->scrollY() });
    }
    // The bottom limit is 320 - (24 - 4): the press that takes the cursor to 340 scrolls 40.
    std::vector<Press> expected { { 15, 15, 0 }, { 20, 35, 0 }, { 30, 65, 0 }, { 45, 110, 0 }, { 70, 180, 0 }, { 80, 260, 0 }, { 80, 340, 40 } };
    EXPECT_TRUE(presses == expected);

    // Bounded at 20 presses, so a direction that is not reported as blocked fails the next check
    // instead of looping forever.
    for (int i = 0; i < 20 && !(cursor->blockedDirections() & NavigationDown); ++i)
        cursor->handleKey(NavigationKeyDown, false);
    EXPECT_TRUE(cursor->blockedDirections() & NavigationDown);
    EXPECT_EQ(cursor->cursorPosition().y(), 1000);
    EXPECT_EQ(page.view()->scrollY(), page.view()->maximumScrollPosition().y());
    cursor->handleKey(NavigationKeyDown, false);
    EXPECT_EQ(cursor->cursorPosition().y(), 1000);
    // The release resets the step, so the first press upwards moves 15, from 1000 to 985. Moving
    // away also lifts the block on the downward direction.
    cursor->handleKey(NavigationKeyDown, true);
    cursor->handleKey(NavigationKeyUp, false);
    EXPECT_FALSE(cursor->blockedDirections() & NavigationDown);
    EXPECT_EQ(cursor->cursorPosition().y(), 985);
}

TEST(VirtualCursorTest, ASlowCursorSnapsOntoTheLinkAheadAndSelectFollowsIt)
{
    NavigationPage page;
    page.show("cursor.html");
    CNavigation* cursor = page.navigate(NavigationModeVirtualCursor);
    cursor->moveBy(0, 40);
    ASSERT_EQ(cursor->cursorPosition().y(), 40);
    // The link starts at 50: the search in steps of 3 first meets it at 12.
    cursor->handleKey(NavigationKeyDown, false);
    EXPECT_EQ(cursor->cursorPosition().y(), 52);
    EXPECT_EQ(page.focusId(), "near");
    cursor->handleKey(NavigationKeySelect, false);
    // The request has to be served before the log is read for the navigation.
    page.serveAll();
    EXPECT_EQ(page.navigatedTo(), "http://nav.test/near.html");
}

TEST(VirtualCursorTest, ACursorStepOfTwentyOrMoreDoesNotSnap)
{
    NavigationPage page;
    page.show("cursor.html");
    CNavigation* cursor = page.navigate(NavigationModeVirtualCursor);
    cursor->moveBy(0, 150);
    // The link covers 50..70. From 150 the first search (step 15) ends before reaching it; the
    // later steps of 20, 30 and 45 pass over it without snapping.
    std::vector<int> ys;
    for (int i = 0; i < 4; ++i) {
        cursor->handleKey(NavigationKeyUp, false);
        ys.push_back(cursor->cursorPosition().y());
    }
    // 150 - 15 = 135, then 20, 30 and 45 less; the last press goes from 85 to 40, right across the
    // link.
    EXPECT_EQ(ys, (std::vector<int> { 135, 115, 85, 40 }));
}

TEST(VirtualCursorTest, RemovingTheNodeUnderTheCursorLeavesNoDanglingNode)
{
    NavigationPage page;
    page.show("cursor.html");
    CNavigation* cursor = page.navigate(NavigationModeVirtualCursor);
    cursor->moveCursorTo(10, 60);
    ASSERT_EQ(page.focusId(), "near");
    Element* near = page.byId("near");
    ExceptionCode ec = 0;
    // Removing the node has to clear the cursor's reference to it, as the cursor itself has not
    // moved.
    near->parentNode()->removeChild(near, ec);
    EXPECT_EQ(cursor->focusedNode(), nullptr);
    cursor->handleKey(NavigationKeySelect, false);
    page.serveAll();
    // Select has nothing to follow, so the latest navigation is still the load of the fixture
    // itself.
    EXPECT_EQ(page.navigatedTo(), "http://nav.test/cursor.html");
}

// Pixels of the context that are not fully transparent.
static int paintedPixels(GraphicsContext* context)
{
    const SglBitmap& bitmap = context->canvas()->getDevice();
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            count += SglColorGetA(bitmap.getPMColor(x, y)) != 0;
    }
    return count;
}

TEST(VirtualCursorTest, TheCursorIsClippedAtTheViewCornerAndAHiddenOneIsNotDrawn)
{
    NavigationPage page;
    page.show("blank.html");
    CNavigation* cursor = page.navigate(NavigationModeVirtualCursor);
    // Puts the cursor so close to the corner that part of its image would fall outside the view;
    // the rectangle must start at 0, 0 rather than at negative coordinates.
    cursor->moveBy(2, 1);
    std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(60, 60));
    ASSERT_TRUE(context);
    // The hidden case comes first because both use the same context, and a visible cursor would
    // leave pixels behind that spoil the count of 0.
    cursor->setCursorHidden(true);
    cursor->paintCursor(context.get());
    EXPECT_EQ(paintedPixels(context.get()), 0);
    cursor->setCursorHidden(false);
    cursor->paintCursor(context.get());
    EXPECT_EQ(cursor->cursorRect(), IntRect(0, 0, 18, 21));
    EXPECT_GT(paintedPixels(context.get()), 20);
}

} // namespace navtest
