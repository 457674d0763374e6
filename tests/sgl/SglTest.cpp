// The 2D library on its own: bitmaps, regions, paths, matrix, canvas clips, shaders, modes.
#include "sgl/SglCanvas.h"

#include <gtest/gtest.h>

namespace {

// Checks the 2D library by drawing into bitmaps in memory and reading single pixels back, and by
// asking regions and paths for their geometry. makeBitmap() sets the configuration before it
// allocates, since the size follows from it, and erases last so that a test starts from known
// pixels. Canvas tests wrap such a bitmap, so what is drawn can be read straight from the bitmap
// afterwards. Shaders and colour tables are reference counted: the test hands them over and then
// drops its own reference.
SglBitmap makeBitmap(SglBitmap::Config config, int w, int h, SglColor fill = 0)
{
    SglBitmap bitmap;
    bitmap.setConfig(config, w, h);
    EXPECT_TRUE(bitmap.allocPixels());
    bitmap.eraseColor(fill);
    return bitmap;
}

// Counts the move verbs, as each one starts a contour; the comparison adds 1 or 0.
int contourCount(const SglPath& path)
{
    int count = 0;
    for (uint8_t verb : path.verbs())
        count += verb == SglPath::kMove_Verb;
    return count;
}

TEST(SglBitmap, SizesAreComputedIn64BitsAndHugeAllocationsFail)
{
    // Three pixels of 2 bytes make 6, which is rounded up to a multiple of 4.
    EXPECT_EQ(SglBitmap::ComputeRowBytes(SglBitmap::kRGB_565_Config, 3), 8u);
    SglBitmap huge;
    huge.setConfig(SglBitmap::kARGB_8888_Config, 100000, 100000);
    // 100000 pixels of 4 bytes times 100000 rows is far above the 32-bit limit of about 4.29
    // thousand million, so a 32-bit product would wrap to a smaller size.
    EXPECT_EQ(huge.getSize64(), 40000000000ull);
    EXPECT_FALSE(huge.allocPixels());
    EXPECT_TRUE(huge.isNull());
}

TEST(SglBitmap, SubsetSharesPixelsAndCopyConvertsConfigurations)
{
    SglBitmap bitmap = makeBitmap(SglBitmap::kARGB_8888_Config, 8, 8, SGL_ColorWHITE);
    SglBitmap subset;
    // The requested rectangle reaches past the 8 by 8 bitmap and is cut to 6..8 on both axes,
    // which leaves 2 by 2 pixels.
    ASSERT_TRUE(bitmap.extractSubset(&subset, SglIRect::MakeLTRB(6, 6, 20, 20)));
    EXPECT_EQ(subset.width(), 2);
    EXPECT_EQ(subset.height(), 2);
    subset.eraseColor(SGL_ColorRED);
    // Erasing the subset shows in the parent: its pixel (1, 1) is the parent's (7, 7), while (5,
    // 5) lies outside the subset.
    EXPECT_EQ(bitmap.getPMColor(7, 7), SGL_ColorRED);
    EXPECT_EQ(bitmap.getPMColor(5, 5), SGL_ColorWHITE);
    // A rectangle that does not meet the bitmap is refused instead of giving an empty subset.
    EXPECT_FALSE(bitmap.extractSubset(&subset, SglIRect::MakeLTRB(9, 9, 12, 12)));

    SglBitmap rgb565, back;
    ASSERT_TRUE(bitmap.copyTo(&rgb565, SglBitmap::kRGB_565_Config));
    // Full red fills the upper five bits of the 16, giving 0xF800.
    EXPECT_EQ(*rgb565.getAddr16(7, 7), 0xF800);
    ASSERT_TRUE(rgb565.copyTo(&back, SglBitmap::kARGB_4444_Config));
    EXPECT_EQ(*back.getAddr16(7, 7), 0xFF00);

    SglPMColor colors[2] = { 0, 0xFF00FF00 };
    auto table = new SglColorTable(colors, 2);
    SglBitmap indexed;
    indexed.setConfig(SglBitmap::kIndex8_Config, 2, 1);
    ASSERT_TRUE(indexed.allocPixels(table));
    // The bitmap keeps a reference of its own, so the table is still there when copyTo() looks up
    // index 1 below.
    table->unref();
    *indexed.getAddr8(1, 0) = 1;
    SglBitmap expanded;
    ASSERT_TRUE(indexed.copyTo(&expanded, SglBitmap::kARGB_8888_Config));
    // Pixel 0 of the indexed bitmap is never written, so only pixel 1 is compared.
    EXPECT_EQ(*expanded.getAddr32(1, 0), 0xFF00FF00u);
}

TEST(SglRegion, RectangleOperationsAndBoundary)
{
    SglRegion a(SglIRect::MakeLTRB(0, 0, 10, 10));
    SglRegion b(SglIRect::MakeLTRB(5, 5, 15, 15));
    SglRegion r;
    r.op(a, b, SglRegion::kUnion_Op);
    EXPECT_TRUE(r.contains(12, 12));
    // The point lies inside the bounds of the union but in neither rectangle, so a region that
    // kept only its bounds would fail here.
    EXPECT_FALSE(r.contains(12, 2));
    r.op(a, b, SglRegion::kDifference_Op);
    EXPECT_TRUE(r.contains(2, 2));
    EXPECT_FALSE(r.contains(7, 7));
    r.op(a, b, SglRegion::kXOR_Op);
    EXPECT_FALSE(r.contains(7, 7));
    EXPECT_TRUE(r.contains(12, 12));
    r.op(a, b, SglRegion::kIntersect_Op);
    // The overlap collapses to a plain rectangle, 5..10 on both axes.
    EXPECT_TRUE(r.isRect());
    EXPECT_EQ(r.getBounds(), SglIRect::MakeLTRB(5, 5, 10, 10));

    SglPath outline;
    SglRegion joined;
    joined.op(a, b, SglRegion::kUnion_Op);
    ASSERT_TRUE(joined.getBoundaryPath(&outline));
    // The overlapping squares must give a single outline. Long edges such as x = 0 from y = 0 to
    // 10 pass the level y = 5 where the shape changes, and no extra point may be left there.
    EXPECT_EQ(contourCount(outline), 1);
    EXPECT_EQ(outline.countPoints(), 8); // an L-shaped union has eight corners
    SglRegion apart(SglIRect::MakeLTRB(0, 0, 4, 4));
    apart.op(SglIRect::MakeLTRB(10, 10, 14, 14), SglRegion::kUnion_Op);
    ASSERT_TRUE(apart.getBoundaryPath(&outline));
    // The same path object is filled again. Appending to the earlier outline would give three
    // contours, so the call has to replace its contents.
    EXPECT_EQ(contourCount(outline), 2);
    SglRegion ring(SglIRect::MakeLTRB(0, 0, 10, 10));
    ring.op(SglIRect::MakeLTRB(3, 3, 7, 7), SglRegion::kDifference_Op);
    ASSERT_TRUE(ring.getBoundaryPath(&outline));
    // The hole gets a contour of its own beside the outer edge.
    EXPECT_EQ(contourCount(outline), 2);
}

TEST(SglRegion, FromPathByFillType)
{
    SglPath path;
    path.addRect(SglRect::MakeLTRB(0, 0, 20, 20));
    path.addRect(SglRect::MakeLTRB(5, 5, 15, 15));
    SglRegion clip(SglIRect::MakeLTRB(-100, -100, 100, 100));
    SglRegion region;
    ASSERT_TRUE(region.setPath(path, clip));
    // Both rectangles run the same way round, so the winding number at (10, 10) is 2 and the
    // default fill counts it as inside. Even-odd sees two crossings and leaves a hole.
    EXPECT_TRUE(region.contains(10, 10));
    path.setFillType(SglPath::kEvenOdd_FillType);
    region.setPath(path, clip);
    EXPECT_FALSE(region.contains(10, 10));
    EXPECT_TRUE(region.contains(2, 10));
    // The right edge is exclusive: a rectangle from 0 to 20 ends with column 19.
    EXPECT_FALSE(region.contains(20, 10));
}

TEST(SglMatrix, ConcatInvertAndMap)
{
    SglMatrix m;
    m.setScale(2, 3);
    m.preTranslate(10, 0); // translate first, then scale
    SglPoint p;
    // (1, 1) moves to (11, 1) and is then scaled to (22, 3). The other order would give (12, 3).
    m.mapXY(1, 1, &p);
    EXPECT_FLOAT_EQ(p.fX, 22);
    EXPECT_FLOAT_EQ(p.fY, 3);
    SglMatrix inverse;
    ASSERT_TRUE(m.invert(&inverse));
    inverse.mapXY(22, 3, &p);
    EXPECT_NEAR(p.fX, 1, 1e-5);
    EXPECT_NEAR(p.fY, 1, 1e-5);
    SglMatrix singular;
    // A zero scale flattens x, which cannot be undone, so invert() reports failure.
    singular.setScale(0, 1);
    EXPECT_FALSE(singular.invert(&inverse));
    SglMatrix quarter;
    quarter.setRotate(90);
    // A quarter turn maps the axes onto each other, although the cosine of 90 degrees computed in
    // floating point need not be exactly zero.
    EXPECT_TRUE(quarter.rectStaysRect());
    quarter.setRotate(45);
    EXPECT_FALSE(quarter.rectStaysRect());
}

TEST(SglPath, ArcsIterationAndBounds)
{
    SglPath path;
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(path.getBounds().isEmpty());
    // Angle 0 is the rightmost point (20, 10), and 90 degrees lead to (10, 20).
    path.addArc(SglRect::MakeLTRB(0, 0, 20, 20), 0, 90);
    SglPoint last;
    ASSERT_TRUE(path.getLastPt(&last));
    EXPECT_NEAR(last.fX, 10, 1e-4);
    EXPECT_NEAR(last.fY, 20, 1e-4); // clockwise on screen ends at the bottom
    path.reset();
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.arcTo(20, 0, 20, 10, 5); // a right turn: line to the tangent point, then a quarter arc
    path.arcTo(20, 20, 20, 30, 5); // collinear: a line to the corner
    // The corner (20, 30) with radius 5 is left at (20, 25) and reached again at (15, 30), which
    // is the last point checked below.
    path.arcTo(20, 30, 10, 30, 5);
    ASSERT_TRUE(path.getLastPt(&last));
    EXPECT_NEAR(last.fX, 15, 1e-3);
    EXPECT_NEAR(last.fY, 30, 1e-3);
    SglPath::Iter iter(path);
    SglPoint pts[4];
    int verbs[6] = {};
    for (SglPath::Verb v = iter.next(pts); v != SglPath::kDone_Verb; v = iter.next(pts))
        verbs[v]++;
    EXPECT_EQ(verbs[SglPath::kMove_Verb], 1);
    // Each real turn becomes one cubic and the collinear arcTo() none. The single move shows that
    // the arcs continue the contour instead of starting new ones.
    EXPECT_EQ(verbs[SglPath::kCubic_Verb], 2);
}

TEST(SglCanvas, ClipStackWithDifferenceAndTransforms)
{
    SglBitmap bitmap = makeBitmap(SglBitmap::kRGB_565_Config, 40, 40, SGL_ColorWHITE);
    SglCanvas canvas(bitmap);
    ASSERT_TRUE(canvas.isDrawable());
    SglPaint paint;
    paint.setColor(SGL_ColorRED);
    canvas.save();
    canvas.scale(2, 2);
    // With the scale of 2 the cut-out covers device pixels 10 to 20. The circle below becomes
    // centre (20, 20) with radius 16, so (25, 25), about 7 pixels from the centre, is the point
    // that stays drawable.
    canvas.clipRect(SglRect::MakeLTRB(5, 5, 10, 10), SglRegion::kDifference_Op);
    SglPath circle;
    circle.addCircle(10, 10, 8);
    canvas.clipPath(circle);
    canvas.drawPaint(paint);
    canvas.restore();
    EXPECT_EQ(*bitmap.getAddr16(15, 15), 0xFFFF); // cut out
    EXPECT_EQ(*bitmap.getAddr16(25, 25), 0xF800);
    EXPECT_EQ(*bitmap.getAddr16(1, 1), 0xFFFF); // outside the circle
    // restore() brings back the matrix as well: the rectangle covers pixels 0 and 1 only,
    // unscaled.
    canvas.drawRect(SglRect::MakeLTRB(0, 0, 2, 2), paint);
    EXPECT_EQ(*bitmap.getAddr16(1, 1), 0xF800); // the clip came back with restore
}

TEST(SglCanvas, DrawsIntoEveryDrawableConfiguration)
{
    // The expected values are what getPMColor() makes of each format. A8 keeps no colour, so red
    // reads back as opaque black.
    struct Case {
        SglBitmap::Config config;
        SglPMColor expected;
    } cases[] = {
        { SglBitmap::kA8_Config, 0xFF000000 },
        { SglBitmap::kARGB_4444_Config, 0xFFFF0000 },
        { SglBitmap::kRGB_565_Config, 0xFFFF0000 },
        { SglBitmap::kARGB_8888_Config, 0xFFFF0000 },
    };
    for (const Case& c : cases) {
        SglBitmap bitmap = makeBitmap(c.config, 9, 7, 0);
        SglCanvas canvas(bitmap);
        ASSERT_TRUE(canvas.isDrawable()) << c.config;
        SglPaint paint;
        paint.setColor(SGL_ColorRED);
        canvas.drawRect(SglRect::MakeLTRB(2, 2, 5, 5), paint);
        EXPECT_EQ(bitmap.getPMColor(3, 3), c.expected) << c.config;
        // (6, 6) lies outside the rectangle and was erased to 0. RGB 565 stores no alpha and so
        // reads as opaque even there.
        EXPECT_EQ(SglColorGetA(bitmap.getPMColor(6, 6)), c.config == SglBitmap::kRGB_565_Config ? 255u : 0u) << c.config;
    }
    SglBitmap indexed;
    indexed.setConfig(SglBitmap::kIndex8_Config, 4, 4);
    SglCanvas canvas(indexed);
    // An indexed bitmap cannot be a drawing target, and this one has no pixels either, so drawing
    // must do nothing.
    EXPECT_FALSE(canvas.isDrawable());
    canvas.drawColor(SGL_ColorRED); // ignored
}

TEST(SglCanvas, TransferModesTouchOnlyWhatIsDrawn)
{
    // Opaque blue is drawn over opaque red. Darken takes the smaller value of each channel and
    // gives black, lighten the larger and gives magenta; Xor and DstOut leave nothing where both
    // are opaque.
    struct Case {
        SglPorterDuff::Mode mode;
        SglPMColor inside;
    } cases[] = {
        { SglPorterDuff::kSrcOver_Mode, 0xFF0000FF },
        { SglPorterDuff::kSrc_Mode, 0xFF0000FF },
        { SglPorterDuff::kClear_Mode, 0 },
        { SglPorterDuff::kSrcIn_Mode, 0xFF0000FF },
        { SglPorterDuff::kDstIn_Mode, 0xFFFF0000 },
        { SglPorterDuff::kDstOut_Mode, 0 },
        { SglPorterDuff::kDarken_Mode, 0xFF000000 },
        { SglPorterDuff::kLighten_Mode, 0xFFFF00FF },
        { SglPorterDuff::kXor_Mode, 0 },
    };
    for (const Case& c : cases) {
        SglBitmap bitmap = makeBitmap(SglBitmap::kARGB_8888_Config, 20, 20, SGL_ColorRED);
        SglCanvas canvas(bitmap);
        SglPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(SGL_ColorBLUE);
        paint.setPorterDuffMode(c.mode);
        canvas.drawCircle(10, 10, 6, paint);
        EXPECT_EQ(bitmap.getPMColor(10, 10), c.inside) << "mode " << c.mode;
        // The pixel is about 12.7 from the centre of a circle of radius 6. Modes such as clear,
        // SrcIn and DstIn would wipe it if they were applied to the whole surface with an empty
        // source.
        EXPECT_EQ(bitmap.getPMColor(1, 1), SGL_ColorRED) << "mode " << c.mode;
    }
}

TEST(SglShader, BitmapTilingPerAxisAndGradients)
{
    SglBitmap tile = makeBitmap(SglBitmap::kARGB_8888_Config, 2, 2, SGL_ColorGREEN);
    auto shader = new SglBitmapShader(tile, SglShader::kRepeat_TileMode, SglShader::kDecal_TileMode);
    SglMatrix local;
    // The tile's two rows land on y = 4 and 5. Across, it repeats over the full width; above and
    // below, decal leaves the pixels untouched, hence 0 in rows 3 and 6.
    local.setTranslate(0, 4);
    shader->setLocalMatrix(local);
    SglBitmap bitmap = makeBitmap(SglBitmap::kARGB_8888_Config, 10, 10, 0);
    SglCanvas canvas(bitmap);
    SglPaint paint;
    paint.setShader(shader);
    shader->unref();
    canvas.drawPaint(paint);
    EXPECT_EQ(bitmap.getPMColor(9, 4), SGL_ColorGREEN);
    EXPECT_EQ(bitmap.getPMColor(0, 5), SGL_ColorGREEN);
    EXPECT_EQ(bitmap.getPMColor(5, 3), 0u);
    EXPECT_EQ(bitmap.getPMColor(5, 6), 0u);

    SglPoint pts[2] = { { 0, 0 }, { 10, 0 } };
    SglColor colors[2] = { SGL_ColorRED, SGL_ColorBLUE };
    SglGradientShader* gradient = SglGradientShader::CreateLinear(pts, colors, nullptr, 2, SglShader::kClamp_TileMode);
    paint.setShader(gradient);
    gradient->unref();
    canvas.drawPaint(paint);
    // The limits leave room for sampling inside the pixel: at its centre, x = 0.5 of 10 is already
    // 5 percent blue, which leaves red at about 242.
    EXPECT_GT(SglColorGetR(bitmap.getPMColor(0, 0)), 230u);
    EXPECT_GT(SglColorGetB(bitmap.getPMColor(9, 0)), 230u);
}

TEST(SglPathEffect, CornersAndDashes)
{
    SglPath square;
    square.addRect(SglRect::MakeLTRB(0, 0, 10, 10));
    SglCornerPathEffect corners(3);
    SglPath rounded;
    ASSERT_TRUE(corners.filterPath(&rounded, square, nullptr));
    int quads = 0;
    for (uint8_t verb : rounded.verbs())
        quads += verb == SglPath::kQuad_Verb;
    // One curve per corner, including the one where the contour closes. Rounding cuts inwards, so
    // the bounds stay those of the square.
    EXPECT_EQ(quads, 4);
    EXPECT_EQ(rounded.getBounds(), square.getBounds());

    SglPath line;
    line.moveTo(0, 0);
    line.lineTo(10, 0);
    SglScalar intervals[2] = { 2, 2 };
    // Phase 1 starts the pattern one unit into the first dash, so only one unit of it is left
    // before the first gap.
    SglDashPathEffect dash(intervals, 2, 1);
    SglPath dashed;
    ASSERT_TRUE(dash.filterPath(&dashed, line, nullptr));
    EXPECT_EQ(contourCount(dashed), 3); // [0,1], [3,5], [7,9]
}

} // namespace
