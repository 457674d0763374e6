// Drawing straight into the simulated platform's graphics contexts.
#include "engine/platform/graphics/GraphicsContext.h"
#include "platform/QVBalGraphics.h"
#include "platform/QVBalService.h"
#include "port/platform/sgl/PlatformGraphicsContext.h"
#include "sim/Platform.h"
#include "sim/SimGraphics.h"

#include <gtest/gtest.h>
#include <memory>

using namespace WebCore;

namespace {

class PlatformGC : public testing::Test {
protected:
    void SetUp() override
    {
        platform = std::make_unique<krtsim::Platform>(krtsim::PlatformSettings {});
        QVBalSetServiceTable(platform->table(), 7);
    }
    void TearDown() override
    {
        // The table belongs to the platform, so it is withdrawn before the platform is destroyed.
        QVBalSetServiceTable(nullptr, 0);
        platform.reset();
    }
    krtsim::SimGraphics& graphics() { return *platform->find<krtsim::SimGraphics>(); }

    // Fills a rectangle through a graphics context over the GC; false when painting was disabled.
    bool fill(QVBalGCHandle gc, bool withViewport, int format, const IntRect& rect, RGBA32 color)
    {
        PlatformGraphicsContext* platformContext = PlatformGraphicsContext::createForPlatformGC(gc, withViewport, format);
        if (!platformContext)
            return false;
        // Read inside the block below, because the GraphicsContext must be gone before the
        // platform context it draws through is destroyed.
        bool painted;
        {
            GraphicsContext context(platformContext);
            painted = !context.paintingDisabled();
            context.fillRect(FloatRect(rect), Color(color));
        }
        PlatformGraphicsContext::destroy(platformContext);
        return painted;
    }

    std::unique_ptr<krtsim::Platform> platform;
};

TEST_F(PlatformGC, DrawsIntoMemoryGCsAtTheirOwnDepth)
{
    KrtHandle window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 100, 80 });
    QVBalGCHandle mem16 = QVBalCreateMemGC(window, 0, 0, 64, 32);
    QVBalGCHandle mem32 = QVBalCreateMemGC32(window, 0, 0, 16, 8);
    ASSERT_NE(mem16, QVBAL_INVALID_GC);
    ASSERT_NE(mem32, QVBAL_INVALID_GC);

    EXPECT_TRUE(fill(mem16, false, PlatformGraphicsContext::RGB565, IntRect(10, 10, 200, 200), 0xFFFF0000));
    // The fill runs past the 64 by 32 bitmap and is cut at its last pixel. Pure red keeps its
    // exact value at 16 bits, so an equality check works.
    EXPECT_EQ(graphics().gcBitmap(mem16)->argb(63, 31), 0xFFFF0000u);
    EXPECT_NE(graphics().gcBitmap(mem16)->argb(9, 10), 0xFFFF0000u);

    EXPECT_TRUE(fill(mem32, false, PlatformGraphicsContext::ARGB8888, IntRect(0, 0, 4, 4), 0xFF00FF00));
    EXPECT_EQ(graphics().gcBitmap(mem32)->argb(3, 3), 0xFF00FF00u);

    // The control's pixel format differs from the GC's depth: nothing is drawn.
    uint32_t before = graphics().gcBitmap(mem32)->argb(10, 5);
    // (10, 5) was outside the earlier 4 by 4 fill but is inside this one, so a stray draw would
    // change it.
    EXPECT_FALSE(fill(mem32, false, PlatformGraphicsContext::RGB565, IntRect(0, 0, 16, 8), 0xFF0000FF));
    EXPECT_FALSE(fill(mem16, false, PlatformGraphicsContext::ARGB8888, IntRect(0, 0, 64, 32), 0xFF0000FF));
    EXPECT_EQ(graphics().gcBitmap(mem32)->argb(10, 5), before);
    EXPECT_EQ(graphics().gcBitmap(mem16)->argb(63, 31), 0xFFFF0000u);

    // A client GC draws into the display inside its window's drawing rectangle only.
    KrtHandle other = graphics().createWindow(KRT_WINDOW_KIND_APP, { 10, 20, 30, 40 });
    QVBalGCHandle client = QVBalCreateClientGC(other);
    int width = 0, height = 0, bits = 0;
    ASSERT_TRUE(QVBalGetGCBitmapInfo(client, &width, &height, &bits));
    // The format follows the depth the GC reports, since a mismatch would disable painting.
    int format = bits == 32 ? PlatformGraphicsContext::ARGB8888 : PlatformGraphicsContext::RGB565;
    EXPECT_TRUE(fill(client, true, format, IntRect(-5, -5, 500, 500), 0xFF0000FF));
    // The window at (10, 20), 30 wide and 40 high, covers display columns 10 to 39 and rows 20 to
    // 59; the checks sit on its corners and just beyond its sides.
    EXPECT_EQ(graphics().frameBuffer().argb(10, 20), 0xFF0000FFu);
    EXPECT_EQ(graphics().frameBuffer().argb(39, 59), 0xFF0000FFu);
    EXPECT_NE(graphics().frameBuffer().argb(40, 59), 0xFF0000FFu);
    EXPECT_NE(graphics().frameBuffer().argb(9, 20), 0xFF0000FFu);
    QVBalDeleteGC(client);

    // A handle that names no GC yields null rather than a context with painting disabled.
    EXPECT_EQ(PlatformGraphicsContext::createForPlatformGC(12345, false, PlatformGraphicsContext::RGB565), nullptr);
    QVBalDeleteGC(mem16);
    QVBalDeleteGC(mem32);
}

} // namespace
