// Telephone numbers found in a shown page: the items with their rectangles, the host asked on a
// tap, removed nodes taking their items with them.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "engine/rendering/RenderObject.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace RenderTest;

namespace {

// Loads small HTML pages and checks the telephone items that detection finds in them. A test shows
// its page first and then calls detect(), which starts the map and advances it slice by slice;
// only then are items read. tap() sends a mouse release through the frame's event handler, and
// what the host was asked is read back from page.clients.
class SmartLinks : public ::testing::Test {
protected:
    SmartLinkMap* map() { return page.mainFrame->smartLinkMap(); }
    // Runs slices until detection has finished; the number of slices.
    int detect()
    {
        map()->start();
        int slices = 0;
        // The cap of 1000 slices turns a detection that does not finish into a failed expectation
        // instead of a hang.
        while (map()->state() == SmartLinkMap::Detecting && slices < 1000) {
            map()->update();
            ++slices;
        }
        return slices;
    }
    bool tap(const IntPoint& point)
    {
        PlatformMouseEvent release(point, point, LeftButton, MouseEventReleased, 1);
        return page.mainFrame->eventHandler()->handleMouseReleaseEvent(release);
    }

    RenderTestPage page;
};

TEST_F(SmartLinks, NumbersOfThePageBecomeItemsWhereTheyAreDrawn)
{
    // Four digit groups stand here but two items are expected: the date and the string inside the
    // script must not count.
    page.show("<p id=a>Call 0123 456 789 now</p><p id=b>Codes *#06# and a date 26.12.2026</p><script>var x = '555 1234';</script>");
    detect();
    ASSERT_EQ(map()->itemCount(), 2u);
    SmartLinkItem* call = map()->item(0);
    // linkText drops the blanks of the number, while displayedText keeps them as written.
    EXPECT_EQ(call->linkText, "0123456789");
    EXPECT_EQ(call->displayedText, "0123 456 789");
    EXPECT_EQ(call->element, page.byId("a")->firstChild());
    IntRect text = page.renderer(page.byId("a")->firstChild())->absoluteBoundingBoxRect();
    // The item's box is strictly narrower than the text's, because "Call " stands before the
    // number and " now" after it.
    EXPECT_GT(call->rect.x(), text.x());
    EXPECT_LT(call->rect.right(), text.right());
    EXPECT_EQ(map()->item(1)->linkText, "*#06#");
    EXPECT_EQ(map()->hitTest(IntRect(call->rect.center(), IntSize(1, 1))), call);
    EXPECT_FALSE(map()->hitTest(IntRect(text.x() + 1, text.y() + 1, 1, 1)));
}

TEST_F(SmartLinks, ATapOnANumberAsksTheHostWithTheWholeNumber)
{
    page.show("<p id=a>Service *100# here</p><p id=b>plain text</p>");
    detect();
    ASSERT_EQ(map()->itemCount(), 1u);
    EXPECT_TRUE(tap(map()->item(0)->rect.center()));
    IntRect plain = page.renderer(page.byId("b")->firstChild())->absoluteBoundingBoxRect();
    tap(plain.center());
    // The tap on plain text adds no entry, so one remains from two taps.
    EXPECT_EQ(page.clients.smartLinksConfirmed, std::vector<std::string>({ "0 *100#" }));
    // A host that was not asked (a widget's page) leaves the release to the page.
    page.clients.smartLinkAnswer = 0;
    tap(map()->item(0)->rect.center());
    // The question is recorded whatever the answer is, so the count rises to 2 even with an answer
    // of 0.
    EXPECT_EQ(page.clients.smartLinksConfirmed.size(), 2u);
}

TEST_F(SmartLinks, EveryItemOfARemovedNodeGoes)
{
    page.show("<div id=d><p>555 1234 and 555 9876</p><p>0800 123 456</p></div><p id=keep>0700 111 222</p>");
    detect();
    // The first paragraph holds two numbers in a single text node, so removal has to take more
    // than one item per node.
    ASSERT_EQ(map()->itemCount(), 4u);
    ExceptionCode ec = 0;
    Element* d = page.byId("d");
    // The items hang on text nodes two levels below the removed element, and detection is not run
    // again before the count is checked.
    d->parentNode()->removeChild(d, ec);
    ASSERT_EQ(map()->itemCount(), 1u);
    EXPECT_EQ(map()->item(0)->linkText, "0700111222");
}

TEST_F(SmartLinks, APageOfManyNumbersStopsAfterTheLimit)
{
    std::string html = "<body>";
    for (int i = 0; i < 10000; ++i)
        html += "<p>" + std::to_string(1000000 + i) + "</p>";
    page.show(html + "</body>");
    detect();
    EXPECT_EQ(map()->state(), SmartLinkMap::Finished);
    EXPECT_EQ(map()->itemCount(), SmartLinkMap::maximumItems);
}

TEST_F(SmartLinks, ItemsAreMeasuredAgainAfterTheLayoutChanged)
{
    page.show("<p id=a>wide text before the number 0123 456 789 and after</p>");
    detect();
    ASSERT_EQ(map()->itemCount(), 1u);
    IntRect before = map()->item(0)->rect;
    // The new width forces the line to break. One update() after scheduleRemeasure() must be
    // enough to refresh the rectangles.
    page.resize(120);
    map()->scheduleRemeasure();
    map()->update();
    ASSERT_GE(map()->itemCount(), 1u);
    EXPECT_NE(map()->item(0)->rect, before);
    for (size_t i = 0; i < map()->itemCount(); ++i)
        EXPECT_LE(map()->item(i)->rect.right(), 120);
}

TEST_F(SmartLinks, IterationSkipsTheOtherTypeAndWrapsOnceAtTheEnd)
{
    page.show("<p>111 222 then 333 444</p>");
    detect();
    ASSERT_EQ(map()->itemCount(), 2u);
    EXPECT_EQ(map()->next(SmartLinkItem::Telephone), map()->item(0));
    EXPECT_EQ(map()->next(SmartLinkItem::Telephone), map()->item(1));
    // Null marks the end once; the call after it starts over at item 0.
    EXPECT_FALSE(map()->next(SmartLinkItem::Telephone));
    EXPECT_EQ(map()->next(SmartLinkItem::Telephone), map()->item(0));
    EXPECT_FALSE(map()->next(SmartLinkItem::Email));
    // After the failed Email search, previous() yields the last item rather than null.
    EXPECT_EQ(map()->previous(SmartLinkItem::Telephone), map()->item(1));
}

} // namespace
