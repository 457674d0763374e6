// The backing store's pixel copy: scrolling inside one GC, copies between GCs of both depths,
// clipping to the source's clip rectangle and staying inside both bitmaps.
#include "platform/QVBalGraphics.h"

#include "sim/SimGraphics.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <vector>

namespace {

using krtsim::SimBitmap;

class CopyGC : public qvbtest::UnattachedPlatformTest {
protected:
    krtsim::SimGraphics& graphics() { return *platform().find<krtsim::SimGraphics>(); }

    // A memory GC whose every pixel is distinct: a model of what it holds follows each copy.
    QVBalGCHandle makePatterned(int w, int h, int bits, std::vector<uint32_t>& model)
    {
        QVBalGCHandle gc = bits == 32 ? QVBalCreateMemGC32(-1, 0, 0, w, h) : QVBalCreateMemGC(-1, 0, 0, w, h);
        EXPECT_NE(gc, QVBAL_INVALID_GC);
        SimBitmap* bitmap = graphics().gcBitmap(gc);
        model.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Colours that RGB565 holds exactly, so models compare across depths.
                uint32_t argb = krtsim::rgb565ToArgb(static_cast<uint16_t>(x * 2113 + y * 977 + bits));
                bitmap->setArgb(x, y, argb);
                model[static_cast<size_t>(y) * w + x] = bitmap->argb(x, y);
            }
        }
        return gc;
    }

    static void copyModel(std::vector<uint32_t>& dst, int dstW, int dx, int dy, const std::vector<uint32_t>& src, int srcW,
        int sx, int sy, int w, int h)
    {
        std::vector<uint32_t> from = src;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                dst[static_cast<size_t>(dy + y) * dstW + dx + x] = from[static_cast<size_t>(sy + y) * srcW + sx + x];
        }
    }

    void expectPixels(QVBalGCHandle gc, const std::vector<uint32_t>& model, const char* what)
    {
        SimBitmap* bitmap = graphics().gcBitmap(gc);
        int mismatches = 0;
        for (int y = 0; y < bitmap->height(); ++y) {
            for (int x = 0; x < bitmap->width(); ++x)
                mismatches += bitmap->argb(x, y) != model[static_cast<size_t>(y) * bitmap->width() + x];
        }
        EXPECT_EQ(mismatches, 0) << what;
    }
};

TEST_F(CopyGC, ScrollsInsideOneContextOfEachDepth)
{
    const int w = 37, h = 23;
    for (int bits : { 16, 32 }) {
        std::vector<uint32_t> model;
        QVBalGCHandle gc = makePatterned(w, h, bits, model);
        struct Move {
            int dx, dy, sx, sy, w, h;
            const char* what;
        };
        const Move moves[] = {
            { 0, 0, 0, 1, w, h - 1, "up one row" },
            { 0, 1, 0, 0, w, h - 1, "down one row" },
            { 0, 5, 0, 0, w, h - 5, "down five rows" },
            { 3, 0, 0, 0, w - 3, h, "right three pixels" },
            { 0, 0, 3, 0, w - 3, h, "left three pixels" },
            { 4, 2, 1, 0, 20, 15, "down and right" },
            { 1, 0, 6, 7, 25, 16, "up and left" },
            { 3, 7, 3, 7, 1, 1, "onto itself" },
        };
        for (const Move& m : moves) {
            EXPECT_EQ(QVBalCopyGC(gc, m.dx, m.dy, gc, m.sx, m.sy, m.w, m.h, 0), 1) << m.what;
            copyModel(model, w, m.dx, m.dy, model, w, m.sx, m.sy, m.w, m.h);
            expectPixels(gc, model, m.what);
        }
        QVBalDeleteGC(gc);
    }
}

TEST_F(CopyGC, CopiesBetweenContextsOfBothDepths)
{
    for (int srcBits : { 16, 32 }) {
        for (int dstBits : { 16, 32 }) {
            std::vector<uint32_t> srcModel, dstModel;
            QVBalGCHandle src = makePatterned(30, 20, srcBits, srcModel);
            QVBalGCHandle dst = makePatterned(17, 13, dstBits, dstModel);
            EXPECT_EQ(QVBalCopyGC(dst, 2, 3, src, 5, 4, 15, 10, 0), 1);
            copyModel(dstModel, 17, 2, 3, srcModel, 30, 5, 4, 15, 10);
            expectPixels(dst, dstModel, "copy between depths");
            // The destination's bitmap bounds the copy: one column too many copies nothing.
            EXPECT_EQ(QVBalCopyGC(dst, 3, 3, src, 0, 0, 15, 10, 0), 0);
            EXPECT_EQ(QVBalCopyGC(dst, 0, 0, src, 0, 0, 17, 14, 0), 0);
            expectPixels(dst, dstModel, "refused copies write nothing");
            QVBalDeleteGC(src);
            QVBalDeleteGC(dst);
        }
    }
}

TEST_F(CopyGC, ClipsTheSourceAndStaysInsideBothBitmaps)
{
    // A client GC of a window at (0, 0) 100 x 50: its clip is the window, its bitmap the screen.
    KrtHandle window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 100, 50 });
    QVBalGCHandle screen = QVBalCreateClientGC(window);
    ASSERT_NE(screen, QVBAL_INVALID_GC);
    SimBitmap* fb = graphics().gcBitmap(screen);
    for (int y = 0; y < fb->height(); ++y) {
        for (int x = 0; x < fb->width(); ++x)
            fb->setArgb(x, y, 0xFF000000u | (x & 0xF8) << 16 | (y & 0xFC) << 8);
    }
    std::vector<uint32_t> model;
    QVBalGCHandle dst = makePatterned(120, 60, 16, model);
    // 10 pixels wider than the clip at its right edge: 10 columns fewer, same position.
    EXPECT_EQ(QVBalCopyGC(dst, 0, 0, screen, 50, 10, 60, 20, 0), 1);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 50; ++x)
            model[static_cast<size_t>(y) * 120 + x] = fb->argb(50 + x, 10 + y);
    }
    expectPixels(dst, model, "clipped at the right");
    // Cut at the bottom as well.
    EXPECT_EQ(QVBalCopyGC(dst, 0, 30, screen, 0, 40, 10, 30, 0), 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            model[static_cast<size_t>(30 + y) * 120 + x] = fb->argb(x, 40 + y);
    }
    expectPixels(dst, model, "clipped at the bottom");
    EXPECT_EQ(QVBalCopyGC(dst, 0, 0, screen, 100, 0, 10, 10, 0), 0);
    EXPECT_EQ(QVBalCopyGC(dst, -1, 0, screen, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(QVBalCopyGC(dst, 0, 0, screen, 0, 0, 0, 10, 0), 0);
    expectPixels(dst, model, "refused copies write nothing");
    EXPECT_TRUE(platform().debug().traced("WebBackingStore::CopyGC : srcClipX(0), srcClipY(0), srcClipW(100), srcClipH(50)"));
}

TEST_F(CopyGC, DestinationOffsetsCountBeforeTheFitTest)
{
    // A client GC of a window at (200, 300) on a 240 x 320 screen draws with that offset.
    KrtHandle window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 200, 300, 40, 20 });
    QVBalGCHandle client = QVBalCreateClientGC(window);
    std::vector<uint32_t> model;
    QVBalGCHandle src = makePatterned(40, 20, 32, model);
    const SimBitmap& fb = graphics().frameBuffer();
    EXPECT_EQ(QVBalCopyGC(client, 0, 0, src, 0, 0, 40, 20, 0), 1);
    EXPECT_EQ(fb.argb(200, 300), model[0]);
    EXPECT_EQ(fb.argb(239, 319), model[19 * 40 + 39]);
    // Fits the bitmap in window coordinates, but not once the window's offset is added.
    EXPECT_EQ(QVBalCopyGC(client, 1, 0, src, 0, 0, 40, 20, 0), 0);
    EXPECT_EQ(QVBalCopyGC(client, 0, 1, src, 0, 0, 40, 20, 0), 0);
}

TEST_F(CopyGC, ThroughThePlatform)
{
    std::vector<uint32_t> srcModel, dstModel;
    QVBalGCHandle src = makePatterned(10, 10, 16, srcModel);
    QVBalGCHandle dst = makePatterned(10, 10, 32, dstModel);
    EXPECT_EQ(QVBalCopyGC(dst, 2, 2, src, 0, 0, 20, 20, 1), 1);
    copyModel(dstModel, 10, 2, 2, srcModel, 10, 0, 0, 8, 8);
    expectPixels(dst, dstModel, "graphics service copy clips to both");
}

} // namespace
