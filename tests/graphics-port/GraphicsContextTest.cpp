// The graphics context over the 2D library: pixel probes for the drawing rules and golden sheets.
#include "GoldenImage.h"

#include "engine/platform/graphics/Gradient.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/Path.h"
#include "engine/platform/graphics/Pattern.h"
#include "port/platform/graphics/Sgl/StillImageSgl.h"
#include "port/platform/sgl/PlatformGraphicsContext.h"
#include "sgl/SglCanvas.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace WebCore;

namespace {

// Opaque colours have the same value premultiplied or not, so pixels can be compared with these
// constants directly.
const SglPMColor white = 0xFFFFFFFF;
const SglPMColor black = 0xFF000000;

// A drawing target: an ARGB8888 off-screen context or an RGB565 buffer seen as a platform GC.
class Target {
public:
    // Width and height are in device pixels, while the scale goes into the CTM. Tests therefore
    // draw in page units and probe in device pixels.
    Target(int format, int width, int height, float scale)
    {
        if (format == PlatformGraphicsContext::ARGB8888) {
            m_context.reset(GraphicsContext::createOffscreenContext(width, height));
        } else {
            // Sized before its address is handed over; resizing it later would leave the platform
            // context with a stale pointer.
            m_pixels.assign((size_t)width * height, 0);
            PlatformGCPixels gc;
            gc.pixels = m_pixels.data();
            gc.bitmapWidth = width;
            gc.bitmapHeight = height;
            gc.bitsPerPixel = 16;
            m_platform = PlatformGraphicsContext::createForPixels(gc, false, PlatformGraphicsContext::RGB565);
            m_context.reset(new GraphicsContext(m_platform));
        }
        EXPECT_FALSE(m_context->paintingDisabled());
        // Source mode overwrites whatever the buffer held, so each test starts on opaque white.
        m_context->canvas()->drawColor(SGL_ColorWHITE, SglPorterDuff::kSrc_Mode);
        m_context->scale(FloatSize(scale, scale));
    }
    // The graphics context goes before the platform context it draws through. The pixel buffer is
    // a member and is freed after both.
    ~Target()
    {
        m_context.reset();
        PlatformGraphicsContext::destroy(m_platform);
    }
    GraphicsContext& gc() { return *m_context; }
    const SglBitmap& bitmap() { return m_context->canvas()->getDevice(); }
    // Takes device coordinates and answers a premultiplied colour.
    SglPMColor at(int x, int y) { return bitmap().getPMColor(x, y); }

private:
    std::vector<uint16_t> m_pixels;
    PlatformGraphicsContext* m_platform { nullptr };
    std::unique_ptr<GraphicsContext> m_context;
};

// Counts the runs of dark pixels along row y from x0 to x1.
int darkRuns(Target& target, int y, int x0, int x1)
{
    int runs = 0;
    bool inRun = false;
    for (int x = x0; x < x1; ++x) {
        // Red alone is enough to tell black strokes from the white ground.
        bool dark = SglColorGetR(target.at(x, y)) < 128;
        if (dark && !inRun)
            ++runs;
        inRun = dark;
    }
    return runs;
}

// The caller owns one reference and drops it with deref() once a pattern has been made from the
// image.
StillImage* solidImage(int w, int h, SglColor color)
{
    SglBitmap bitmap;
    bitmap.setConfig(SglBitmap::kARGB_8888_Config, w, h);
    EXPECT_TRUE(bitmap.allocPixels());
    bitmap.eraseColor(color);
    return StillImage::create(bitmap);
}

// Draws one sample of each kind of operation inside 150 by 140 page units. All four golden sheets
// come from it, so a change to any line here, or to the state one step leaves for the next, means
// new images for every format and scale.
void drawSheet(GraphicsContext& gc)
{
    gc.setFillColor(Color(0xFFFFE0A0));
    gc.setStrokeColor(Color::black);
    gc.setStrokeThickness(1);
    gc.drawRect(IntRect(4, 4, 30, 20));
    const StrokeStyle styles[] = { SolidStroke, DottedStroke, DashedStroke };
    for (int i = 0; i < 3; ++i) {
        gc.setStrokeStyle(styles[i]);
        for (int w = 1; w <= 3; ++w) {
            gc.setStrokeThickness(static_cast<float>(w));
            // Three groups of three lines: solid at y 33, 36 and 39, dotted at 45, 48 and 51,
            // dashed at 57, 60 and 63.
            int y = 30 + i * 12 + w * 3;
            gc.drawLine(IntPoint(4, y), IntPoint(70, y));
        }
    }
    gc.setStrokeStyle(SolidStroke);
    gc.setStrokeThickness(2);
    gc.setStrokeColor(Color(0xFF2040C0));
    gc.drawEllipse(IntRect(40, 4, 30, 20));
    FloatPoint triangle[3] = { FloatPoint(80, 24), FloatPoint(95, 4), FloatPoint(110, 24) };
    gc.setFillColor(Color(0xFF40A040));
    gc.drawConvexPolygon(3, triangle);
    gc.setStrokeThickness(3);
    gc.strokeArc(IntRect(115, 4, 24, 24), 0, 180);
    gc.fillRoundedRect(IntRect(80, 30, 40, 24), IntSize(8, 8), IntSize(8, 8), IntSize(8, 8), IntSize(8, 8), Color(0xFFC04040));
    gc.save();
    // Cuts an 8 by 8 hole in the middle of the 20 by 20 square, leaving a frame 6 wide. The
    // restore lifts the clip again for the steps that follow.
    gc.clipOut(IntRect(130, 36, 8, 8));
    gc.fillRect(FloatRect(124, 30, 20, 20), Color(0xFF8000FF));
    gc.restore();
    Gradient* gradient = Gradient::create(FloatPoint(4, 0), FloatPoint(70, 0));
    gradient->addColorStop(0, Color(0xFFFF0000));
    gradient->addColorStop(1, Color(0xFF0000FF));
    gradient->fill(&gc, FloatRect(4, 72, 66, 10));
    gradient->deref();
    Gradient* radial = Gradient::create(FloatPoint(96, 78), 0, FloatPoint(96, 78), 14);
    radial->addColorStop(0, Color(0xFFFFFF00));
    // The outer stop is fully transparent, so the circle fades into the page instead of ending in
    // a hard edge.
    radial->addColorStop(1, Color(0x0000FF00));
    radial->fill(&gc, FloatRect(80, 62, 32, 32));
    radial->deref();
    StillImage* image = solidImage(6, 6, 0xFF008080);
    Pattern* pattern = Pattern::create(image, true, false);
    image->deref();
    gc.setFillPattern(pattern);
    pattern->deref();
    gc.save();
    // The pattern moves with the CTM and repeats in x only. The rectangle spans y 60 to 80, but
    // just the six rows of the tile, from y 64, are painted.
    gc.translate(118, 64);
    gc.fillRect(FloatRect(0, -4, 30, 20));
    gc.restore();
    // Replaces the pattern as the fill for what comes next.
    gc.setFillColor(Color::black);
    gc.setStrokeColor(Color::black);
    gc.setStrokeThickness(1);
    gc.drawLineForText(IntPoint(4, 90), 40, false);
    gc.drawLineForMisspellingOrBadGrammar(IntPoint(4, 94), 40, false);
    // Two pairs of rectangles of unequal width, 14 apart on the left and 6 apart on the right,
    // outlined together by a single call.
    gc.addFocusRingRect(IntRect(10, 102, 40, 8));
    gc.addFocusRingRect(IntRect(10, 124, 60, 8));
    gc.addFocusRingRect(IntRect(80, 102, 30, 8));
    gc.addFocusRingRect(IntRect(80, 116, 40, 8));
    gc.drawFocusRing(Color::black);
    gc.clearFocusRing();
    gc.setFillColor(Color(0x800000FF));
    gc.setCompositeOperation(CompositeCopy);
    gc.fillRect(FloatRect(124, 100, 16, 16));
    // Back to the normal operator, so that the copy mode does not reach beyond its one square.
    gc.setCompositeOperation(CompositeSourceOver);
    gc.clearRect(FloatRect(130, 120, 6, 6));
}

struct SheetCase {
    int format;
    float scale;
    // Base name of the golden PNG, without folder or extension.
    const char* name;
};

class GoldenSheet : public testing::TestWithParam<SheetCase> { };

TEST_P(GoldenSheet, MatchesGolden)
{
    const SheetCase& c = GetParam();
    // The canvas grows with the scale, so the ×2 sheets show the whole drawing at twice the size
    // and not a corner of it.
    Target target(c.format, static_cast<int>(150 * c.scale), static_cast<int>(140 * c.scale), c.scale);
    drawSheet(target.gc());
    std::string message;
    // Two steps per channel are allowed for rounding.
    EXPECT_TRUE(matchesGolden(target.bitmap(), c.name, 2, &message)) << message;
}

// The name generator takes a format of zero for RGB565. Each case has to yield its own name, since
// GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Sheets, GoldenSheet,
    testing::Values(SheetCase { PlatformGraphicsContext::ARGB8888, 1, "sheet-argb8888-x1" },
        SheetCase { PlatformGraphicsContext::ARGB8888, 2, "sheet-argb8888-x2" },
        SheetCase { PlatformGraphicsContext::RGB565, 1, "sheet-rgb565-x1" },
        SheetCase { PlatformGraphicsContext::RGB565, 2, "sheet-rgb565-x2" }),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.format ? "argb8888" : "rgb565") + "_x" + std::to_string((int)info.param.scale); });

// The parameter is the pixel format, so every probe below runs on both an ARGB8888 and an RGB565
// target.
class Probe : public testing::TestWithParam<int> { };

TEST_P(Probe, StrokeWidthsAndOddWidthShift)
{
    for (float scale : { 1.0f, 2.0f }) {
        Target t(GetParam(), 100, 100, scale);
        // Thickness 0 and 1 both stroke one page pixel, scaled by the CTM.
        t.gc().setStrokeThickness(0);
        t.gc().drawLine(IntPoint(5, 10), IntPoint(40, 10));
        int y = static_cast<int>(10 * scale);
        EXPECT_EQ(t.at(20, y), black) << scale;
        // At scale 1 the line fills row 10 alone. At scale 2 it is two rows thick, so the row
        // after y would be black as well.
        if (scale == 1) {
            EXPECT_EQ(t.at(20, y - 1), white);
            EXPECT_EQ(t.at(20, y + 1), white);
        }
        // A width of 2 lies on the line between two rows: no shift.
        t.gc().setStrokeThickness(2);
        t.gc().drawLine(IntPoint(5, 20), IntPoint(40, 20));
        y = static_cast<int>(20 * scale);
        // At scale 1 the stroke covers rows 19 and 20; at scale 2 it covers rows 38 to 41, and the
        // white probe falls on row 37.
        EXPECT_EQ(t.at(20, y - 1), black);
        EXPECT_EQ(t.at(20, y), black);
        EXPECT_EQ(t.at(20, y - static_cast<int>(scale) - 1), white);
        // A vertical odd-width line shifts in x.
        t.gc().setStrokeThickness(1);
        t.gc().drawLine(IntPoint(30, 30), IntPoint(30, 45));
        int x = static_cast<int>(30 * scale);
        EXPECT_EQ(t.at(x, static_cast<int>(40 * scale)), black);
    }
    // A rectangle with an odd stroke grows by half a pixel on every side.
    Target t(GetParam(), 60, 60, 1);
    // With no visible fill, the white probe at x 10 shows that the stroke stays out of the
    // rectangle.
    t.gc().setFillColor(Color(Color::transparent));
    t.gc().setStrokeThickness(1);
    t.gc().drawRect(IntRect(10, 10, 20, 20));
    // The left edge is stroked around 9.5 and the right one around 30.5, which fills columns 9 and
    // 30 exactly.
    EXPECT_EQ(t.at(9, 15), black);
    EXPECT_EQ(t.at(10, 15), white);
    EXPECT_EQ(t.at(30, 15), black);
    EXPECT_EQ(t.at(31, 15), white);
}

TEST_P(Probe, DottedAndDashedCounts)
{
    // A dot is as long as the stroke is thick and a dash three times that. The number of pieces is
    // made odd so that the line both starts and ends with a drawn one; of n pieces, (n + 1) / 2
    // are drawn, so 33 give 17 and 11 give 6.
    struct Case {
        StrokeStyle style;
        float thickness;
        int length;
        float scale;
        int runs;
    } cases[] = {
        { DottedStroke, 3, 100, 1, 17 }, // 33 dashes of 100/33: 17 on
        { DottedStroke, 4, 40, 1, 6 }, // 10 raised to 11
        { DashedStroke, 1, 100, 1, 17 }, // dash of 3: 33 again
        { DottedStroke, 3, 100, 2, 34 }, // 200 device pixels in 67 dashes
    };
    for (const Case& c : cases) {
        // Wide enough for the longest line, which ends at device pixel 210 at scale 2.
        Target t(GetParam(), 240, 40, c.scale);
        t.gc().setStrokeStyle(c.style);
        t.gc().setStrokeThickness(c.thickness);
        t.gc().drawLine(IntPoint(5, 10), IntPoint(5 + c.length, 10));
        int y = static_cast<int>(10 * c.scale);
        EXPECT_EQ(darkRuns(t, y, 0, 240), c.runs) << c.style << " " << c.thickness << " " << c.length << " x" << c.scale;
    }
}

TEST_P(Probe, ClipOutHonoursTheCTM)
{
    for (float scale : { 1.0f, 2.0f }) {
        // The path and the rectangle overloads have to cut the same hole.
        for (bool withPath : { false, true }) {
            Target t(GetParam(), 100, 100, scale);
            t.gc().save();
            if (withPath) {
                Path hole;
                hole.addRect(FloatRect(20, 20, 10, 10));
                t.gc().clipOut(hole);
            } else {
                t.gc().clipOut(IntRect(20, 20, 10, 10));
            }
            t.gc().fillRect(FloatRect(10, 10, 30, 30), Color(0xFFFF0000));
            t.gc().restore();
            auto device = [scale](int v) { return static_cast<int>(v * scale); };
            // At scale 2 the hole covers device pixels 40 to 59. Had the clip ignored the CTM it
            // would lie at 20 to 29, and this probe at 50 would be red.
            EXPECT_EQ(t.at(device(25), device(25)), white) << scale << withPath;
            EXPECT_EQ(t.at(device(20), device(20)), white) << scale << withPath;
            EXPECT_EQ(t.at(device(15), device(15)), 0xFFFF0000u) << scale << withPath;
            EXPECT_EQ(t.at(device(35), device(25)), 0xFFFF0000u) << scale << withPath;
        }
    }
}

TEST_P(Probe, SaveAndRestoreOfTheCTM)
{
    Target t(GetParam(), 60, 60, 2);
    // This is not the identity: it holds the scale of 2 set up by the target, which must survive
    // the restores.
    AffineTransform before = t.gc().getCTM();
    t.gc().save();
    t.gc().translate(10, 5);
    t.gc().scale(FloatSize(3, 3));
    EXPECT_NE(t.gc().getCTM(), before);
    t.gc().restore();
    EXPECT_EQ(t.gc().getCTM(), before);
    t.gc().restore(); // unbalanced: ignored
    EXPECT_EQ(t.gc().getCTM(), before);
    t.gc().fillRect(FloatRect(1, 1, 2, 2), Color(0xFF00FF00));
    // Under the scale of 2 the rectangle covers device pixels 2 to 5, so 3 is green and 6 is still
    // white. A leftover translation would have moved it away.
    EXPECT_EQ(t.at(3, 3), 0xFF00FF00u);
    EXPECT_EQ(t.at(6, 6), white);
}

TEST_P(Probe, CanvasMatrixIsApartFromTheCTM)
{
    Target t(GetParam(), 60, 60, 1);
    // The canvas is moved before it is scaled, so the 20 stays 20 and is not doubled.
    t.gc().translateCanvas(20, 0);
    t.gc().scaleCanvas(FloatSize(2, 2));
    EXPECT_TRUE(t.gc().getCTM().isIdentity());
    t.gc().translate(0, 5);
    t.gc().fillRect(FloatRect(0, 0, 2, 2), Color(0xFF0000FF));
    // The CTM maps the rectangle to (0, 5, 2, 2); the canvas matrix then doubles it and moves it right.
    EXPECT_EQ(t.at(21, 11), 0xFF0000FFu);
    EXPECT_EQ(t.at(23, 13), 0xFF0000FFu);
    EXPECT_EQ(t.at(19, 11), white);
    EXPECT_EQ(t.at(1, 6), white);
    t.gc().concatCanvasCTM(AffineTransform(1, 0, 0, 1, 0, 10));
    t.gc().rotateCanvas(static_cast<float>(M_PI / 2));
    // Of all the changes, only translate(0, 5) shows in the CTM.
    EXPECT_EQ(t.gc().getCTM(), AffineTransform(1, 0, 0, 1, 0, 5));
}

TEST_P(Probe, CompositeModes)
{
    struct Case {
        CompositeOperator op;
        Color color;
        // Copy is judged by channel instead of by this value, and so is clear on RGB565, where
        // black is expected.
        SglPMColor expected;
    } cases[] = {
        { CompositeCopy, Color(0x800000FF), 0 }, // copy draws as source-over: a blend
        { CompositeClear, Color(0xFF0000FF), 0 },
        { CompositePlusDarker, Color(0xFF0000FF), 0xFF000000 },
        { CompositePlusLighter, Color(0xFF0000FF), 0xFFFF00FF },
        { CompositeDestinationOver, Color(0xFF0000FF), 0xFFFF0000 },
    };
    for (const Case& c : cases) {
        Target t(GetParam(), 40, 40, 1);
        t.gc().fillRect(FloatRect(0, 0, 40, 40), Color(0xFFFF0000));
        t.gc().setCompositeOperation(c.op);
        t.gc().setFillColor(c.color);
        t.gc().fillRect(FloatRect(10, 10, 20, 20));
        SglPMColor got = t.at(20, 20);
        // RGB565 keeps only five bits of red and blue, so neighbouring levels are about 8 apart.
        int tolerance = GetParam() == PlatformGraphicsContext::RGB565 ? 8 : 3;
        if (c.op == CompositeCopy) {
            // The blue has alpha 128 of 255, which leaves 127 of the red below it and adds 128 of
            // blue.
            EXPECT_NEAR((int)SglColorGetR(got), 127, tolerance);
            EXPECT_NEAR((int)SglColorGetB(got), 128, tolerance);
        } else if (c.op == CompositeClear && GetParam() == PlatformGraphicsContext::RGB565) {
            EXPECT_EQ(got, black); // no alpha in RGB565
        } else {
            EXPECT_EQ(got, c.expected) << c.op;
        }
        // Outside the second rectangle the red must stay: an operator may not touch the canvas
        // beyond its shape.
        EXPECT_EQ(t.at(5, 5), 0xFFFF0000u) << c.op;
    }
    // The state alpha applies to fills with the state colour, not to fillRect with a colour.
    Target t(GetParam(), 40, 40, 1);
    t.gc().setAlpha(0.5f);
    t.gc().fillRect(FloatRect(0, 0, 10, 10), Color(0xFF000000));
    EXPECT_EQ(t.at(5, 5), black);
    t.gc().fillRect(FloatRect(0, 0, 10, 10), Color(0x00000000));
    t.gc().setFillColor(Color(0xFF000000));
    // Half-opaque black over white gives a mid grey, about 127.
    t.gc().fillRect(FloatRect(20, 20, 10, 10));
    EXPECT_NEAR((int)SglColorGetR(t.at(25, 25)), 127, GetParam() == PlatformGraphicsContext::RGB565 ? 8 : 4);
}

TEST_P(Probe, FocusRingsJoinNearRectangles)
{
    // The first rectangle ends at y 40 and the second starts at 55 or 65. A gap of 15 is bridged
    // by one outline, a gap of 25 gives two.
    for (int gap : { 15, 25 }) {
        Target t(GetParam(), 120, 120, 1);
        t.gc().addFocusRingRect(IntRect(20, 20, 60, 20));
        t.gc().addFocusRingRect(IntRect(20, 40 + gap, 60, 20));
        t.gc().drawFocusRing(Color::black);
        // The first rectangle's bottom edge is outlined only when the rings stay apart.
        SglPMColor edge = t.at(50, 40);
        if (gap == 15)
            EXPECT_EQ(edge, white);
        else
            EXPECT_NE(edge, white);
        // The top of the first rectangle and the bottom of the second are outer edges in both
        // cases, so they are always drawn.
        EXPECT_NE(t.at(50, 20), white);
        EXPECT_NE(t.at(50, 60 + gap - 1), white);
    }
    Target t(GetParam(), 60, 60, 1);
    t.gc().drawFocusRing(Color::black); // no rectangles: nothing
    EXPECT_EQ(t.at(0, 0), white);
}

TEST_P(Probe, MisspellingPattern)
{
    for (float scale : { 1.0f, 2.0f }) {
        Target t(GetParam(), 120, 60, scale);
        t.gc().drawLineForMisspellingOrBadGrammar(IntPoint(10, 20), 32, false);
        int x = static_cast<int>(10 * scale), y = static_cast<int>(20 * scale);
        // The pattern repeats every 4 device pixels over two rows: a red dot at x on the first
        // row, another at x + 2 on the second. The offsets are the same at both scales, so the
        // dots do not grow with the CTM.
        EXPECT_EQ(t.at(x, y + 1), 0xFFFF0000u);
        EXPECT_EQ(t.at(x + 2, y + 2), 0xFFFF0000u);
        EXPECT_EQ(t.at(x + 2, y + 1), white);
        EXPECT_EQ(t.at(x + 4, y + 1), 0xFFFF0000u);
        // The pixel beside a dot is a weaker red, neither white nor grey.
        SglPMColor dim = t.at(x + 1, y + 1);
        EXPECT_NE(dim, white);
        EXPECT_GT(SglColorGetR(dim), SglColorGetG(dim));
        EXPECT_EQ(t.at(x, y + 3), white);
        EXPECT_EQ(t.at(x, y), white);
        // Unlike the pattern, the length follows the CTM: 10 + 32 = 42 page units, or device pixel
        // 84 at scale 2.
        int end = static_cast<int>(42 * scale);
        EXPECT_NE(t.at(end - 1, y + 1), white);
        EXPECT_EQ(t.at(end + 1, y + 1), white);
    }
}

TEST_P(Probe, RoundedRectangles)
{
    for (float scale : { 1.0f, 2.0f }) {
        Target t(GetParam(), 240, 240, scale);
        IntSize r(10, 10);
        t.gc().fillRoundedRect(IntRect(10, 10, 40, 30), r, r, r, r, Color(0xFF0000FF));
        auto d = [scale](float v) { return static_cast<int>(v * scale); };
        EXPECT_EQ(t.at(d(10), d(10)), white) << scale;
        // Still outside the curve: from the arc's centre at (20, 20) the middle of this pixel is
        // about 12 away, and the radius is 10.
        EXPECT_EQ(t.at(d(11), d(11)), white) << scale;
        EXPECT_EQ(t.at(d(30), d(25)), 0xFF0000FFu) << scale;
        // Halfway down the left side, between the two arcs, where the edge is straight and the
        // colour reaches it.
        EXPECT_EQ(t.at(d(10) + 1, d(25)), 0xFF0000FFu) << scale;
        // Radii that do not fit: a plain rectangle of the colour.
        IntSize big(30, 30);
        // Two radii of 30 need 60, but the rectangle is only 40 by 30. The corner pixel probed
        // next is therefore painted.
        t.gc().fillRoundedRect(IntRect(60, 10, 40, 30), big, big, big, big, Color(0xFF00FF00));
        EXPECT_EQ(t.at(d(60), d(10)), 0xFF00FF00u) << scale;
    }
}

TEST_P(Probe, GradientsFollowTheCTM)
{
    for (float scale : { 1.0f, 2.0f }) {
        Target t(GetParam(), 240, 40, scale);
        Gradient* gradient = Gradient::create(FloatPoint(10, 0), FloatPoint(110, 0));
        gradient->addColorStop(0, Color(0xFFFF0000));
        gradient->addColorStop(1, Color(0xFF0000FF));
        gradient->fill(&t.gc(), FloatRect(0, 0, 120, 10));
        gradient->deref();
        auto d = [scale](float v) { return static_cast<int>(v * scale); };
        // The gradient runs from x 10 to 110. The probes at 5 and 115 lie beyond its ends and take
        // the end colours; 60 is exactly halfway. Without the CTM the middle probe at scale 2,
        // device pixel 120, would already be plain blue.
        SglPMColor left = t.at(d(5), 2), mid = t.at(d(60), 2), right = t.at(d(115), 2);
        EXPECT_GT(SglColorGetR(left), 240u) << scale;
        EXPECT_LT(SglColorGetB(left), 10u) << scale;
        EXPECT_GT(SglColorGetB(right), 240u) << scale;
        EXPECT_NEAR((int)SglColorGetR(mid), 127, 8) << scale;
        EXPECT_NEAR((int)SglColorGetB(mid), 128, 8) << scale;
    }
}

TEST_P(Probe, PatternRepeatingOnOneAxis)
{
    Target t(GetParam(), 100, 60, 1);
    StillImage* image = solidImage(4, 4, 0xFF00FF00);
    Pattern* pattern = Pattern::create(image, true, false);
    // The pattern keeps the image alive from here on, as the context does the pattern after its
    // own deref.
    image->deref();
    t.gc().setFillPattern(pattern);
    pattern->deref();
    t.gc().translate(0, 20);
    // Covers rows 0 to 39 after the translation, but the tile is 4 high and does not repeat
    // downwards, so only rows 20 to 23 turn green.
    t.gc().fillRect(FloatRect(0, -20, 100, 40));
    // 3 and 4 lie on either side of the seam between two tiles, and 99 is the last column.
    for (int x : { 0, 3, 4, 50, 99 }) {
        EXPECT_EQ(t.at(x, 20), 0xFF00FF00u) << x;
        EXPECT_EQ(t.at(x, 23), 0xFF00FF00u) << x;
        EXPECT_EQ(t.at(x, 19), white) << x;
        EXPECT_EQ(t.at(x, 24), white) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Probe, testing::Values(PlatformGraphicsContext::ARGB8888, PlatformGraphicsContext::RGB565),
    [](const testing::TestParamInfo<int>& info) { return std::string(info.param ? "argb8888" : "rgb565"); });

TEST(PlatformGraphicsContext, CanvasOverAPlatformGCStaysInsideItsBitmap)
{
    // A 16-bit GC asked for as ARGB8888 would be written at twice its size: painting is disabled.
    std::vector<uint16_t> pixels(40 * 30 + 64, 0x1234);
    // The 64 extra words behind the bitmap are a guard zone; their filler value is checked after
    // the drawing.
    PlatformGCPixels gc;
    gc.pixels = pixels.data();
    gc.bitmapWidth = 40;
    gc.bitmapHeight = 30;
    gc.bitsPerPixel = 16;
    PlatformGraphicsContext* wrong = PlatformGraphicsContext::createForPixels(gc, false, PlatformGraphicsContext::ARGB8888);
    {
        // The inner block ends the graphics context before the platform context under it is
        // destroyed.
        GraphicsContext context(wrong);
        EXPECT_TRUE(context.paintingDisabled());
        context.fillRect(FloatRect(0, 0, 100, 100), Color(0xFFFF0000));
    }
    PlatformGraphicsContext::destroy(wrong);
    EXPECT_EQ(pixels[0], 0x1234);

    // A drawing rectangle reaching past the bitmap is cut to it (starting half a word in).
    gc.viewport = IntRect(31, 20, 50, 50);
    PlatformGraphicsContext* clipped = PlatformGraphicsContext::createForPixels(gc, true, PlatformGraphicsContext::RGB565);
    {
        GraphicsContext context(clipped);
        ASSERT_FALSE(context.paintingDisabled());
        // From x 31 to the bitmap's edge at 40 are 9 columns, and from y 20 to 30 are 10 rows.
        EXPECT_EQ(context.canvas()->getDevice().width(), 9);
        EXPECT_EQ(context.canvas()->getDevice().height(), 10);
        context.fillRect(FloatRect(-10, -10, 200, 200), Color(0xFFFF0000));
    }
    PlatformGraphicsContext::destroy(clipped);
    // 0xF800 is pure red in RGB565. These are the first and the last pixel of the cut rectangle,
    // and the next two probes are the neighbours above and to the left.
    EXPECT_EQ(pixels[20 * 40 + 31], 0xF800);
    EXPECT_EQ(pixels[29 * 40 + 39], 0xF800);
    EXPECT_EQ(pixels[19 * 40 + 31], 0x1234);
    EXPECT_EQ(pixels[20 * 40 + 30], 0x1234);
    EXPECT_EQ(pixels[21 * 40], 0x1234); // the row after wraps to the left edge: untouched
    for (size_t i = 40 * 30; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0x1234) << i;

    // A drawing rectangle wholly outside the bitmap: nothing to draw into.
    gc.viewport = IntRect(50, 50, 10, 10);
    PlatformGraphicsContext* outside = PlatformGraphicsContext::createForPixels(gc, true, PlatformGraphicsContext::RGB565);
    // The temporary context is gone at the end of this statement, before the platform context is
    // destroyed.
    EXPECT_TRUE(GraphicsContext(outside).paintingDisabled());
    PlatformGraphicsContext::destroy(outside);
}

TEST(GraphicsContext, WithoutPlatformContextPaintingIsDisabled)
{
    GraphicsContext context(nullptr);
    EXPECT_TRUE(context.paintingDisabled());
    // State setters, save, draw and restore all have to return quietly when there is no canvas to
    // work on.
    context.setLineCap(RoundCap);
    context.save();
    context.drawRect(IntRect(0, 0, 10, 10));
    context.restore();
    EXPECT_EQ(context.canvas(), nullptr);
}

TEST(AffineTransform, AccessorsInverseAndMapping)
{
    // Scales x by 2 and y by 3, then moves by (10, 20). The point (1, 1) goes to (12, 23), and the
    // determinant is 2 × 3 = 6.
    AffineTransform t(2, 0, 0, 3, 10, 20);
    EXPECT_DOUBLE_EQ(t.a(), 2);
    EXPECT_DOUBLE_EQ(t.d(), 3);
    EXPECT_DOUBLE_EQ(t.e(), 10);
    EXPECT_DOUBLE_EQ(t.det(), 6);
    EXPECT_EQ(t.mapRect(IntRect(1, 1, 1, 1)), IntRect(12, 23, 2, 3));
    FloatRect f = t.mapRect(FloatRect(0.5f, 0, 1, 1));
    EXPECT_FLOAT_EQ(f.x(), 11);
    EXPECT_FLOAT_EQ(f.height(), 3);
    AffineTransform inverse = t.inverse();
    double x, y;
    // Undoes the mapping: (12 - 10) / 2 = 1 and (23 - 20) / 3 = 1.
    inverse.map(12, 23, &x, &y);
    EXPECT_NEAR(x, 1, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    // A matrix with determinant 0 has no inverse; callers get the identity.
    EXPECT_TRUE(AffineTransform(0, 0, 0, 0, 1, 1).inverse().isIdentity());
    AffineTransform u;
    u.translate(5, 0).scale(2);
    double px, py;
    u.map(1, 1, &px, &py);
    // 1 × 2 + 5 = 7. The other order would give 12.
    EXPECT_DOUBLE_EQ(px, 7); // scale first, then translate
    AffineTransform v = AffineTransform().scale(2) * AffineTransform(1, 0, 0, 1, 5, 0);
    v.map(1, 1, &px, &py);
    EXPECT_DOUBLE_EQ(px, 7); // this, then the other
    EXPECT_EQ(IntRect(SglIRect(IntRect(1, 2, 3, 4))), IntRect(1, 2, 3, 4));
    // IntRect holds a width and a height, SglIRect the right and bottom edges: 1 + 3 = 4 and 2 + 4
    // = 6.
    SglIRect ir = IntRect(1, 2, 3, 4);
    EXPECT_EQ(ir.fRight, 4);
    EXPECT_EQ(ir.fBottom, 6);
}

} // namespace

namespace {

// Page geometry can be anything: non-finite and extreme values must draw nothing harmful.
TEST(GraphicsContext, HostileGeometryStaysInsideTheTarget)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // 2147483520 is the largest float below 2^31, so it still fits an int by itself but overflows
    // as soon as an offset of some size is added.
    const float values[] = { nan, inf, -inf, 1e30f, -1e30f, 2147483520.0f, -5 };
    // One extra row of 32 words behind the bitmap serves as the guard zone.
    std::vector<uint16_t> pixels(32 * 32 + 32, 0x5555);
    PlatformGCPixels gc;
    gc.pixels = pixels.data();
    gc.bitmapWidth = 32;
    gc.bitmapHeight = 32;
    gc.bitsPerPixel = 16;
    PlatformGraphicsContext* platform = PlatformGraphicsContext::createForPixels(gc, false, PlatformGraphicsContext::RGB565);
    {
        GraphicsContext c(platform);
        for (float v : values) {
            // Each value gets its own save and restore, so the clips and the broken scale of one
            // pass do not hide the drawing of the next.
            c.save();
            c.setStrokeThickness(v);
            c.setStrokeStyle(DottedStroke);
            c.fillRect(FloatRect(v, 0, 10, v), Color(0xFFFF0000));
            c.fillRect(FloatRect(0, v, v, 10));
            c.clearRect(FloatRect(v, v, v, v));
            c.strokeRect(FloatRect(0, 0, v, 10), v);
            // NaN becomes 0 and the rest is held within ±1e9 first, because converting a float
            // that does not fit an int is undefined in C++.
            c.drawLine(IntPoint(0, 0), IntPoint(static_cast<int>(std::fmax(-1e9f, std::fmin(1e9f, v == v ? v : 0))), 5));
            // The right edge, 2147483000 + 2000, is past the largest int, so adding x and width as
            // ints would overflow.
            c.drawRect(IntRect(2147483000, 0, 2000, 10));
            c.drawEllipse(IntRect(-2147483000, -10, 2147483000, 100));
            c.strokeArc(IntRect(0, 0, 2147483000, 2147483000), 2147483000, -2147483000);
            IntSize r(2147483000, 5);
            c.fillRoundedRect(IntRect(0, 0, 2147483000, 20), r, r, r, r, Color(0xFF00FF00));
            FloatPoint points[3] = { FloatPoint(v, 0), FloatPoint(10, v), FloatPoint(v, v) };
            c.drawConvexPolygon(3, points);
            // Built with the bad value in points, radii and angles, then used for fill, stroke,
            // hit test and clip, since each of these walks the path in its own way.
            Path path;
            path.moveTo(FloatPoint(v, v));
            path.addLineTo(FloatPoint(20, v));
            path.addArc(FloatPoint(10, 10), v, 0, v, false);
            path.addArcTo(FloatPoint(v, 3), FloatPoint(4, v), v);
            c.beginPath();
            c.addPath(path);
            c.fillPath();
            c.strokePath();
            path.contains(FloatPoint(v, v));
            c.clip(path);
            c.clipOut(IntRect(-2147483000, -2147483000, 2147483000, 2147483000));
            c.addFocusRingRect(IntRect(2147483000, 2147483000, 2000, 2000));
            // An ordinary rectangle between two extreme ones, so joining rings has to measure
            // distances across almost the whole int range.
            c.addFocusRingRect(IntRect(0, 0, 10, 10));
            c.addFocusRingRect(IntRect(-2147483000, -2147483000, 100, 100));
            c.drawFocusRing(Color::black);
            c.clearFocusRing();
            c.drawLineForMisspellingOrBadGrammar(IntPoint(2147483000, 10), 2147483000, false);
            c.drawLineForText(IntPoint(-2147483000, 10), 2147483000, false);
            c.roundToDevicePixels(FloatRect(v, v, v, v));
            // Puts the bad value into the CTM itself, so that even the ordinary rectangle below is
            // mapped to extreme or non-finite coordinates.
            c.scale(FloatSize(v, v));
            c.translate(v, v);
            c.fillRect(FloatRect(0, 0, 10, 10), Color(0xFF0000FF));
            c.restore();
        }
    }
    PlatformGraphicsContext::destroy(platform);
    // What lands inside the bitmap is left open; the check is that the words behind it keep their
    // filler.
    for (size_t i = 32 * 32; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0x5555) << i;
}

} // namespace
