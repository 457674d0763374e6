// Paths, gradients' stop lists and image buffers.
#include "engine/platform/graphics/Gradient.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/ImageBuffer.h"
#include "engine/platform/graphics/Path.h"
#include "sgl/SglPath.h"
#include "sgl/SglShader.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace WebCore;

namespace {

// Drives the engine's drawing classes through their public calls, then checks the outcome either
// on the same object or on the sgl path or shader beneath it. Path tests compare hit tests, arc
// end points and bounds with values worked out by hand. Image buffer tests draw through the
// buffer's context or put bytes in, read them back with getImageData and compare single channels.
// That data holds four bytes a pixel in the order red, green, blue, alpha, so pixel (x, y) starts
// at (y * width + x) * 4. Each test builds its own objects and none depends on another having run.
TEST(Path, Contains)
{
    Path square;
    square.addRect(FloatRect(0, 0, 20, 20));
    EXPECT_TRUE(square.contains(FloatPoint(10, 10)));
    EXPECT_FALSE(square.contains(FloatPoint(25, 10)));
    Path offset;
    offset.addRect(FloatRect(11, 11, 20, 20));
    EXPECT_FALSE(offset.contains(FloatPoint(10, 10)));

    Path ring;
    ring.addRect(FloatRect(0, 0, 30, 30));
    // Both rectangles wind the same way, so (15, 15) has winding number 2: inside by the nonzero
    // rule, outside by even-odd. (5, 15) lies in the outer one alone and counts 1.
    ring.addRect(FloatRect(10, 10, 10, 10));
    EXPECT_TRUE(ring.contains(FloatPoint(15, 15), RULE_NONZERO));
    EXPECT_FALSE(ring.contains(FloatPoint(15, 15), RULE_EVENODD));
    EXPECT_TRUE(ring.contains(FloatPoint(5, 15), RULE_EVENODD));
    EXPECT_EQ(ring.platformPath()->getFillType(), SglPath::kWinding_FillType); // restored

    // Far-off coordinates are scaled into range.
    Path huge;
    huge.addRect(FloatRect(0, 0, 100000, 100000));
    EXPECT_TRUE(huge.contains(FloatPoint(99000, 50000)));
    Path triangle;
    triangle.moveTo(FloatPoint(0, 0));
    triangle.addLineTo(FloatPoint(200000, 0));
    triangle.addLineTo(FloatPoint(0, 200000));
    triangle.closeSubpath();
    EXPECT_TRUE(triangle.contains(FloatPoint(50000, 50000)));
    // This point is inside the triangle's bounding box but beyond the slanted edge, where x + y =
    // 200000, so a test of the bounds alone would get it wrong.
    EXPECT_FALSE(triangle.contains(FloatPoint(150000, 150000)));
    EXPECT_FALSE(Path().contains(FloatPoint(0, 0)));
}

TEST(Path, AddArcCases)
{
    struct Case {
        float start, end;
        bool anticlockwise;
        float lastX, lastY; // about a unit circle at (100, 100) of radius 10
        bool wholeCircle;
    } cases[] = {
        { 0, 2 * M_PI, false, 110, 100, true },
        { 0, static_cast<float>(-M_PI / 2), false, 100, 90, false }, // clockwise: 270 degrees round
        { 0, static_cast<float>(-M_PI / 2), true, 100, 90, false }, // anticlockwise: a quarter
        { 0, static_cast<float>(M_PI / 2), true, 100, 110, false }, // anticlockwise the long way
    };
    for (const Case& c : cases) {
        Path path;
        path.addArc(FloatPoint(100, 100), 10, c.start, c.end, c.anticlockwise);
        SglPoint last;
        ASSERT_TRUE(path.platformPath()->getLastPt(&last));
        EXPECT_NEAR(last.fX, c.lastX, 1e-3);
        EXPECT_NEAR(last.fY, c.lastY, 1e-3);
        FloatRect bounds = path.boundingRect();
        // With y pointing down, growing angles run clockwise. An end angle on the wrong side of
        // the start for the asked direction forces the arc round the far side: clockwise from 0 to
        // -90 degrees sweeps 270 and passes both y = 110 and y = 90.
        bool longWay = c.wholeCircle || (c.anticlockwise ? c.end > c.start : c.end < c.start);
        if (longWay) {
            // Three quarters or more reach three sides of the square.
            EXPECT_NEAR(bounds.height(), 20, 1e-3);
        } else {
            // The quarter from (110, 100) to (100, 90) is 10 high; the limit leaves a little slack
            // yet rules out the long way round.
            EXPECT_LT(bounds.height(), 11);
        }
    }
    Path joined;
    joined.moveTo(FloatPoint(0, 0));
    joined.addArc(FloatPoint(100, 100), 10, 0, M_PI / 2, false);
    int moves = 0;
    for (uint8_t verb : joined.platformPath()->verbs())
        moves += verb == SglPath::kMove_Verb;
    EXPECT_EQ(moves, 1); // the arc continues the contour
}

TEST(Path, ApplyAndBounds)
{
    Path path;
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(path.boundingRect().isEmpty());
    path.moveTo(FloatPoint(1, 2));
    path.addLineTo(FloatPoint(5, 2));
    path.addQuadCurveTo(FloatPoint(6, 6), FloatPoint(5, 8));
    path.addBezierCurveTo(FloatPoint(4, 9), FloatPoint(2, 9), FloatPoint(1, 8));
    path.closeSubpath();
    std::vector<PathElementType> types;
    // The lambda captures nothing so that it can convert to a plain function pointer; the vector
    // travels through the untyped info argument instead.
    path.apply(&types, [](void* info, const PathElement* e) { static_cast<std::vector<PathElementType>*>(info)->push_back(e->type); });
    std::vector<PathElementType> expected = { PathElementMoveToPoint, PathElementAddLineToPoint, PathElementAddQuadCurveToPoint,
        PathElementAddCurveToPoint, PathElementCloseSubpath };
    EXPECT_EQ(types, expected);
    // The bounds enclose the control points, not just the curve. The quadratic itself only reaches
    // x = 5.5, but its control point at x = 6 makes the width 5; likewise the cubic's controls at
    // y = 9 make the height 7.
    EXPECT_EQ(path.boundingRect(), FloatRect(1, 2, 5, 7));
    path.translate(FloatSize(10, 0));
    EXPECT_EQ(path.boundingRect().x(), 11);
}

TEST(Gradient, StopsCoverZeroToOne)
{
    Gradient* single = Gradient::create(FloatPoint(0, 0), FloatPoint(10, 0));
    single->addColorStop(0.5f, Color(0xFFFF0000));
    auto shader = static_cast<SglGradientShader*>(single->platformGradient());
    ASSERT_TRUE(shader);
    // A lone stop at 0.5 is extended to both ends with its own color, so the shader gets a full
    // range from 0 to 1.
    EXPECT_EQ(shader->positions(), (std::vector<SglScalar> { 0, 0.5f, 1 }));
    EXPECT_EQ(shader->colors(), (std::vector<SglColor> { 0xFFFF0000, 0xFFFF0000, 0xFFFF0000 }));
    EXPECT_EQ(single->platformGradient(), shader); // made once
    single->deref();

    Gradient* unsorted = Gradient::create(FloatPoint(0, 0), 0, FloatPoint(0, 0), 10);
    // The stops go in backwards. The shader must see them sorted, each color moving with its
    // position, and with 0 and 1 both present no extra stops are added.
    unsorted->addColorStop(1, Color(0xFF0000FF));
    unsorted->addColorStop(0, Color(0xFFFF0000));
    shader = static_cast<SglGradientShader*>(unsorted->platformGradient());
    EXPECT_EQ(shader->kind(), SglGradientShader::kTwoPointRadial_Kind);
    EXPECT_EQ(shader->positions(), (std::vector<SglScalar> { 0, 1 }));
    EXPECT_EQ(shader->colors()[0], 0xFFFF0000u);
    unsorted->deref();

    Gradient* none = Gradient::create(FloatPoint(0, 0), FloatPoint(10, 0));
    shader = static_cast<SglGradientShader*>(none->platformGradient());
    // Without stops there is still a shader, with two fully transparent colors.
    EXPECT_EQ(shader->colors(), (std::vector<SglColor> { 0, 0 }));
    none->deref();
}

TEST(ImageBuffer, ImageDataRoundTripsWithPremultiplication)
{
    bool success = false;
    auto buffer = ImageBuffer::create(IntSize(8, 8), success);
    ASSERT_TRUE(success);
    GraphicsRef<ImageData> data = buffer->getImageData(IntRect(0, 0, 8, 8));
    ASSERT_TRUE(data);
    for (int i = 0; i < 64; ++i) {
        uint8_t* p = data->data() + i * 4;
        p[0] = static_cast<uint8_t>(i * 4);
        p[1] = 200;
        p[2] = 17;
        // The first half is opaque and must survive exactly; the second half has alphas from 160
        // to 191, so its colors lose precision when premultiplied.
        p[3] = i < 32 ? 255 : static_cast<uint8_t>(128 + i);
    }
    buffer->putImageData(data.get(), IntRect(0, 0, 8, 8), IntPoint(0, 0));
    GraphicsRef<ImageData> back = buffer->getImageData(IntRect(0, 0, 8, 8));
    for (int i = 0; i < 64; ++i) {
        const uint8_t* a = data->data() + i * 4;
        const uint8_t* b = back->data() + i * 4;
        EXPECT_EQ(a[3], b[3]) << i;
        // At alpha 160 a green of 200 premultiplies to 125.49. Stored as 125 it comes back as
        // 199.2, hence 199, one off.
        int tolerance = a[3] == 255 ? 0 : 1;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[k], b[k], tolerance) << i << " " << k;
    }
    // A second trip changes nothing more.
    buffer->putImageData(back.get(), IntRect(0, 0, 8, 8), IntPoint(0, 0));
    GraphicsRef<ImageData> again = buffer->getImageData(IntRect(0, 0, 8, 8));
    // The loss happens once: 199 at alpha 160 gives 124.86, which rounds to the same stored 125.
    EXPECT_EQ(0, memcmp(back->data(), again->data(), back->length()));
    // Drawing shows premultiplied in the pixels and unpremultiplied in the data.
    buffer->context()->clearRect(FloatRect(0, 0, 1, 1));
    // The pixel is cleared first because it still holds opaque data, and blending over that would
    // leave alpha at 255 instead of 128.
    buffer->context()->fillRect(FloatRect(0, 0, 1, 1), Color(0x80FF0000));
    GraphicsRef<ImageData> one = buffer->getImageData(IntRect(0, 0, 1, 1));
    EXPECT_EQ(one->data()[0], 255);
    EXPECT_EQ(one->data()[3], 128);
}

TEST(ImageBuffer, GetAndPutClipToTheBuffer)
{
    bool success = false;
    auto buffer = ImageBuffer::create(IntSize(4, 4), success);
    buffer->context()->fillRect(FloatRect(0, 0, 4, 4), Color(0xFF00FF00));
    // Columns 2 to 5 are asked for and the buffer ends at column 3, so the first two pixels are
    // real and the last two, bytes 8 to 15, lie outside.
    GraphicsRef<ImageData> half = buffer->getImageData(IntRect(2, 0, 4, 1));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->data()[1], 255); // inside
    EXPECT_EQ(half->data()[4 + 1], 255);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(half->data()[i], 0) << i; // outside: zeros

    GraphicsRef<ImageData> red = ImageData::create(10, 10);
    for (size_t i = 0; i < red->length(); i += 4) {
        red->data()[i] = 255;
        red->data()[i + 3] = 255;
    }
    // Rectangles reaching past the data and the buffer are cut to both.
    buffer->putImageData(red.get(), IntRect(-5, -5, 100, 100), IntPoint(2, 2));
    // Adding the data's height to this y offset would overflow an int, so the clipping has to cope
    // with such offsets and leave the buffer untouched.
    buffer->putImageData(red.get(), IntRect(0, 0, 10, 10), IntPoint(-2147483647, 2147483647));
    GraphicsRef<ImageData> all = buffer->getImageData(IntRect(0, 0, 4, 4));
    EXPECT_EQ(all->data()[0 * 4 + 1], 255); // (0, 0) still green
    // The 10 by 10 data placed at (2, 2) is cut to the buffer's last two rows and columns.
    EXPECT_EQ(all->data()[(2 * 4 + 2) * 4], 255); // (2, 2) red
    EXPECT_EQ(all->data()[(3 * 4 + 3) * 4], 255);
    EXPECT_EQ(all->data()[(1 * 4 + 3) * 4 + 1], 255); // (3, 1) green
    buffer->putImageData(nullptr, IntRect(0, 0, 1, 1), IntPoint(0, 0));
}

TEST(ImageBuffer, TooLargeForMemoryFailsAndDrawsNothing)
{
    // Starts as true so that the check below proves create wrote the failure itself.
    bool success = true;
    auto buffer = ImageBuffer::create(IntSize(100000, 100000), success);
    EXPECT_FALSE(success);
    // Even on failure a buffer object comes back, with a context that ignores drawing, so callers
    // can go on using it.
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->context()->paintingDisabled());
    buffer->context()->fillRect(FloatRect(0, 0, 10, 10), Color(0xFF000000));
    EXPECT_EQ(buffer->image(), nullptr);
    EXPECT_EQ(buffer->toDataURL("image/png"), "data:,");
    // 70000 * 70000 is 4.9 billion pixels, more than 32 bits can count even before the four bytes
    // for each.
    EXPECT_FALSE(ImageData::create(70000, 70000));
}

TEST(ImageBuffer, ToDataURLIsARealPNGAndImageSharesPixels)
{
    bool success = false;
    auto buffer = ImageBuffer::create(IntSize(3, 2), success);
    ASSERT_TRUE(success);
    // The image is taken before anything is drawn; seeing the later blue fill through it shows
    // that it is no snapshot.
    Image* image = buffer->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), IntSize(3, 2));
    buffer->context()->fillRect(FloatRect(0, 0, 3, 2), Color(0xFF0000FF));
    EXPECT_EQ(image->nativeImageForCurrentFrame()->getPMColor(2, 1), 0xFF0000FFu);
    // JPEG is asked for, but the answer is a PNG, and its prefix says so.
    std::string url = buffer->toDataURL("image/jpeg");
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0);
    // "\x89PNG\r\n\x1a\n" in base64.
    EXPECT_EQ(url.substr(prefix.size(), 12), "iVBORw0KGgoA");
    EXPECT_GT(url.size(), prefix.size() + 60);
    // Padded base64 comes in groups of four characters.
    EXPECT_EQ((url.size() - prefix.size()) % 4, 0u);
}

} // namespace

namespace {

TEST(ImageBuffer, ImageDrawsIntoAnotherContextWithTheStateAlpha)
{
    bool success = false;
    auto source = ImageBuffer::create(IntSize(4, 4), success);
    auto target = ImageBuffer::create(IntSize(20, 20), success);
    source->context()->fillRect(FloatRect(0, 0, 4, 4), Color(0xFF00FF00));
    GraphicsContext* gc = target->context();
    gc->scale(FloatSize(2, 2));
    // Under the scale of 2 this lands on device pixels 4 to 11, which is why 3 stays empty. The
    // second draw covers 12 to 15 at half alpha.
    source->image()->draw(gc, FloatRect(2, 2, 4, 4), FloatRect(0, 0, 4, 4), CompositeSourceOver);
    gc->setAlpha(0.5f);
    source->image()->draw(gc, FloatRect(6, 6, 2, 2), FloatRect(0, 0, 4, 4), CompositeSourceOver);
    GraphicsRef<ImageData> data = target->getImageData(IntRect(0, 0, 20, 20));
    auto pixel = [&](int x, int y) { return data->data() + (y * 20 + x) * 4; };
    EXPECT_EQ(pixel(4, 4)[1], 255);
    EXPECT_EQ(pixel(4, 4)[3], 255);
    EXPECT_EQ(pixel(11, 11)[3], 255);
    EXPECT_EQ(pixel(3, 3)[3], 0);
    EXPECT_NEAR(pixel(13, 13)[3], 128, 1);
    EXPECT_EQ(pixel(16, 16)[3], 0);
}

} // namespace
