/*
 * Loads small test pages, turns on four-way navigation and sends key presses, then checks which
 * element has the focus, how far the view scrolled, which directions are blocked and where a
 * selected link leads. Each test builds its own NavigationPage and works in a fixed order: show a
 * page, call navigate, then send keys. Tests that follow a link also call serveAll before they
 * read the outcome. Focus walks over simple pages are table-driven, while scrolling, frames,
 * wrapped links and node removal have tests of their own.
 */
#include "NavigationPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "navigation/CFourWayNavigation.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace navtest {

struct FourWayCase {
    const char* page;
    const char* initial;
    // Keys and the focus after each: u d l r.
    const char* keys;
    // Needs one entry for each character of keys: the test indexes it by key position without
    // checking its size.
    std::vector<const char*> focus;
};

class FourWayTest : public ::testing::TestWithParam<FourWayCase> {
};

// Any letter other than u, d or l counts as right, so a typing error in a key string is not
// reported.
static int keyCode(char key)
{
    switch (key) {
    case 'u':
        return NavigationKeyUp;
    case 'd':
        return NavigationKeyDown;
    case 'l':
        return NavigationKeyLeft;
    }
    return NavigationKeyRight;
}

TEST_P(FourWayTest, FocusFollowsTheArrowKeys)
{
    const FourWayCase& c = GetParam();
    NavigationPage page;
    page.show(c.page);
    page.navigate(NavigationModeFourWay);
    // Turning navigation on already puts the focus on an element, before any key is sent.
    EXPECT_EQ(page.focusId(), c.initial);
    std::string keys = c.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        page.key(keyCode(keys[i]));
        EXPECT_EQ(page.focusId(), c.focus[i]) << c.page << " after key " << i << " '" << keys[i] << "'";
    }
}

// A repeated id means the key had no further target: the third "d" in the column stays on "three".
// The grid walk a, b, d, c, a goes once round a two-by-two layout and so uses each direction.
INSTANTIATE_TEST_SUITE_P(Pages, FourWayTest,
    ::testing::Values(
        FourWayCase { "column.html", "one", "ddduu", { "two", "three", "three", "two", "one" } },
        FourWayCase { "grid.html", "a", "rdlurl", { "b", "d", "c", "a", "b", "a" } },
        FourWayCase { "wrapped.html", "wrap", "du", { "after", "wrap" } },
        FourWayCase { "form.html", "name", "dddu", { "pick", "go", "link", "go" } },
        FourWayCase { "frames.html", "outer", "ddu", { "inner1", "inner2", "inner1" } }));

TEST(FourWayScrollTest, DownScrollsByHalfAViewUntilTheNextLinkShows)
{
    NavigationPage page;
    page.show("long.html");
    CNavigation* nav = page.navigate(NavigationModeFourWay);
    // The cast relies on the mode just requested; pageStep belongs to the four-way class.
    auto* fourWay = static_cast<CFourWayNavigation*>(nav);
    EXPECT_EQ(fourWay->pageStep(), 120);
    EXPECT_EQ(page.focusId(), "top");
    page.key(NavigationKeyDown);
    EXPECT_EQ(page.focusId(), "second");
    EXPECT_EQ(page.view()->scrollY(), 0);
    // "far" starts at 740: scrolls of 120 until it enters the view (bottom 320 + scroll).
    std::vector<int> scrolls;
    // After three presses the view's bottom is at 320 + 360 = 680, still short of 740. The fourth
    // would reach a scroll of 480 but is expected to stop at the page's maximum. The cap of six
    // keeps a focus that never arrives from looping forever.
    for (int i = 0; i < 6 && page.focusId() != "far"; ++i) {
        EXPECT_EQ(page.key(NavigationKeyDown), 1);
        scrolls.push_back(page.view()->scrollY());
    }
    EXPECT_EQ(page.focusId(), "far");
    EXPECT_EQ(scrolls, (std::vector<int> { 120, 240, 360, page.view()->maximumScrollPosition().y() }));
    // At the end nothing more comes into view: the direction blocks until another key.
    int before = page.view()->scrollY();
    // Makes sure the view is at its very end, so that the next press has nothing left to scroll
    // and must block.
    while (page.view()->scrollY() < page.view()->maximumScrollPosition().y())
        page.key(NavigationKeyDown);
    page.key(NavigationKeyDown);
    EXPECT_TRUE(nav->blockedDirections() & NavigationDown);
    EXPECT_GE(page.view()->scrollY(), before);
    page.key(NavigationKeyUp);
    EXPECT_FALSE(nav->blockedDirections() & NavigationDown);
}

TEST(FourWayScrollTest, UpAtTheTopBlocksUntilAnotherDirection)
{
    NavigationPage page;
    page.show("column.html");
    CNavigation* nav = page.navigate(NavigationModeFourWay);
    page.key(NavigationKeyUp);
    EXPECT_EQ(page.focusId(), "one");
    // Compared for equality, so no other direction may be blocked along with up.
    EXPECT_EQ(nav->blockedDirections(), static_cast<uint32_t>(NavigationUp));
    page.key(NavigationKeyDown);
    EXPECT_EQ(nav->blockedDirections(), 0u);
    EXPECT_EQ(page.focusId(), "two");
}

TEST(FourWayDumpTest, TheRenderTreeDumpMarksTheFocusedNode)
{
    NavigationPage page;
    page.show("column.html");
    page.navigate(NavigationModeFourWay);
    page.key(NavigationKeyDown);
    std::string dump = page.document()->renderView()->treeAsText().utf8String();
    size_t marked = dump.find(" [focused]");
    ASSERT_NE(marked, std::string::npos) << dump;
    // A second mark would mean that the old link kept its mark when the focus moved.
    EXPECT_EQ(dump.find(" [focused]", marked + 1), std::string::npos);
    // Steps back to the line break before the mark. If the mark were on the first line, rfind
    // would give npos, and adding 1 wraps to 0, the start of the dump.
    size_t line = dump.rfind('\n', marked) + 1;
    // The second link, 30 pixels down.
    EXPECT_EQ(dump.substr(line, dump.find('\n', marked) - line), "    a 0,30 240x30 [focused]");
}

TEST(FourWaySelectTest, SelectFollowsTheFocusedLink)
{
    NavigationPage page;
    page.show("column.html");
    page.navigate(NavigationModeFourWay);
    page.key(NavigationKeyDown);
    page.key(NavigationKeySelect);
    page.serveAll();
    EXPECT_EQ(page.navigatedTo(), "http://nav.test/two.html");
}

TEST(FourWaySelectTest, SelectFollowsALinkInsideAFrame)
{
    NavigationPage page;
    page.show("frames.html");
    page.navigate(NavigationModeFourWay);
    page.key(NavigationKeyDown);
    ASSERT_EQ(page.focusId(), "inner1");
    page.key(NavigationKeySelect);
    page.serveAll();
    // The link is followed in the frame that contains it: the child frame's log must show exactly
    // one navigation request for it.
    EXPECT_EQ(page.logFor("child: policy-navigation http://nav.test/i1.html").size(), 1u);
}

TEST(FourWaySelectTest, AClickOnALinkWrappedOverTwoLinesLandsOnTheLink)
{
    NavigationPage page;
    page.show("wrapped.html");
    auto* fourWay = static_cast<CFourWayNavigation*>(page.navigate(NavigationModeFourWay));
    ASSERT_EQ(page.focusId(), "wrap");
    // The corner of the link's box lies on the words before it, not on the link.
    RefPtr<Node> atCorner;
    fourWay->hitTestClickable(fourWay->focus().left, fourWay->focus().top, atCorner);
    // Shows that the page really has the difficult shape: a click aimed at the box's corner would
    // miss, so select has to find a point on the link's own text.
    EXPECT_NE(atCorner.get(), page.byId("wrap"));
    page.key(NavigationKeySelect);
    page.serveAll();
    EXPECT_EQ(page.navigatedTo(), "http://nav.test/wrap.html");
}

TEST(FourWayLifetimeTest, RemovingTheFocusedNodeLeavesNoDanglingFocus)
{
    NavigationPage page;
    page.show("column.html");
    CNavigation* nav = page.navigate(NavigationModeFourWay);
    page.key(NavigationKeyDown);
    ASSERT_EQ(page.focusId(), "two");
    Element* two = page.byId("two");
    ExceptionCode ec = 0;
    // Removes the node while it holds the focus; the navigation object must let go of it at once,
    // without waiting for the next key.
    two->parentNode()->removeChild(two, ec);
    EXPECT_EQ(nav->focusedNode(), nullptr);
    page.key(NavigationKeyDown);
    page.key(NavigationKeySelect);
    page.serveAll();
    // Down after the removal carries on from where the lost node was, so "three" is reached and
    // not the first link again.
    EXPECT_EQ(page.navigatedTo(), "http://nav.test/three.html");
}

} // namespace navtest
