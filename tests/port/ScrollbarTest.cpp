// The port's touch scroll bar and the frame views' scroll-bar theme: thumb geometry, painted
// colours, the track rule; bounded scrolling of a view, zoomed-value rounding and screen depth.
#include "engine/platform/Screen.h"
#include "engine/platform/ScrollView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "port/platform/qvb/PlatformScrollbar.h"
#include "port/platform/qvb/ScrollbarThemeKrt.h"
#include "sgl/SglCanvas.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace WebCore;

namespace {

// Paints scroll bars into a small offscreen context and compares single pixels, and checks bar,
// view and screen geometry by plain numbers without painting. The painting tests share the
// fixture's context: a bar gets its rectangle, proportion and value, then paints, and the colours
// are read back from the canvas. Thumb length follows visible / total of the track and its start
// follows position / total. The geometry tests need no platform fixture.
class ScrollbarPaint : public qvbtest::PlatformTest {
protected:
    // The base set-up runs first and the context is made on top of it. At 20 by 120 the context is
    // larger than the bars, so pixels beside them can be read, and the black fill gives those
    // pixels a known colour.
    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        m_context.reset(GraphicsContext::createOffscreenContext(20, 120));
        ASSERT_TRUE(m_context);
        m_context->fillRect(FloatRect(0, 0, 20, 120), Color(0, 0, 0));
    }
    void TearDown() override
    {
        // Released before the base tear-down, the reverse of the order in which they were set up.
        m_context.reset();
        qvbtest::PlatformTest::TearDown();
    }
    // The painted pixel as 0xRRGGBB.
    unsigned at(int x, int y)
    {
        // The device holds colours multiplied by their alpha; this is undone before the channels
        // are split, so the result compares with plain RGB values.
        SglColor c = SglUnPreMultiplyColor(m_context->canvas()->getDevice().getPMColor(x, y));
        return (SglColorGetR(c) << 16) | (SglColorGetG(c) << 8) | SglColorGetB(c);
    }

    std::unique_ptr<GraphicsContext> m_context;
};

TEST(PlatformScrollbarGeometry, ThumbFollowsPositionAndKeepsItsMinimumInsideTheTrack)
{
    // With a track of 100, 50 visible of 200 gives a thumb of 100 x 50 / 200 = 25, and position
    // 150 puts it at 100 x 150 / 200 = 75. A total of 0 gives an empty thumb, with no division by
    // it.
    struct Case {
        int visible, total, position;
        IntRect thumb;
    } cases[] = {
        { 50, 200, 0, IntRect(0, 0, 5, 25) },
        { 50, 200, 150, IntRect(0, 75, 5, 25) },
        // 100 x 1 / 1000 is 0: grown to 5 and moved back so it ends at or before pixel 100.
        { 1, 1000, 0, IntRect(0, 0, 5, 5) },
        { 1, 1000, 999, IntRect(0, 95, 5, 5) },
        { 100, 100, 0, IntRect(0, 0, 5, 100) },
        { 10, 0, 0, IntRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.visible) + "/" + std::to_string(c.total) + " at " + std::to_string(c.position));
        PlatformScrollbar bar(nullptr, VerticalScrollbar, RegularScrollbar);
        // The width of 0 is deliberate: the bar makes it 5, which is where the thumb widths in the
        // table come from.
        bar.setRect(IntRect(0, 0, 0, 100));
        bar.setProportion(c.visible, c.total);
        bar.setValue(c.position);
        EXPECT_EQ(c.thumb, bar.thumbRect());
        if (!c.thumb.isEmpty()) {
            EXPECT_LE(bar.thumbRect().bottom(), 100);
        }
    }
}

TEST(PlatformScrollbarGeometry, SetRectGivesAZeroThicknessFivePixelsAndKeepsAnEqualRect)
{
    PlatformScrollbar vertical(nullptr, VerticalScrollbar, RegularScrollbar);
    vertical.setRect(IntRect(235, 0, 0, 320));
    EXPECT_EQ(IntRect(235, 0, 5, 320), vertical.frameRect());
    PlatformScrollbar horizontal(nullptr, HorizontalScrollbar, RegularScrollbar);
    // Half of the content is visible, so the thumb is 240 x 240 / 480 = 120 long once the
    // rectangle is set. The proportion may be given before the rectangle.
    horizontal.setProportion(240, 480);
    horizontal.setRect(IntRect(0, 315, 240, 0));
    EXPECT_EQ(IntRect(0, 315, 240, 5), horizontal.frameRect());
    EXPECT_EQ(IntRect(0, 315, 120, 5), horizontal.thumbRect());
    EXPECT_EQ(IntRect(0, 315, 240, 5), horizontal.trackRect());
    // The clip rectangle has the bar's size but starts at 0, 0, whereas the track and the thumb
    // keep the bar's own position.
    EXPECT_EQ(IntRect(0, 0, 240, 5), horizontal.windowClipRect());
}

TEST_F(ScrollbarPaint, TouchBarPaintsItsTrackLinesThenItsThumb)
{
    PlatformScrollbar bar(nullptr, VerticalScrollbar, RegularScrollbar);
    bar.setRect(IntRect(0, 0, 5, 100));
    // An empty damage rectangle does not suppress painting: the pixels below are expected to show
    // the track.
    bar.paint(m_context.get(), IntRect());
    // Without a total only the track: white with three lines at 2, 3 and 4 across.
    EXPECT_EQ(0xFFFFFFu, at(0, 50));
    EXPECT_EQ(0xFFFFFFu, at(1, 50));
    EXPECT_EQ(0x84C5FFu, at(2, 50));
    EXPECT_EQ(0x0F41CDu, at(3, 50));
    EXPECT_EQ(0x84C5FFu, at(4, 50));
    bar.setProportion(25, 100);
    // A quarter of the content at position 50 of 100 places the thumb on rows 50 to 74 of the
    // track.
    bar.setValue(50);
    bar.paint(m_context.get(), IntRect(0, 0, 20, 120));
    // The thumb (50..75) is filled one pixel across, its lines shortened by a pixel at each end.
    EXPECT_EQ(0x052E8Du, at(1, 50));
    // Row 50 still shows the fill because the lines start one row later, at 51; row 73 is likewise
    // the last one they reach.
    EXPECT_EQ(0x052E8Du, at(2, 50));
    EXPECT_EQ(0x4679FFu, at(2, 51));
    EXPECT_EQ(0x84C5FFu, at(3, 60));
    EXPECT_EQ(0x4679FFu, at(4, 73));
    EXPECT_EQ(0x052E8Du, at(5, 60)) << "the fill is moved one pixel across the bar";
    EXPECT_EQ(0x0F41CDu, at(3, 40)) << "the track outside the thumb";
}

TEST_F(ScrollbarPaint, ThemeGivesShortBarsNoTrackAndPaintsTrackAndFramedThumb)
{
    ScrollbarTheme* theme = ScrollbarTheme::nativeTheme();
    // The theme is a single shared object, so asking again must give the same pointer.
    ASSERT_EQ(theme, ScrollbarTheme::nativeTheme());
    EXPECT_EQ(5, theme->scrollbarThickness(SmallScrollbar));
    Scrollbar shortBar(nullptr, VerticalScrollbar, RegularScrollbar);
    // Length decides whether there is a track: 9 pixels give neither track nor thumb, while 10
    // give a track over the whole bar.
    shortBar.setFrameRect(IntRect(0, 0, 5, 9));
    shortBar.setProportion(5, 50);
    EXPECT_TRUE(theme->trackRect(&shortBar).isEmpty());
    EXPECT_FALSE(theme->hasThumb(&shortBar));
    shortBar.setFrameRect(IntRect(0, 0, 5, 10));
    EXPECT_EQ(IntRect(0, 0, 5, 10), theme->trackRect(&shortBar));
    EXPECT_TRUE(theme->hasThumb(&shortBar));

    Scrollbar bar(nullptr, VerticalScrollbar, RegularScrollbar);
    // Placed at x = 10, which leaves the columns to its left black for the last check. The thumb
    // covers rows 75 to 99, so row 10 shows the bare track.
    bar.setFrameRect(IntRect(10, 0, 5, 100));
    bar.setProportion(50, 200);
    bar.setValue(150);
    bar.paint(m_context.get(), IntRect(0, 0, 20, 120));
    EXPECT_EQ(0x393939u, at(12, 10)) << "track";
    // The thumb is the last quarter: a dark frame around a light inside.
    EXPECT_EQ(0x636363u, at(10, 90));
    EXPECT_EQ(0xACACACu, at(12, 90));
    // Column 12 is light inside the thumb at row 90 but dark here, because row 99 is the frame's
    // bottom edge.
    EXPECT_EQ(0x636363u, at(12, 99));
    EXPECT_EQ(0x000000u, at(5, 50)) << "nothing outside the bar";
}

TEST(ScrollViewGeometry, ScrollByStopsAtTheEndAndAtTheOrigin)
{
    ScrollView view;
    view.setFrameRect(IntRect(0, 0, 100, 100));
    view.setContentsSize(IntSize(300, 250));
    // The steps build on one another, as the view is not reset. The furthest position is contents
    // minus frame, 300 - 100 = 200 by 250 - 100 = 150; from there -60 gives 140, and -1000 stops
    // at 0.
    struct Step {
        IntSize delta;
        IntPoint position;
    } steps[] = {
        { IntSize(50, 20), IntPoint(50, 20) },
        { IntSize(500, 500), IntPoint(200, 150) },
        { IntSize(10, 10), IntPoint(200, 150) },
        { IntSize(-60, -1000), IntPoint(140, 0) },
    };
    for (const Step& step : steps) {
        view.scrollBy(step.delta);
        EXPECT_EQ(step.position, view.scrollPosition());
    }
}

TEST(ZoomedGeometry, SmallSizesStayOnePixelAndTheRestRoundHalfUp)
{
    // 0.33 becomes 1 although adding a half gives only 0.83, so small sizes do not vanish, while
    // 0.2 still becomes 0. The result for -1.7 fits adding a half and cutting toward zero: -1.2
    // becomes -1, not -2.
    struct Case {
        float value;
        int rounded;
    } cases[] = { { 0.2f, 0 }, { 0.33f, 1 }, { 0.9f, 1 }, { 1.4f, 1 }, { 1.5f, 2 }, { -1.7f, -1 }, { 0.0f, 0 }, { 239.5f, 240 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.rounded, roundZoomedValue(c.value)) << c.value;
}

TEST(ScreenQueries, AWidgetOutsideAPageHasNoDepthAndItsOwnRectangle)
{
    ScrollView view;
    view.setFrameRect(IntRect(3, 4, 240, 320));
    // A view that belongs to no page has no screen to ask, so -1 stands for an unknown depth. The
    // rectangle queries fall back to the view's own frame, and to an empty rectangle for a null
    // widget.
    EXPECT_EQ(-1, screenDepth(&view));
    EXPECT_EQ(-1, screenDepthPerComponent(&view));
    EXPECT_FALSE(screenIsMonochrome(&view));
    EXPECT_EQ(FloatRect(3, 4, 240, 320), screenRect(&view));
    EXPECT_EQ(FloatRect(3, 4, 240, 320), screenAvailableRect(&view));
    EXPECT_EQ(FloatRect(), screenRect(nullptr));
}

} // namespace
