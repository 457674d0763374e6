// Still images through the 2D library's decoders and the port's image source: real files
// compared with an independent decoder, damaged files, the memory gates, the sample size and
// the single-colour test.
#include "ImageTestSupport.h"

#include "engine/platform/FileSystem.h"
#include "memory/Allocator.h"
#include "platform/QVBalFile.h"
#include "port/platform/graphics/Sgl/SglImageSourceRec.h"
#include "sgl/SglImageDecoder.h"
#include "sgl/SglImageEncoder.h"
#include "tests/port/MemoryManagerScope.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace WebCore;
using namespace imagetest;

namespace {

// Decodes image files and in-memory bitmaps, draws them on a test canvas and checks the pixels.
// Bytes go into an image through imageFromBytes() or setData(); the canvas starts white, so a
// pixel that is still white serves as the sign that nothing was painted there. Other cases reach
// the limits: cut files, data arriving in pieces, a 3 MB heap and a large image that is sampled
// down. The small-heap fixture must set up the platform before its memory manager and take them
// down in reverse.
const char* const kPngTest = "/usr/share/doc/libpng-dev/examples/pngtest.png";

// Gives the largest of the three channel differences; alpha is left out. The casts to int come
// before the subtraction so that a smaller drawn value gives a negative number instead of
// wrapping. Example: 250, 10, 0 against 255, 8, 0 gives 5.
int channelDifference(SglPMColor drawn, const unsigned char* rgb)
{
    int worst = std::abs(static_cast<int>(SglColorGetR(drawn)) - rgb[0]);
    worst = std::max(worst, std::abs(static_cast<int>(SglColorGetG(drawn)) - rgb[1]));
    return std::max(worst, std::abs(static_cast<int>(SglColorGetB(drawn)) - rgb[2]));
}

// A progressive JPEG that cjpeg makes from the committed picture.
std::string progressiveJpeg()
{
    std::string path = scratchPath("quadrants-progressive.jpg");
    EXPECT_TRUE(run("cjpeg -progressive -quality 90 -outfile '" + path + "' '" QVB_IMAGE_FIXTURES "/quadrants.ppm'"));
    return path;
}

class ImageDecodingTest : public ImageTest { };

TEST_F(ImageDecodingTest, RealFilesDrawLikeAnIndependentDecoder)
{
    struct Case {
        std::string path;
        int width, height;
        // Largest difference allowed in a channel. JPEG gets 6 because decoders may round their
        // transforms and colour conversion differently; the GIF, BMP and WBMP cases must match
        // exactly.
        int tolerance;
    } cases[] = {
        { kPngTest, 91, 69, 2 }, // interlaced, palette with alpha
        { progressiveJpeg(), 48, 32, 6 },
        { QVB_FIXTURES_DIR "/images/still.png", 100, 100, 2 },
        { QVB_FIXTURES_DIR "/images/interlaced.png", 100, 100, 2 },
        { QVB_FIXTURES_DIR "/images/baseline.jpg", 64, 48, 6 },
        { QVB_FIXTURES_DIR "/images/progressive.jpg", 64, 48, 6 },
        { QVB_FIXTURES_DIR "/images/still.gif", 40, 30, 0 },
        { QVB_FIXTURES_DIR "/images/still.bmp", 20, 10, 0 },
        { QVB_FIXTURES_DIR "/images/still.wbmp", 30, 20, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ImageRef image = imageFromBytes(readFile(c.path));
        ASSERT_EQ(IntSize(c.width, c.height), image->size());
        EXPECT_EQ(1u, image->frameCount());
        // Three bytes a pixel, row by row: in an image 48 wide, pixel (5, 2) starts at (2 x 48 +
        // 5) x 3 = 303.
        std::vector<unsigned char> reference = referencePixels(c.path, c.width, c.height);
        ASSERT_FALSE(reference.empty());
        Canvas canvas(c.width, c.height);
        canvas.draw(image.get());
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                worst = std::max(worst, channelDifference(canvas.at(x, y), &reference[(static_cast<size_t>(y) * c.width + x) * 3]));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(ImageDecodingTest, DamagedFilesDrawWhatArrivedWithoutCrashing)
{
    for (const std::string& path : { std::string(kPngTest), progressiveJpeg(), std::string(QVB_FIXTURES_DIR "/images/baseline.jpg"),
             std::string(QVB_FIXTURES_DIR "/images/still.png") }) {
        std::vector<char> whole = readFile(path);
        // About 40 cuts per file: 4,000 bytes give a step of 100 and the lengths 1, 101 and so on
        // up to 3901. The minimum step of 1 keeps the loop moving for a file shorter than 40
        // bytes.
        for (size_t length = 1; length < whole.size(); length += std::max<size_t>(1, whole.size() / 40)) {
            SCOPED_TRACE(path + " cut at " + std::to_string(length));
            ImageRef image = imageFromBytes(std::vector<char>(whole.begin(), whole.begin() + length));
            Canvas canvas(8, 8);
            canvas.draw(image.get(), FloatRect(0, 0, 8, 8), FloatRect(0, 0, image->width(), image->height()));
        }
    }
    // A plain PNG cut in half: the top rows came and are drawn, the bottom ones stay as they were.
    std::vector<char> whole = readFile(QVB_FIXTURES_DIR "/images/still.png");
    ImageRef complete = imageFromBytes(whole);
    ImageRef half = imageFromBytes(std::vector<char>(whole.begin(), whole.begin() + whole.size() / 2));
    ASSERT_EQ(IntSize(100, 100), half->size());
    Canvas full(100, 100), cut(100, 100);
    full.draw(complete.get());
    cut.draw(half.get());
    EXPECT_EQ(full.at(50, 2), cut.at(50, 2));
    EXPECT_EQ(0xFFFFFFFFu, cut.at(50, 97));
}

TEST_F(ImageDecodingTest, PartialDataGivesTheSizeThenThePixelsWhenComplete)
{
    std::vector<char> bytes = readFile(QVB_FIXTURES_DIR "/images/baseline.jpg");
    ImageRef image = ImageRef::adopt(BitmapImage::create());
    // Two bytes hold only the JPEG start marker, so no size is available and setData() returns
    // false.
    RefPtr<SharedBuffer> buffer = SharedBuffer::create(bytes.data(), 2);
    EXPECT_FALSE(image->setData(buffer, false));
    // Everything but the last 100 bytes is enough for the size but not for drawing: this JPEG
    // paints nothing until setData() is told that the data is complete.
    size_t most = bytes.size() - 100;
    buffer->append(bytes.data() + 2, most - 2);
    EXPECT_TRUE(image->setData(buffer, false));
    EXPECT_EQ(IntSize(64, 48), image->size());
    Canvas canvas(64, 48);
    canvas.draw(image.get());
    EXPECT_EQ(0xFFFFFFFFu, canvas.at(10, 40)) << "nothing is drawn before all data is in";
    buffer->append(bytes.data() + most, bytes.size() - most);
    image->setData(buffer, true);
    canvas.draw(image.get());
    EXPECT_NE(0xFFFFFFFFu, canvas.at(10, 40));
}

// A 3 MB platform heap with the memory manager over it.
class SmallHeapImageTest : public ImageTest {
protected:
    krtsim::PlatformSettings settings() override
    {
        krtsim::PlatformSettings s = qvbtest::testPlatformSettings();
        s.heapSize = 3u << 20;
        return s;
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        m_memory = std::make_unique<porttest::MemoryManagerScope>();
    }
    void TearDown() override
    {
        m_memory.reset();
        ImageTest::TearDown();
    }

    std::unique_ptr<porttest::MemoryManagerScope> m_memory;
};

TEST_F(SmallHeapImageTest, AnImageTheHeapCannotHoldIsRefused)
{
    // An 8000 x 8000 PNG header: 256 MB decoded.
    std::vector<char> png = readFile(QVB_FIXTURES_DIR "/images/still.png");
    // 8000 is 0x1F40, stored big-endian as PNG requires. The width starts at byte 16, after the
    // 8-byte signature and the 4-byte length and 4-byte type of the first chunk; the height
    // follows at byte 20.
    const unsigned char side[4] = { 0, 0, 0x1F, 0x40 };
    std::copy(side, side + 4, png.begin() + 16);
    std::copy(side, side + 4, png.begin() + 20);
    ImageRef image = imageFromBytes(png);
    EXPECT_TRUE(image->size().isEmpty());
    EXPECT_EQ(0u, image->frameCount());
    // The shortage leaves its mark in this state bit, which the next test expects to stay clear.
    EXPECT_TRUE(WMM::Allocator::memoryState() & 16);
    EXPECT_GE(m_memory->shortages(), 1) << "the out-of-memory notifier hears of it";
}

TEST_F(SmallHeapImageTest, AJpegWhosePixelsDoNotFitKeepsItsSizeAndDrawsNothing)
{
    // 800 x 800 baseline: the header probe asks for 1.3 MB, the pixels need 2.6 MB.
    std::string ppm = scratchPath("gray.ppm"), jpeg = scratchPath("gray.jpg");
    ASSERT_TRUE(run("convert -size 800x800 xc:gray50 '" + ppm + "'"));
    ASSERT_TRUE(run("cjpeg -baseline -quality 50 -outfile '" + jpeg + "' '" + ppm + "'"));
    ImageRef image = imageFromBytes(readFile(jpeg));
    EXPECT_EQ(IntSize(800, 800), image->size());
    // The pixels need 800 x 800 x 4 = 2,560,000 bytes. Unlike the refused PNG, this image keeps
    // its size and the state bit stays clear; the failure shows only as a canvas that is still
    // white.
    EXPECT_FALSE(WMM::Allocator::memoryState() & 16);
    Canvas canvas(20, 20);
    canvas.draw(image.get(), FloatRect(0, 0, 20, 20), FloatRect(0, 0, 800, 800));
    EXPECT_EQ(0xFFFFFFFFu, canvas.at(10, 10));
}

TEST_F(ImageDecodingTest, ALargeImageIsSubsampledWithinThreeMegabytesAndGivesItsPixelsBack)
{
    // 2000 x 2000 x 4 = 16,000,000 bytes: sample size 4 (4,000,000, then 1,000,000 bytes).
    SglBitmap big;
    big.setConfig(SglBitmap::kARGB_8888_Config, 2000, 2000);
    ASSERT_TRUE(big.allocPixels());
    big.eraseColor(0xFF0000FF);
    std::vector<uint8_t> png;
    ASSERT_TRUE(SglImageEncoder::EncodeBitmap(big, SglImageEncoder::kPNG_Type, &png));
    big.reset();
    ImageRef image = imageFromBytes(std::vector<char>(png.begin(), png.end()));
    // The image goes on reporting 2000 x 2000 while its frame is 500 x 500. Source rectangles
    // therefore use full-size coordinates: 1000 to 2000 below covers 250 to 500 of the frame.
    EXPECT_EQ(IntSize(2000, 2000), image->size());
    const SglBitmap* frame = image->nativeImageForCurrentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(500, frame->width());
    EXPECT_EQ(500, frame->height());
    Canvas canvas(40, 40);
    canvas.draw(image.get(), FloatRect(0, 0, 40, 40), FloatRect(1000, 1000, 1000, 1000));
    EXPECT_EQ(0xFF0000FFu, canvas.at(20, 20));
    auto pixels = dynamic_cast<SglImageRef*>(frame->pixelRef());
    ASSERT_TRUE(pixels);
    EXPECT_FALSE(pixels->hasDecodedPixels()) << "decoded pixels are given back after drawing into a 32-bit canvas";
    // The first draw gave its pixels back, so this one decodes again and the count reaches 2.
    canvas.draw(image.get(), FloatRect(0, 0, 40, 40), FloatRect(0, 0, 2000, 2000));
    EXPECT_EQ(2, pixels->decodeCount());
}

TEST_F(ImageDecodingTest, OnePixelImagesAreSingleColoured)
{
    // The classic spacer: a 1 x 1 GIF whose only pixel is transparent.
    static const unsigned char spacer[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4, 1,
        0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B };
    SglBitmap red565, halfRed;
    red565.setConfig(SglBitmap::kRGB_565_Config, 1, 1);
    ASSERT_TRUE(red565.allocPixels());
    *red565.getAddr16(0, 0) = 0xF800;
    // Pixels are stored premultiplied: alpha 0x80 with red 0x80 is full red at half opacity, so
    // solidColor() gives 0x80FF0000. Over white, green and blue keep 255 - 128 = 127, which is
    // 0x7F.
    halfRed.setConfig(SglBitmap::kARGB_8888_Config, 1, 1);
    ASSERT_TRUE(halfRed.allocPixels());
    *halfRed.getAddr32(0, 0) = 0x80800000;
    struct Case {
        const char* name;
        ImageRef image;
        RGBA32 color;
        SglPMColor drawn;
    } cases[] = {
        { "spacer GIF", imageFromBytes(std::vector<char>(spacer, spacer + sizeof(spacer))), 0x00000000, 0xFFFFFFFF },
        { "RGB565 red", ImageRef::adopt(BitmapImage::create(red565)), 0xFFFF0000, 0xFFFF0000 },
        { "half-transparent red", ImageRef::adopt(BitmapImage::create(halfRed)), 0x80FF0000, 0xFFFF7F7F },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(IntSize(1, 1), c.image->size());
        Canvas canvas(4, 4);
        canvas.draw(c.image.get(), FloatRect(0, 0, 4, 4), FloatRect(0, 0, 1, 1));
        EXPECT_TRUE(c.image->isSolidColor());
        EXPECT_EQ(c.color, c.image->solidColor().rgb());
        SglPMColor drawn = canvas.at(2, 2);
        // Each 8-bit channel may be off by 1 through rounding in the blend; comparing the whole
        // words would not allow that.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(static_cast<int>((c.drawn >> shift) & 0xFF), static_cast<int>((drawn >> shift) & 0xFF), 1);
    }
}

TEST_F(ImageDecodingTest, DrawingTakesTheStateAlphaAndTransferMode)
{
    SglBitmap blue;
    blue.setConfig(SglBitmap::kARGB_8888_Config, 2, 2);
    ASSERT_TRUE(blue.allocPixels());
    blue.eraseColor(0xFF0000FF);
    ImageRef image = ImageRef::adopt(BitmapImage::create(blue));
    Canvas canvas(8, 8);
    // Blue at half opacity over white: red is 0 x 0.5 + 255 x 0.5, about 128, and blue stays 255.
    canvas.context().setAlpha(0.5f);
    canvas.draw(image.get(), FloatRect(0, 0, 4, 4), FloatRect(0, 0, 2, 2));
    EXPECT_NEAR(128, static_cast<int>(SglColorGetR(canvas.at(1, 1))), 2);
    EXPECT_EQ(255u, SglColorGetB(canvas.at(1, 1)));
    canvas.context().setAlpha(1);
    // Clear mode writes transparent black whatever the source colour is, hence 0 and not white.
    canvas.draw(image.get(), FloatRect(4, 4, 4, 4), FloatRect(0, 0, 2, 2), CompositeClear);
    EXPECT_EQ(0u, canvas.at(5, 5));
    // A pattern repeats the 2 x 2 tile over the whole destination, with the state alpha.
    canvas.clear();
    canvas.context().setAlpha(0.5f);
    // The probes at (7, 7) and (0, 5) lie outside the first 2 x 2 tile, so they are painted only
    // if it repeats.
    image->drawPattern(&canvas.context(), FloatRect(0, 0, 2, 2), AffineTransform(), FloatPoint(0, 0), CompositeSourceOver,
        FloatRect(0, 0, 8, 8));
    EXPECT_NEAR(128, static_cast<int>(SglColorGetR(canvas.at(7, 7))), 2);
    EXPECT_NEAR(128, static_cast<int>(SglColorGetR(canvas.at(0, 5))), 2);
}

TEST_F(ImageDecodingTest, DataAddressesAreNotKept)
{
    ImageSource source;
    // A data address leaves the URL empty, and the same source still accepts an ordinary address
    // afterwards.
    source.setURL("data:image/gif;base64,R0lGOD");
    EXPECT_TRUE(source.url().isEmpty());
    source.setURL("http://example.com/a.gif");
    EXPECT_EQ(String("http://example.com/a.gif"), source.url());
}

TEST_F(ImageDecodingTest, TheMissingImageComesFromTheResourceFolder)
{
    // The loader returns an image object even when no file is found, so isNull() can be called on
    // it; adopt() takes over the reference.
    GraphicsRef<Image> none = GraphicsRef<Image>::adopt(Image::loadPlatformResource("missingImage"));
    EXPECT_TRUE(none->isNull()) << "no picture in the resource folder yet";
    std::vector<char> gif = readFile(QVB_FIXTURES_DIR "/images/still.gif");
    ASSERT_TRUE(makeAllDirectories("/User/Br/Rsrc/"));
    QVBalFileHandle file = QVBalFileOpen("/User/Br/Rsrc/missingImage.gif", QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    ASSERT_NE(QVBAL_INVALID_FILE_HANDLE, file);
    ASSERT_TRUE(QVBalFileWrite(file, gif.data(), static_cast<int>(gif.size())));
    QVBalFileClose(file);
    // The earlier miss is not remembered: the same name is looked up again and now finds the .gif
    // in the resource folder.
    GraphicsRef<Image> missing = GraphicsRef<Image>::adopt(Image::loadPlatformResource("missingImage"));
    EXPECT_EQ(IntSize(40, 30), missing->size());
    GraphicsRef<Image> other = GraphicsRef<Image>::adopt(Image::loadPlatformResource("nullPlugin"));
    EXPECT_TRUE(other->isNull());
}

} // namespace
