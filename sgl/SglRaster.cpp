// Path rasterisation through cairo and pixman image helpers.
#include "sgl/SglRasterPriv.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

// Connects bitmaps, matrices and paths to pixman and cairo. sglRenderCoverage is the core: it sets
// up a transform from path coordinates to the mask, appends the path as cairo segments, then
// fills, strokes or does both by the paint's style. sglRasterizePathToRects runs it on a zeroed
// mask, keeps the pixels with at least half coverage and merges them into rectangles.
// sglDrawBounds works out from the same style, stroke and effect settings how far a drawing may
// reach. sglCreateBitmapImage hands pixels to pixman in place when the format, which is 0 if
// pixman has no match, and the alignment allow it, and converts them otherwise.
pixman_format_code_t sglPixmanFormat(SglBitmap::Config config)
{
    switch (config) {
    case SglBitmap::kA8_Config:
        return PIXMAN_a8;
    case SglBitmap::kRGB_565_Config:
        return PIXMAN_r5g6b5;
    case SglBitmap::kARGB_4444_Config:
        return PIXMAN_a4r4g4b4;
    case SglBitmap::kARGB_8888_Config:
        return PIXMAN_a8r8g8b8;
    default:
        return (pixman_format_code_t)0;
    }
}

// Called by pixman when the last reference to the image goes away, which is the point where the
// pixels stop being needed.
static void releaseBitmap(pixman_image_t*, void* data) { delete static_cast<SglBitmap*>(data); }

// The heap copy `keep` owns the pixels for as long as the image lives. Until the destroy function
// is attached, each failing exit has to delete it by hand.
pixman_image_t* sglCreateBitmapImage(const SglBitmap& source)
{
    SglBitmap* keep = new SglBitmap(source);
    keep->lockPixels();
    if (!keep->readyToDraw() || keep->empty()) {
        delete keep;
        return nullptr;
    }
    pixman_format_code_t format = sglPixmanFormat(keep->config());
    // pixman addresses rows as 32-bit words, so both the row stride and the first pixel must be
    // multiples of 4 bytes. A 565 bitmap 3 pixels wide with 6-byte rows fails (6 & 3 is 2) and is
    // converted; with rows padded to 8 bytes it is used in place.
    bool inPlace = format && !(keep->rowBytes() & 3) && !((uintptr_t)keep->getPixels() & 3);
    if (!inPlace) {
        SglBitmap converted;
        if (!keep->copyTo(&converted, SglBitmap::kARGB_8888_Config)) {
            delete keep;
            return nullptr;
        }
        keep->swap(converted);
        format = PIXMAN_a8r8g8b8;
    }
    pixman_image_t* image = pixman_image_create_bits(
        format, keep->width(), keep->height(), static_cast<uint32_t*>(keep->getPixels()), (int)keep->rowBytes());
    if (!image) {
        delete keep;
        return nullptr;
    }
    // From here the image owns `keep`; deleting it elsewhere would leave pixman reading freed
    // pixels.
    pixman_image_set_destroy_function(image, releaseBitmap, keep);
    return image;
}

// Copies the row-major 3x3 matrix through pixman's floating-point form. Entries that do not fit
// its 16.16 fixed-point form make the conversion fail, and the identity is used instead.
void sglMatrixToPixman(const SglMatrix& m, pixman_transform_t* t)
{
    struct pixman_f_transform f;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            f.m[row][col] = m[row * 3 + col];
    }
    if (!pixman_transform_from_pixman_f_transform(t, &f))
        pixman_transform_init_identity(t);
}

// The iterator puts the segment's starting point in p[0], so lines and curves take their new
// points from p[1] onwards.
static void appendPath(cairo_t* cr, const SglPath& path)
{
    SglPath::Iter iter(path);
    SglPoint p[4];
    for (SglPath::Verb verb = iter.next(p); verb != SglPath::kDone_Verb; verb = iter.next(p)) {
        switch (verb) {
        case SglPath::kMove_Verb:
            cairo_move_to(cr, p[0].fX, p[0].fY);
            break;
        case SglPath::kLine_Verb:
            cairo_line_to(cr, p[1].fX, p[1].fY);
            break;
        case SglPath::kQuad_Verb:
            // cairo has no quadratic curves, so the curve is raised to an equivalent cubic whose
            // control points lie two thirds of the way from each end to the quadratic's control
            // point. With x values 0, 3, 6 the cubic's controls are at 2 and 4.
            cairo_curve_to(cr, p[0].fX + 2.0 / 3 * (p[1].fX - p[0].fX), p[0].fY + 2.0 / 3 * (p[1].fY - p[0].fY),
                p[2].fX + 2.0 / 3 * (p[1].fX - p[2].fX), p[2].fY + 2.0 / 3 * (p[1].fY - p[2].fY), p[2].fX, p[2].fY);
            break;
        case SglPath::kCubic_Verb:
            cairo_curve_to(cr, p[1].fX, p[1].fY, p[2].fX, p[2].fY, p[3].fX, p[3].fY);
            break;
        case SglPath::kClose_Verb:
            cairo_close_path(cr);
            break;
        default:
            break;
        }
    }
}

static cairo_fill_rule_t fillRule(const SglPath& path)
{
    SglPath::FillType type = path.getFillType();
    return type == SglPath::kEvenOdd_FillType || type == SglPath::kInverseEvenOdd_FillType ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Expects the path to be appended to cr already; `path` itself only supplies the fill type.
static void fillCoverage(cairo_t* cr, const SglPath& path, const SglIRect& area, double alpha)
{
    cairo_set_fill_rule(cr, fillRule(path));
    if (!path.isInverseFillType()) {
        cairo_set_source_rgba(cr, 0, 0, 0, alpha);
        cairo_fill(cr);
        return;
    }
    // Inverse fill: everything in the area except the path.
    cairo_save(cr);
    // The paint covers the whole mask, and the save and restore around it put the transform back.
    // The current path is not part of cairo's saved state, so it survives for the fill below.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_paint(cr);
    cairo_restore(cr);
    // Removing the path at full strength leaves alpha * (1 - coverage). With alpha 0.5, an edge
    // pixel covered by a quarter keeps 0.375 and a fully covered one keeps 0.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    (void)area;
}

// Draws over whatever the buffer holds, so a caller that wants only this path's coverage must
// clear it first. The caller keeps ownership of the buffer.
void sglRenderCoverage(uint8_t* buffer, int stride, const SglIRect& area, const SglPath& source, const SglMatrix& matrix, const SglPaint& paint,
    uint8_t alpha)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer, CAIRO_FORMAT_A8, area.width(), area.height(), stride);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // cairo applies the most recently added transform first, so points go through `matrix` and
    // then this offset, which puts the area's top-left corner at mask pixel (0, 0).
    cairo_translate(cr, -area.fLeft, -area.fTop);
    cairo_matrix_t m;
    // cairo takes the entries column by column (xx, yx, xy, yy), hence skewY before skewX. Only
    // the six affine entries are passed on.
    cairo_matrix_init(&m, matrix.getScaleX(), matrix.getSkewY(), matrix.getSkewX(), matrix.getScaleY(), matrix.getTranslateX(),
        matrix.getTranslateY());
    cairo_transform(cr, &m);

    const SglPath* path = &source;
    SglPath filtered;
    SglPathEffect* effect = paint.getPathEffect();
    SglPathEffect::DashInfo dash;
    // Dashing only has meaning for a stroke. With a plain fill, a dash effect goes through
    // filterPath like the other effects.
    bool dashed = effect && paint.getStyle() != SglPaint::kFill_Style && effect->asDash(&dash);
    if (effect && !dashed) {
        SglScalar width = paint.getStrokeWidth();
        if (effect->filterPath(&filtered, source, &width))
            path = &filtered;
    }
    // cairo transforms points as they are appended, so later matrix changes alter the pen but not
    // the shape.
    appendPath(cr, *path);
    double a = alpha / 255.0;
    SglPaint::Style style = paint.getStyle();
    if (style == SglPaint::kFill_Style) {
        fillCoverage(cr, *path, area, a);
    } else {
        if (style == SglPaint::kStrokeAndFill_Style) {
            cairo_set_fill_rule(cr, fillRule(*path));
            cairo_set_source_rgba(cr, 0, 0, 0, a);
            // The preserving variant keeps the current path for the stroke below; cairo_fill would
            // discard it.
            cairo_fill_preserve(cr);
        }
        // Both tables are indexed directly by the paint's enum values, so their order must match
        // the enumerators in SglPaint.
        static const cairo_line_cap_t caps[] = { CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE };
        static const cairo_line_join_t joins[] = { CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL };
        cairo_set_line_cap(cr, caps[paint.getStrokeCap()]);
        cairo_set_line_join(cr, joins[paint.getStrokeJoin()]);
        cairo_set_miter_limit(cr, std::max(1.0f, paint.getStrokeMiter()));
        if (dashed) {
            // cairo wants doubles, so the intervals are copied out of the effect's array.
            std::vector<double> intervals(dash.intervals, dash.intervals + dash.count);
            cairo_set_dash(cr, intervals.data(), dash.count, dash.phase);
        }
        if (paint.getStrokeWidth() == 0) {
            // Hairline: one device pixel whatever the matrix.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1);
        } else {
            cairo_set_line_width(cr, paint.getStrokeWidth());
        }
        cairo_set_source_rgba(cr, 0, 0, 0, a);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// An inverse fill can touch everything outside the path, so a huge rectangle stands in for no
// limit.
SglRect sglDrawBounds(const SglPath& path, const SglMatrix& matrix, const SglPaint& paint)
{
    SglRect bounds;
    matrix.mapRect(&bounds, path.getBounds());
    if (path.isInverseFillType())
        return SglRect::MakeLTRB(-1e9f, -1e9f, 1e9f, 1e9f);
    double outset = 1;
    if (paint.getStyle() != SglPaint::kFill_Style) {
        // The longer of the two transformed unit axes converts the pen's half width to device
        // pixels. A width of 4 under a scale of 2 gives half = 4; a miter limit of 4 then makes
        // the outset 1 + 4 * 4 = 17, and a round join gives 1 + 4 * 1.5 = 7.
        double scale = std::max(std::hypot(matrix.getScaleX(), matrix.getSkewY()), std::hypot(matrix.getSkewX(), matrix.getScaleY()));
        double half = paint.getStrokeWidth() == 0 ? 1 : paint.getStrokeWidth() * 0.5 * scale;
        double factor = paint.getStrokeJoin() == SglPaint::kMiter_Join ? std::max(1.5, (double)paint.getStrokeMiter()) : 1.5;
        outset += half * factor;
    }
    if (paint.getPathEffect())
        outset += 2 * paint.getStrokeWidth() + 2;
    bounds.inset((SglScalar)-outset, (SglScalar)-outset);
    return bounds;
}

// Rectangles are appended to `rects`, and the result tells whether the vector holds any, so pass
// it in empty. Empty bounds, or more than 64 * 2^20 pixels, return false before anything is
// allocated.
bool sglRasterizePathToRects(const SglPath& path, const SglIRect& bounds, std::vector<SglIRect>* rects)
{
    int w = bounds.width(), h = bounds.height();
    if (w <= 0 || h <= 0)
        return false;
    if ((uint64_t)w * h > (uint64_t)64 << 20)
        return false;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    std::vector<uint8_t> mask((size_t)stride * h, 0);
    SglPaint paint;
    sglRenderCoverage(mask.data(), stride, bounds, path, SglMatrix(), paint, 255);
    // Runs of covered pixels per row; a row equal to the one above extends its rectangles.
    std::vector<std::pair<int, int>> prevRuns, runs;
    std::vector<size_t> open;
    for (int y = 0; y <= h; ++y) {
        runs.clear();
        if (y < h) {
            const uint8_t* row = mask.data() + (size_t)y * stride;
            for (int x = 0; x < w;) {
                // 128 of 255 is the cut-off for half coverage, so a pixel is either in or out even
                // if the mask has soft edges.
                if (row[x] < 128) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < w && row[x] >= 128)
                    ++x;
                runs.push_back({ start, x });
            }
        }
        // `open` holds the indices of the rectangles made for the previous distinct row. If rows 0
        // to 2 all have the run [2, 5), one rectangle is created at row 0 and its bottom grows to
        // 3.
        if (y > 0 && runs == prevRuns) {
            for (size_t index : open)
                (*rects)[index].fBottom++;
            continue;
        }
        open.clear();
        for (const auto& run : runs) {
            open.push_back(rects->size());
            rects->push_back(SglIRect::MakeLTRB(bounds.fLeft + run.first, bounds.fTop + y, bounds.fLeft + run.second, bounds.fTop + y + 1));
        }
        prevRuns.swap(runs);
    }
    return !rects->empty();
}
