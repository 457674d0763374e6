#include "tests/control/support/ControlFixture.h"

#include "control/WebBackingStore.h"
#include "control/WebControlModule.h"
#include "port/platform/qvb/PlatformScrollbar.h"
#include "sim/SimGraphics.h"

#include <string>

using namespace WebControl;
using WebCore::IntPoint;
using WebCore::IntRect;
using WebCore::IntSize;

namespace controltest {

// The bands' colours as an RGB565 bitmap holds them, low bits set.
const uint32_t Red = 0xFFFF0000u | 0x070307;
const uint32_t Green = 0xFF00FF00u | 0x070307;
const uint32_t Blue = 0xFF0000FFu | 0x070307;
const uint32_t Yellow = 0xFFFFFF00u | 0x070307;

// A page of numbered coloured bands, 60 pixels high each, taller than the window.
std::string bandsPage(int bands)
{
    static const char* const colours[] = { "#ff0000", "#00ff00", "#0000ff", "#ffff00" };
    std::string html = "<html><body style='margin:0'>";
    for (int i = 0; i < bands; ++i)
        html += std::string("<div style='height:60px;background:") + colours[i % 4] + "'>band " + std::to_string(i) + "</div>";
    return html + "</body></html>";
}

class BackingStoreTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        page("http://test/bands.html", bandsPage(20));
    }

    krtsim::SimGraphics& graphics() { return *platform().find<krtsim::SimGraphics>(); }

    // A browser control over a real window of the given size.
    IControl* createShown(int width, int height, const char* kind = "Browser")
    {
        KrtHandle window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, width, height });
        void* out = nullptr;
        if (CreateIControl(kind, window, 0, 0, width, height, &out, 0, nullptr, nullptr) != 1)
            return nullptr;
        auto* control = static_cast<IControl*>(out);
        m_controls.push_back(control);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
        return control;
    }

    WebBackingStore* store(IControl* control) { return impl(control)->backingStore(); }
    // A pixel of the bitmap, as one of the bands' colours.
    uint32_t bitmapPixel(IControl* control, int x, int y) { return graphics().gcBitmap(store(control)->gc())->argb(x, y) | 0x070307; }

    qvbtest::RecordingListener host;
};

TEST_F(BackingStoreTest, BitmapSizeFollowsTheKindAndTheLargeFlag)
{
    IControl* browser = createShown(240, 320);
    IControl* messenger = createShown(240, 320, "Messenger");
    ASSERT_TRUE(browser && messenger);
    EXPECT_EQ(store(browser)->bitmapSize(), IntSize(240, 320));
    store(browser)->setLarge(true);
    EXPECT_EQ(store(browser)->bitmapSize(), IntSize(720, 960));
    store(messenger)->RotateBackingStore(0, 0, 240, 320, true);
    EXPECT_EQ(store(messenger)->bitmapSize(), IntSize(480, 2240));
    EXPECT_TRUE(store(browser)->checkInvariants());
}

TEST_F(BackingStoreTest, APageIsPaintedIntoTheBitmapAndCopiedToTheWindow)
{
    IControl* control = createShown(240, 320);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(loadAndWait(control, host, "http://test/bands.html"));
    ASSERT_EQ(control->paintScreen(0, 0, 240, 320), WEBCONTROL_OK);
    EXPECT_EQ(bitmapPixel(control, 200, 30), Red);
    EXPECT_EQ(bitmapPixel(control, 200, 90), Green);
    EXPECT_EQ(graphics().panel().argb(200, 90) | 0x070307, Green) << "the window shows the bitmap";
    EXPECT_TRUE(store(control)->checkInvariants());
}

TEST_F(BackingStoreTest, ScrollingCopiesTheBitmapAndPaintsOnlyTheNewStrip)
{
    IControl* control = createShown(240, 320);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    backing->updateBackingStore(true);
    uint64_t before = backing->paintedPixels();

    backing->scrollBy(0, 60);
    EXPECT_EQ(backing->viewRect().y(), 60);
    EXPECT_TRUE(backing->checkInvariants());
    // The strip that came in is 60 rows (plus the 2-pixel margin of an invalidation, cut to
    // the bitmap), far less than the whole bitmap.
    uint64_t painted = backing->paintedPixels() - before;
    EXPECT_GE(painted, 240u * 60);
    EXPECT_LE(painted, 242u * 62);
    EXPECT_EQ(bitmapPixel(control, 200, 30), Green) << "band 1 moved to the top";
    EXPECT_EQ(bitmapPixel(control, 200, 290), Green) << "band 5 painted in the new strip";
    EXPECT_EQ(bitmapPixel(control, 200, 130), Yellow) << "band 3 copied from below";
}

TEST_F(BackingStoreTest, RepaintsWhileLoadingAreThrottledToOnePerPeriod)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    // Not loading: every request paints at once.
    backing->invalidateContentRect(IntRect(0, 0, 10, 10));
    uint64_t before = backing->paintedPixels();
    backing->repaintRequest();
    EXPECT_GT(backing->paintedPixels(), before);

    backing->resetForNewPage();
    backing->invalidateContentRect(IntRect(0, 0, 10, 10));
    before = backing->paintedPixels();
    backing->repaintRequest();
    uint64_t first = backing->paintedPixels();
    EXPECT_GT(first, before) << "the first request while loading paints at once";
    backing->invalidateContentRect(IntRect(0, 20, 10, 10));
    backing->repaintRequest();
    backing->invalidateContentRect(IntRect(0, 40, 10, 10));
    backing->repaintRequest();
    EXPECT_EQ(backing->paintedPixels(), first) << "later requests wait for the timer";
    platform().windowManager().runFor(4900);
    EXPECT_EQ(backing->paintedPixels(), first);
    platform().windowManager().runFor(200);
    EXPECT_GT(backing->paintedPixels(), first) << "one update when the timer fires";
    backing->loadFinished();
}

TEST_F(BackingStoreTest, SubPixelScrollsCarryTheirRemainder)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    backing->scrollBy(0, 0.4f);
    backing->scrollBy(0, 0.4f);
    EXPECT_EQ(backing->viewRect().y(), 0);
    backing->scrollBy(0, 0.4f);
    EXPECT_EQ(backing->viewRect().y(), 1);
    EXPECT_FALSE(backing->canScrollVertically(-1000) && backing->viewRect().y() == 0);
}

TEST_F(BackingStoreTest, ZoomMapsWindowPixelsToContentAndKeepsTheInvariants)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    ASSERT_TRUE(backing->setZoom(2.0f, -1, -1));
    EXPECT_FLOAT_EQ(backing->zoom(), 2.0f);
    IntPoint view = backing->viewRect().location();
    EXPECT_EQ(backing->viewToContent(IntPoint(10, 10)), IntPoint(view.x() + 5, view.y() + 5));
    EXPECT_EQ(backing->contentToView(IntPoint(view.x() + 5, view.y() + 5)), IntPoint(10, 10));
    EXPECT_TRUE(backing->checkInvariants());
}

TEST_F(BackingStoreTest, AHistoryStepBackRestoresTheScrollPositionAndZoom)
{
    page("http://test/other.html", "<html><body>other</body></html>");
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    ASSERT_TRUE(backing->setZoom(2.0f, -1, -1));
    backing->scrollBy(0, 120 - backing->viewRect().y());
    ASSERT_EQ(backing->viewRect().y(), 120);
    ASSERT_TRUE(loadAndWait(control, host, "http://test/other.html"));
    EXPECT_FLOAT_EQ(backing->zoom(), 1.0f) << "a new page starts at the default zoom";
    EXPECT_EQ(backing->viewRect().y(), 0);

    size_t before = host.linesOf("notify 4").size();
    ASSERT_EQ(impl(control)->goBack(), WEBCONTROL_OK);
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 4").size() > before; }));
    EXPECT_FLOAT_EQ(backing->zoom(), 2.0f);
    EXPECT_EQ(backing->viewRect().y(), 120);
    EXPECT_TRUE(backing->checkInvariants());
}

TEST_F(BackingStoreTest, ResizeAndRotationRebuildAtTheNewGeometry)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    ASSERT_EQ(control->rotateScreen(0, 0, 320, 240), WEBCONTROL_OK);
    EXPECT_EQ(store(control)->bitmapSize(), IntSize(320, 240));
    control->paintScreen(0, 0, 320, 240);
    EXPECT_EQ(bitmapPixel(control, 300, 30), Red);
    EXPECT_EQ(bitmapPixel(control, 300, 200), Yellow);
    EXPECT_TRUE(store(control)->checkInvariants());
}

TEST_F(BackingStoreTest, ASmallHeapKeepsTheBitmapAtTheViewSize)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    backing->setLarge(true);
    ASSERT_EQ(backing->bitmapSize(), IntSize(720, 960));
    EXPECT_TRUE(backing->useMiniBackingStore());
    EXPECT_EQ(backing->bitmapSize(), IntSize(240, 320));
    backing->updateBackingStore(true);
    EXPECT_EQ(bitmapPixel(control, 200, 30), Red) << "the page is still shown";
    EXPECT_TRUE(backing->checkInvariants());
}

} // namespace controltest

namespace controltest {

const uint32_t White = 0xFFFFFFFFu;

TEST_F(BackingStoreTest, TouchScrollBarsShowAfterAScrollAndGoWhenTheirTimeIsUp)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    // The zero-delay work after a load (the backing store's re-fit) runs before the user scrolls.
    platform().windowManager().runFor(10);
    WebBackingStore* backing = store(control);
    backing->scrollByPixels(0, 0);
    EXPECT_FALSE(backing->touchScrollBarsShown()) << "a scroll that moves nothing shows no bars";

    backing->scrollByPixels(0, 60);
    ASSERT_TRUE(backing->touchScrollBarsShown());
    control->paintScreen(0, 0, 240, 320);
    // Band 6 (blue) stands at window row 300; the vertical bar covers the right five columns.
    EXPECT_EQ(graphics().panel().argb(200, 300) | 0x070307, Blue);
    EXPECT_EQ(graphics().panel().argb(235, 300) | 0x070307, White) << "the bar's track";
    EXPECT_EQ(backing->verticalScrollbar()->x(), 235);
    EXPECT_EQ(backing->horizontalScrollbar()->width(), 0) << "a page as wide as the window has no horizontal bar";

    platform().windowManager().runFor(2100);
    EXPECT_FALSE(backing->touchScrollBarsShown());
    EXPECT_EQ(graphics().panel().argb(235, 300) | 0x070307, Blue) << "the page is back under the bar";
}

TEST_F(BackingStoreTest, LiveZoomShowsAScaledPreviewUntilTheZoomIsSet)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    control->paintScreen(0, 0, 240, 320);
    ASSERT_TRUE(backing->liveZoom(2.0f, 0, 0));
    EXPECT_TRUE(backing->isLiveZoomRunning());
    // Window row 100 shows content row 50 (band 0) while the bitmap keeps zoom 1.
    EXPECT_EQ(graphics().panel().argb(200, 100) | 0x070307, Red);
    EXPECT_EQ(bitmapPixel(control, 200, 100), Green);
    EXPECT_FLOAT_EQ(backing->zoom(), 1.0f);

    ASSERT_TRUE(backing->setZoom(2.0f, 0, 0));
    EXPECT_FALSE(backing->isLiveZoomRunning());
    EXPECT_TRUE(backing->checkInvariants());
}

TEST_F(BackingStoreTest, ZoomToggleGoesBetweenTheWholePageAndOneToOne)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    backing->setLarge(true);
    ASSERT_TRUE(backing->setZoom(1.0f, -1, -1));
    // A page exactly as wide as the window: the whole-page zoom stops at one half.
    ASSERT_TRUE(backing->zoomToggle(IntPoint(120, 600)));
    EXPECT_FLOAT_EQ(backing->zoom(), 0.5f);
    EXPECT_TRUE(backing->checkInvariants());
    ASSERT_TRUE(backing->zoomToggle(IntPoint(120, 600)));
    EXPECT_FLOAT_EQ(backing->zoom(), 1.0f);

    backing->setFitZoom(0.75f);
    ASSERT_TRUE(backing->zoomToggle(IntPoint(120, 600)));
    EXPECT_FLOAT_EQ(backing->zoom(), 0.75f) << "a fit zoom set by the host wins";
    ASSERT_TRUE(backing->zoomToggle(IntPoint(120, 600)));
    EXPECT_FLOAT_EQ(backing->zoom(), 0.75f);
}

TEST_F(BackingStoreTest, OnlyA32BitDisplayLeavesThePageBaseTransparent)
{
    page("http://test/short.html", "<html><body style='margin:0'><div style='height:60px;background:#ff0000'>x</div></body></html>");
    for (int depth : { 16, 32 }) {
        SCOPED_TRACE(depth);
        graphics().setScreenDepth(depth);
        IControl* control = createShown(240, 320);
        ASSERT_TRUE(control && loadAndWait(control, host, "http://test/short.html"));
        control->paintScreen(0, 0, 240, 320);
        uint32_t band = graphics().gcBitmap(store(control)->gc())->argb(200, 30);
        uint32_t below = graphics().gcBitmap(store(control)->gc())->argb(200, 200);
        EXPECT_EQ(band | 0x070307, Red);
        EXPECT_EQ(below >> 24, depth == 32 ? 0u : 0xFFu) << "the page's base";
    }
}

} // namespace controltest

namespace controltest {

class SmallHeapBackingStoreTest : public BackingStoreTest {
protected:
    krtsim::PlatformSettings settings() override
    {
        krtsim::PlatformSettings small = BackingStoreTest::settings();
        small.heapSize = 4u << 20;
        return small;
    }
};

TEST_F(SmallHeapBackingStoreTest, TheLargeBitmapIsRefusedAndThePageIsStillShown)
{
    IControl* control = createShown(240, 320);
    ASSERT_TRUE(control && loadAndWait(control, host, "http://test/bands.html"));
    WebBackingStore* backing = store(control);
    backing->setLarge(true);
    EXPECT_EQ(backing->bitmapSize(), IntSize(240, 320));
    EXPECT_TRUE(backing->bitmapNotGrown());
    ASSERT_EQ(control->paintScreen(0, 0, 240, 320), WEBCONTROL_OK);
    EXPECT_EQ(graphics().panel().argb(200, 30) | 0x070307, Red);
    EXPECT_EQ(graphics().panel().argb(200, 90) | 0x070307, Green);
    EXPECT_TRUE(backing->checkInvariants());
}

} // namespace controltest
