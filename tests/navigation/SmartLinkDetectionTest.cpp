// Numbers found in a control's pages once they have loaded, through the event queue.
#include "tests/control/support/ControlFixture.h"

#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/SmartLinkMap.h"

#include <set>

using namespace WebControl;

namespace controltest {

// Covers separators of several kinds: spaces, brackets, hyphens and dots are removed, while a
// leading plus and the bracketed 0 stay, so the first number becomes +4402079460018. The 12 is too
// short to be taken as a number.
static const char* s_numbers = "<html><body><p>Call +44 (0)20 7946 0018 or 555-0134.</p><p>Fax 0800.123.456, not 12.</p>"
                               "<iframe src='inner.html' width=200 height=80></iframe></body></html>";

class SmartLinkDetectionTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        page("http://test/numbers.html", s_numbers);
        page("http://test/inner.html", "<html><body>Desk 020 7946 0999</body></html>");
        control = create();
        ASSERT_NE(control, nullptr);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
    }

    WebCore::Frame* mainFrame() const { return impl(control)->mainFrame(); }
    // Returns a set, so the comparison does not depend on the order in which the numbers were
    // found.
    static std::set<std::string> linkTexts(WebCore::Frame* frame)
    {
        std::set<std::string> texts;
        WebCore::SmartLinkMap* map = frame->smartLinkMap();
        for (size_t i = 0; i < map->itemCount(); ++i)
            texts.insert(map->item(i)->linkText.utf8String());
        return texts;
    }

    IControl* control { nullptr };
    qvbtest::RecordingListener host;
};

TEST_F(SmartLinkDetectionTest, EveryFrameIsSearchedOnceThePageHasLoaded)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/numbers.html"));
    WebCore::Frame* inner = mainFrame()->tree()->firstChild();
    ASSERT_NE(inner, nullptr);
    // A finished load does not mean a finished search, which runs later from the event queue. Each
    // frame has its own map and state, so both are waited for.
    ASSERT_TRUE(runUntil([&] { return mainFrame()->smartLinkMap()->state() == WebCore::SmartLinkMap::Finished && inner->smartLinkMap()->state() == WebCore::SmartLinkMap::Finished; }));
    EXPECT_EQ(linkTexts(mainFrame()), (std::set<std::string> { "+4402079460018", "5550134", "0800123456" }));
    EXPECT_EQ(linkTexts(inner), (std::set<std::string> { "02079460999" }));
}

TEST_F(SmartLinkDetectionTest, AControlDestroyedBeforeItsSlicesRanLeavesNoneBehind)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/numbers.html"));
    // The network's records were made in the control's instance.
    m_network->requests.clear();
    // There is no wait for the search before this, so slices may still be queued when the control
    // and its frames go away.
    destroy(control);
    control = nullptr;
    // The queued slices went with their frames; running the loop draws no text with fonts that
    // were given back.
    pump();
    pump();
    // A second control has to load the page and finish its own search, which shows that the first
    // one left nothing behind that disturbs it.
    IControl* next = create();
    ASSERT_NE(next, nullptr);
    next->setControlListener(&host);
    next->setPolicyListener(&host);
    ASSERT_TRUE(loadAndWait(next, host, "http://test/numbers.html"));
    EXPECT_TRUE(runUntil([&] { return impl(next)->mainFrame()->smartLinkMap()->state() == WebCore::SmartLinkMap::Finished; }));
}

TEST_F(SmartLinkDetectionTest, ANewLayoutMeasuresTheNumbersAgain)
{
    page("http://test/wide.html", "<html><body style='margin:0'>Some words before the number 0123 456 789 and after</body></html>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/wide.html"));
    WebCore::SmartLinkMap* map = mainFrame()->smartLinkMap();
    ASSERT_TRUE(runUntil([&] { return map->state() == WebCore::SmartLinkMap::Finished; }));
    ASSERT_EQ(map->itemCount(), 1u);
    // A copy, so it keeps the old position when the map measures the number again.
    WebCore::IntRect before = map->item(0)->rect;
    // Narrows the screen to 120 pixels, so the line has to wrap and the number moves. The
    // rendering update then makes the new layout.
    ASSERT_EQ(control->resizeScreen(120, 320), 1);
    mainFrame()->document()->updateRendering();
    // The count is tested first because the map can be empty while the search runs again, and
    // item(0) needs an item.
    ASSERT_TRUE(runUntil([&] { return map->itemCount() && map->item(0)->rect != before; }));
    for (size_t i = 0; i < map->itemCount(); ++i)
        EXPECT_LE(map->item(i)->rect.right(), 120);
}

TEST_F(SmartLinkDetectionTest, AControlStoppedForMemoryStopsLooking)
{
    ASSERT_TRUE(loadAndWait(control, host, "http://test/numbers.html"));
    // Called straight after the load, before the search has had time to finish.
    impl(control)->stopForOutOfMemory();
    pump();
    pump();
    EXPECT_EQ(mainFrame()->smartLinkMap()->itemCount(), 0u);
    // The state stays at Detecting with no items: the search was abandoned, not completed with an
    // empty result. The two pumps before gave any queued slice its chance to run.
    EXPECT_EQ(mainFrame()->smartLinkMap()->state(), WebCore::SmartLinkMap::Detecting);
}

} // namespace controltest
