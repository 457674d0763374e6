// The cursor pictures of the resource folder: which one each cursor type shows, and drawing
// the current one onto screens of either depth.
#include "engine/platform/ScrollView.h"
#include "platform/QVBalGraphics.h"
#include "port/platform/graphics/Sgl/CursorSgl.h"
#include "sim/SimGraphics.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace WebCore;

namespace {

class CursorPicture : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        CursorSgl::loadCursorImages();
    }
    void TearDown() override
    {
        CursorSgl::unloadCursorImages();
        CursorSgl::setCurrentCursor(Cursor(Cursor::Pointer));
        qvbtest::PlatformTest::TearDown();
    }
    // How many pixels of the GC differ from its first pixel.
    static int markedPixels(QVBalGCHandle gc)
    {
        int width = 0, height = 0, bits = 0;
        void* pixels = nullptr;
        if (!QVBalGetGCBitmapInfo(gc, &width, &height, &bits) || !QVBalGetGCPixels(gc, &pixels))
            return -1;
        int bytes = bits / 8, marked = 0;
        const unsigned char* p = static_cast<const unsigned char*>(pixels);
        for (int i = 1; i < width * height; ++i)
            marked += std::memcmp(p, p + i * bytes, bytes) != 0;
        return marked;
    }
};

TEST_F(CursorPicture, EachTypeShowsItsPictureAtTheScreensOwnDepth)
{
    KrtHandle window = platform().find<krtsim::SimGraphics>()->createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 100, 80 });
    // Pixels drawn for the arrow, the I-beam and the hand differ; unknown kinds show the arrow.
    struct Case {
        Cursor::Type type;
        int picture;
    } cases[] = { { Cursor::Pointer, 0 }, { Cursor::IBeam, 1 }, { Cursor::Hand, 2 }, { Cursor::EastResize, 0 }, { Cursor::Wait, 0 } };
    for (bool deep : { false, true }) {
        SCOPED_TRACE(deep ? "32 bits" : "16 bits");
        int counts[3] = { -1, -1, -1 };
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.type));
            QVBalGCHandle gc = deep ? QVBalCreateMemGC32(window, 0, 0, 40, 40) : QVBalCreateMemGC(window, 0, 0, 40, 40);
            ASSERT_NE(QVBAL_INVALID_GC, gc);
            ScrollView widget;
            widget.setCursor(Cursor(c.type));
            EXPECT_EQ(c.type, CursorSgl::currentCursorType());
            ASSERT_TRUE(CursorSgl::drawCursor(IntRect(6, 6, 30, 30), gc, IntRect()));
            int marked = markedPixels(gc);
            EXPECT_GT(marked, 20);
            if (counts[c.picture] < 0)
                counts[c.picture] = marked;
            EXPECT_EQ(counts[c.picture], marked);
            QVBalDeleteGC(gc);
        }
        EXPECT_NE(counts[0], counts[1]);
        EXPECT_NE(counts[0], counts[2]);
        EXPECT_NE(counts[1], counts[2]);
    }
    // A clip keeps the picture inside it; without pictures nothing is drawn.
    QVBalGCHandle gc = QVBalCreateMemGC32(window, 0, 0, 40, 40);
    ASSERT_TRUE(CursorSgl::drawCursor(IntRect(6, 6, 30, 30), gc, IntRect(0, 0, 1, 1)));
    EXPECT_EQ(0, markedPixels(gc));
    CursorSgl::unloadCursorImages();
    EXPECT_FALSE(CursorSgl::drawCursor(IntRect(6, 6, 30, 30), gc, IntRect()));
    QVBalDeleteGC(gc);
    EXPECT_EQ(24, CursorSgl::cursorWidth());
    EXPECT_EQ(24, CursorSgl::cursorHeight());
}

} // namespace
