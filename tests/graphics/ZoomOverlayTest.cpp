// The zoom overlay drawn on a simulated screen from the resource file's pictures.
#include "platform/QVBalZoomUIKRT.h"

#include "platform/QVBalUtil.h"
#include "sim/SimGraphics.h"
#include "sim/SimResources.h"
#include "tests/support/PlatformFixture.h"

#include <algorithm>

namespace {

// The simulated pictures: icons 24 x 24, the bar 8 x 96, the popup 48 x 24.
class ZoomOverlay : public qvbtest::UnattachedPlatformTest {
protected:
    void SetUp() override
    {
        qvbtest::UnattachedPlatformTest::SetUp();
        window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 320 });
        screen = QVBalCreateClientGC(window);
        ASSERT_NE(screen, QVBAL_INVALID_GC);
    }
    void TearDown() override
    {
        QVBalFreeZoomBitmaps();
        QVBalSetZoomPopup(0);
        QVBalDeleteGC(screen);
        qvbtest::UnattachedPlatformTest::TearDown();
    }
    krtsim::SimGraphics& graphics() { return *platform().find<krtsim::SimGraphics>(); }
    QVBalZoomRect rect(int index)
    {
        QVBalZoomRect r {};
        QVBalZoomGetRect(index, &r);
        return r;
    }
    // Whether the screen's pixel at the centre of a rectangle is rgb (to the screen's RGB565).
    bool centreIs(const QVBalZoomRect& r, uint32_t rgb)
    {
        uint32_t pixel = graphics().gcBitmap(screen)->argb(r.x + r.width / 2, r.y + r.height / 2);
        for (int shift = 0; shift < 24; shift += 8) {
            int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
            if (difference > 8 || difference < -8)
                return false;
        }
        return true;
    }

    KrtHandle window { -1 };
    QVBalGCHandle screen { QVBAL_INVALID_GC };
};

TEST_F(ZoomOverlay, IconsStandBesideThePointAndWithinTheScreen)
{
    struct Case {
        int x, y;
        int iconX, inY, barY, outY;
    } cases[] = {
        { 200, 150, 146, 121, 150, 251 }, // right of the threshold: to the left of the point
        { 100, 150, 130, 121, 150, 251 }, // left of it: to the right
        { 100, 10, 130, 5, 34, 135 }, // near the top the zoom-in icon keeps 5 pixels
        { 100, 300, 130, 161, 190, 291 }, // near the bottom everything moves up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        ASSERT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, c.x, c.y, window), 1);
        EXPECT_EQ(rect(0).x, c.iconX);
        EXPECT_EQ(rect(1).x, c.iconX);
        EXPECT_EQ(rect(2).x, c.iconX);
        EXPECT_EQ(rect(0).y, c.inY);
        EXPECT_EQ(rect(2).y, c.barY);
        EXPECT_EQ(rect(1).y, c.outY);
        int bar[4];
        QVBalZoomGetBarRect(bar);
        EXPECT_EQ(bar[1], c.barY);
    }
    // The popup sits beside the icons, lifted above the bar, and is drawn only when enabled.
    QVBalSetZoomPopup(1);
    ASSERT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, 100, 150, window), 1);
    EXPECT_EQ(rect(3).x, 130 + 24 + 1);
    EXPECT_EQ(rect(3).y, 150 - 13);
    EXPECT_TRUE(centreIs(rect(3), 0xFFFFE0));
    EXPECT_TRUE(centreIs(rect(0), 0x2060C0));
}

TEST_F(ZoomOverlay, DraggingTurnsIntoAZoomValueWithinTheRange)
{
    struct Case {
        int dy;
        float value;
        int limit;
    } cases[] = {
        { 80, 1.5f, 0 }, // a quarter of the screen down
        { -80, 1.0f / 1.5f, 0 }, // and up
        { 400, 2.0f, 2 }, // past the maximum
        { -400, 0.5f, 1 }, // past the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        ASSERT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, 100, 150, window), 1);
        QVBalZoomRect in = rect(0);
        QVBalZoomRect out = rect(1);
        QVBalZoomMove(0, c.dy, window, 1.0f, 0.5f, 2.0f);
        EXPECT_FLOAT_EQ(QVBalZoomGetValue(), c.value);
        EXPECT_EQ(QVBalZoomGetLimit(), c.limit);
        // The icon on the side of the drag moves away from the bar unless the limit stopped it.
        if (c.dy > 0)
            EXPECT_EQ(rect(0).y, c.limit ? in.y : in.y - c.dy);
        else
            EXPECT_EQ(rect(1).y, c.limit ? out.y : std::min(out.y - c.dy, 320 - 24 - 5));
    }
    // At the maximum the zoom-in icon is drawn dimmed; dragging back moves it home first.
    ASSERT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, 100, 150, window), 1);
    QVBalZoomMove(0, 40, window, 1.0f, 0.5f, 2.0f);
    QVBalZoomMove(0, 400, window, 1.0f, 0.5f, 2.0f);
    ASSERT_EQ(DrawPageZoomedIcon(screen, window), 1);
    EXPECT_TRUE(centreIs(rect(0), 0xA0A0A0));
    QVBalZoomMove(0, -100, window, 1.0f, 0.5f, 2.0f);
    EXPECT_EQ(rect(0).y, 121);
    EXPECT_EQ(rect(1).y, 251);
    ASSERT_EQ(DrawPageZoomedIcon(screen, window), 1);
    EXPECT_TRUE(centreIs(rect(0), 0x2060C0));
}

TEST_F(ZoomOverlay, FailuresAndGivingTheBitmapsBack)
{
    // Without bitmaps or a GC nothing is drawn.
    EXPECT_EQ(DrawPageZoomedIcon(screen, window), 0);
    EXPECT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, 100, 150, 12345), 0);
    ASSERT_EQ(QVBalDrawZoomBitmap(QVBAL_INVALID_GC, 100, 150, window), 1);
    EXPECT_EQ(DrawPageZoomedIcon(QVBAL_INVALID_GC, window), 0);
    EXPECT_EQ(platform().find<krtsim::SimResources>()->loadedCount(), 6u);
    QVBalFreeZoomBitmaps();
    EXPECT_EQ(platform().find<krtsim::SimResources>()->loadedCount(), 0u);
    EXPECT_EQ(DrawPageZoomedIcon(screen, window), 0);
    // A screen without height gives no zoom rather than a division by zero.
    KrtHandle flat = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 0 });
    QVBalZoomResetState();
    QVBalZoomMove(0, 50, flat, 1.0f, 0.5f, 2.0f);
    EXPECT_EQ(QVBalZoomGetValue(), 0.0f);
}

} // namespace
