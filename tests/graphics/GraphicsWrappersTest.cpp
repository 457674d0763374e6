// GC, window and codec wrappers on the simulated graphics service, and PNG output of GCs.
#include "platform/QVBalGraphics.h"

#include "sim/SimGraphics.h"
#include "tests/support/PlatformFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

namespace {

// Runs the GC, window and codec wrappers against the simulated graphics service and compares their
// answers with what the simulator itself holds: frame buffer, panel, window records and bitmaps.
// The fixture's platform owns that service, and graphics() looks it up there, so handles made
// through the wrappers and through the simulator refer to the same objects. The PNG test sends a
// GC out to a file and reads it back with libpng, while the codec test feeds whole fixture files
// to the image queries.
class GraphicsWrappers : public qvbtest::UnattachedPlatformTest {
protected:
    krtsim::SimGraphics& graphics() { return *platform().find<krtsim::SimGraphics>(); }
};

// A file that cannot be opened gives an empty vector, not an error, so callers have to test for
// emptiness themselves.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST_F(GraphicsWrappers, ColourAndImageTypeTables)
{
    EXPECT_EQ(QVBalGetColorRGB565(0), 0x8410);
    EXPECT_EQ(QVBalGetColorRGB565(12), 0xF800);
    EXPECT_EQ(QVBalGetColorRGB565(17), 0x07FF);
    // Index 18 and the two out-of-range indexes, 99 and -1, give the same 0xC618, so a bad index
    // falls back to that colour.
    EXPECT_EQ(QVBalGetColorRGB565(18), 0xC618);
    EXPECT_EQ(QVBalGetColorRGB565(99), 0xC618);
    EXPECT_EQ(QVBalGetColorRGB565(-1), 0xC618);
    EXPECT_EQ(QVBalNormalizeImageType(0x123), 0x400040);
    EXPECT_EQ(QVBalNormalizeImageType(0x80008), 0x80008);
    EXPECT_EQ(QVBalNormalizeImageType(0), 0);
}

TEST_F(GraphicsWrappers, ContextRecords)
{
    // The window stands away from the screen's origin so that window and screen coordinates differ
    // in the checks below.
    KrtHandle window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 10, 20, 100, 80 });
    QVBalGCHandle client = QVBalCreateClientGC(window);
    QVBalGCHandle mem16 = QVBalCreateMemGC(window, 0, 0, 64, 32);
    QVBalGCHandle mem32 = QVBalCreateMemGC32(window, 0, 0, 8, 4);
    ASSERT_NE(client, QVBAL_INVALID_GC);
    ASSERT_NE(mem16, QVBAL_INVALID_GC);
    ASSERT_NE(mem32, QVBAL_INVALID_GC);
    EXPECT_EQ(QVBalCreateClientGC(12345), QVBAL_INVALID_GC);

    // Starting at -1 exposes a wrapper that reports success without writing its result.
    int x = -1, y = -1, w = -1, h = -1, bits = -1;
    EXPECT_TRUE(QVBalGetGCOriginX(client, &x));
    EXPECT_TRUE(QVBalGetGCOriginY(client, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(QVBalGetGCViewport(client, &w, &h, &x, &y));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(QVBalGetGCType(mem16), KRT_GC_KIND_BITMAP);
    EXPECT_NE(QVBalGetGCType(client), KRT_GC_KIND_BITMAP);
    // A client GC gives no depth; only the two memory GCs answer, with 16 and 32.
    EXPECT_FALSE(QVBalGetGCBitsPerPixel(client, &bits));
    EXPECT_TRUE(QVBalGetGCBitsPerPixel(mem16, &bits));
    EXPECT_EQ(bits, 16);
    EXPECT_TRUE(QVBalGetGCBitsPerPixel(mem32, &bits));
    EXPECT_EQ(bits, 32);
    EXPECT_TRUE(QVBalGetGCBitmapInfo(mem16, &w, &h, &bits));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    void* pixels = nullptr;
    EXPECT_TRUE(QVBalGetGCPixels(mem16, &pixels));
    // The wrapper hands out the bitmap's own storage, not a copy, so writes through the pointer
    // would change the GC.
    EXPECT_EQ(pixels, graphics().gcBitmap(mem16)->pixels());

    // A colour from the table fills and flushes to the display only through a client GC.
    EXPECT_TRUE(QVBalSetGCColor(client, 12));
    // The fill is in window coordinates: 5 x 5 at (0, 0) covers screen pixels (10, 20) to (14,
    // 24).
    EXPECT_TRUE(graphics().serviceTable()->GcFillRect(client, 0, 0, 5, 5));
    // Entry 12 is 0xF800 in RGB565, which widens to opaque red. The frame buffer has it at once,
    // the panel only after a flush.
    EXPECT_EQ(graphics().frameBuffer().argb(10, 20), 0xFFFF0000u);
    EXPECT_NE(graphics().panel().argb(10, 20), 0xFFFF0000u);
    // Flushing 2 x 2 reaches screen pixels (10, 20) to (11, 21), so (13, 23) is filled but not yet
    // shown.
    EXPECT_TRUE(QVBalFlushGCRect(client, 0, 0, 2, 2));
    EXPECT_EQ(graphics().panel().argb(11, 21), 0xFFFF0000u);
    EXPECT_NE(graphics().panel().argb(13, 23), 0xFFFF0000u);
    EXPECT_TRUE(QVBalFlushGC(client));
    // The last filled pixel, 10 + 4 and 20 + 4, appears once the whole GC is flushed.
    EXPECT_EQ(graphics().panel().argb(14, 24), 0xFFFF0000u);

    EXPECT_TRUE(QVBalBitBlt(mem32, 0, 0, client, 0, 0, 8, 4));
    // Column 4 is the last red one and row 3 the last row of the 8 x 4 target, so this pixel
    // proves the copy reached that far.
    EXPECT_EQ(graphics().gcBitmap(mem32)->argb(4, 3), 0xFFFF0000u);
    EXPECT_TRUE(QVBalDeleteGC(mem32));
    // The first delete ends the handle, so a second one is refused.
    EXPECT_FALSE(QVBalDeleteGC(mem32));
}

TEST_F(GraphicsWrappers, TopWindowAndUpdates)
{
    KrtHandle app = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 320 });
    KrtHandle other = graphics().createWindow(0x20001, { 0, 0, 240, 320 });
    // A newly created window goes on top of the earlier ones.
    EXPECT_EQ(QVBalGetTopWindow(), other);
    EXPECT_FALSE(QVBalIsWindowOnTop(app));
    EXPECT_TRUE(QVBalIsValidAppWindow(app));
    // The window's kind decides this, not its position: this one is on top and is still rejected.
    EXPECT_FALSE(QVBalIsValidAppWindow(other));
    EXPECT_FALSE(QVBalIsValidAppWindow(-1));

    EXPECT_TRUE(QVBalSetTopWindow(app));
    EXPECT_EQ(QVBalGetTopWindow(), app);
    EXPECT_TRUE(QVBalIsWindowOnTop(app));

    // An overlay on top leaves every window "on top"; an owned popup only its owner.
    KrtHandle overlay = graphics().createWindow(0x2000b, { 0, 0, 50, 50 });
    // The app window was raised above this one, so the answer is true only because of the overlay,
    // which is destroyed before the popup case.
    EXPECT_TRUE(QVBalIsWindowOnTop(other));
    graphics().destroyWindow(overlay);
    KrtHandle popup = graphics().createWindow(KRT_WINDOW_KIND_OWNED_POPUP, { 0, 0, 50, 50 }, app);
    EXPECT_TRUE(QVBalIsWindowOnTop(app));
    EXPECT_FALSE(QVBalIsWindowOnTop(other));
    graphics().destroyWindow(popup);

    int rect[4] = {};
    EXPECT_TRUE(QVBalGetWindowRect(app, rect));
    EXPECT_EQ(rect[2], 240);
    EXPECT_FALSE(QVBalGetWindowRect(999, rect));

    int paints = 0;
    // The callback holds the counter by reference, so it must not run after this test's body has
    // ended.
    graphics().window(app)->paint = [&](KrtHandle) { paints++; };
    // Updating a window with nothing invalid succeeds but does not paint; after an invalidation it
    // paints once and clears the flag.
    EXPECT_TRUE(QVBalUpdateWindow(app));
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(QVBalInvalidateWindow(app));
    EXPECT_TRUE(graphics().window(app)->invalid);
    EXPECT_TRUE(QVBalUpdateWindow(app));
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(graphics().window(app)->invalid);
    EXPECT_FALSE(QVBalInvalidateWindow(999));
    EXPECT_FALSE(QVBalUpdateWindow(999));
    EXPECT_FALSE(QVBalSetTopWindow(999));
}

TEST_F(GraphicsWrappers, ContextsAreWrittenAsPng)
{
    QVBalGCHandle gc = QVBalCreateMemGC(-1, 0, 0, 6, 4);
    krtsim::SimBitmap* bitmap = graphics().gcBitmap(gc);
    bitmap->fill({ 0, 0, 6, 4 }, 0xFF0000FF);
    // A different colour in the last pixel shows up swapped channels, rows or columns when the
    // file is read back.
    bitmap->setArgb(5, 3, 0xFFFF0000);
    std::string path = platform().root() + "/shot.png";
    ASSERT_TRUE(graphics().writeGcPng(gc, path));

    png_image image;
    // libpng's simplified API needs a zeroed structure with its version set before reading begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Beginning the read stores the file's own format here, so the wanted one is set afterwards
    // and before the buffer is sized: 6 x 4 x 4 = 96 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    EXPECT_EQ(image.width, 6u);
    EXPECT_EQ(image.height, 4u);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
    // Rows are packed without padding, so pixel (5, 3) starts at byte (3 * 6 + 5) * 4 = 92.
    const unsigned char* last = &rgba[(3 * 6 + 5) * 4];
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[2], 0);
}

TEST_F(GraphicsWrappers, CodecAnswersForRealFiles)
{
    std::vector<unsigned char> png = readFile(QVB_FIXTURES_DIR "/images/still.png");
    std::vector<unsigned char> gif = readFile(QVB_FIXTURES_DIR "/images/animated.gif");
    std::vector<unsigned char> jpeg = readFile(QVB_FIXTURES_DIR "/images/baseline.jpg");
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(QVBalGetImageType(png.data(), static_cast<int>(png.size())), 0x20000);
    EXPECT_EQ(QVBalGetImageType(gif.data(), static_cast<int>(gif.size())), 0x400000);
    EXPECT_EQ(QVBalGetImageType(jpeg.data(), static_cast<int>(jpeg.size())), 0x80000);
    const unsigned char junk[] = "not an image";
    // The size includes the string's terminating zero, 13 bytes in all.
    EXPECT_EQ(QVBalGetImageType(junk, sizeof(junk)), 0);
    int w = 0, h = 0, size = 0;
    EXPECT_TRUE(QVBalGetImageInfo(jpeg.data(), static_cast<int>(jpeg.size()), &w, &h, &size));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // The size is that of the decoded picture at four bytes a pixel, 12288, not the length of the
    // file.
    EXPECT_EQ(size, 64 * 48 * 4);
    EXPECT_FALSE(QVBalGetImageInfo(junk, sizeof(junk), &w, &h, &size));
}

} // namespace
