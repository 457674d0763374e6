/*
 * Carries out the engine's drawing, clipping and state calls on a 2D-library canvas. The page
 * transform lives in the current state rather than on the canvas, so geometry is mapped to device
 * coordinates here before it is drawn. A typical drawing call checks visibility through the
 * engine-side getters, builds a paint from the state with the set-up helpers, maps its shape and
 * passes both to the canvas. State saves and canvas saves are made in pairs, and the destructor
 * unwinds them together. Painting is disabled when there is no canvas, so the drawing calls can
 * use canvas() after that one check.
 */
#include "engine/platform/graphics/GraphicsContext.h"

#include "engine/platform/graphics/Gradient.h"
#include "engine/platform/graphics/GraphicsContextPrivate.h"
#include "engine/platform/graphics/Path.h"
#include "engine/platform/graphics/Pattern.h"
#include "platform/QVBalDebug.h"
#include "port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h"
#include "port/platform/sgl/PlatformGraphicsContext.h"
#include "sgl/SglCanvas.h"

#include <cmath>

namespace WebCore {

// Colour of focus rings.
static const SglColor focusRingColor = 0xFF7DADD9;

// Reports an operation the port does not implement, once per operation.
static void reportUnimplemented(bool& reported, const char* function, const char* file, int line)
{
    if (reported)
        return;
    reported = true;
    QVBalAssert(QVBAL_ASSERT_LEVEL_0, "UNIMPLEMENTED: ", function, file, line);
}

// The static flag sits in the macro so that each place expanding it has its own; one flag inside
// the function would silence every operation after the first report. The do-while makes the
// expansion a single statement.
#define REPORT_UNIMPLEMENTED()                                       \
    do {                                                             \
        static bool reported = false;                                \
        reportUnimplemented(reported, __func__, __FILE__, __LINE__); \
    } while (0)

// Written out because the path is held by a unique_ptr, which cannot be copied. The copy gets its
// own SglPath, so adding to the path after a save leaves the saved one unchanged. A new field of
// State has to be listed here too, or a save would reset it to its default.
GraphicsContextPlatformPrivate::State::State(const State& other)
    : miterLimit(other.miterLimit)
    , lineCap(other.lineCap)
    , lineJoin(other.lineJoin)
    , dashRatio(other.dashRatio)
    , strokeStyle(other.strokeStyle)
    , strokeColor(other.strokeColor)
    , strokeThickness(other.strokeThickness)
    , fillColor(other.fillColor)
    , antiAlias(other.antiAlias)
    , alpha(other.alpha)
    , textDrawingMode(other.textDrawingMode)
    , transferMode(other.transferMode)
    , path(other.path ? new SglPath(*other.path) : nullptr)
    , ctm(other.ctm)
{
}

// The state alpha applied to a colour: its alpha byte scaled, its colour channels kept.
static SglColor applyAlpha(SglColor color, float alpha)
{
    // Alpha becomes a fraction of 256, so that the shift below can replace a division. An alpha of
    // 0.5 gives 128, and an opaque colour then gets 128 * 255 >> 8 = 127.
    int s = static_cast<int>(std::floor(alpha * 256 + 0.5f));
    // Full alpha returns the colour as it is; larger values cannot overflow the alpha byte.
    if (s >= 256)
        return color;
    if (s < 0)
        return 0;
    unsigned a = (s * SglColorGetA(color)) >> 8;
    return (color & 0x00FFFFFF) | (a << 24);
}

// Copy, highlight and operators not listed share source-over. The result is stored in the state
// and reaches the paint through setupPaintCommon.
SglPorterDuff::Mode transferModeForCompositeOperator(CompositeOperator op)
{
    switch (op) {
    case CompositeClear:
        return SglPorterDuff::kClear_Mode;
    case CompositeSourceIn:
        return SglPorterDuff::kSrcIn_Mode;
    case CompositeSourceOut:
        return SglPorterDuff::kSrcOut_Mode;
    case CompositeSourceAtop:
        return SglPorterDuff::kSrcATop_Mode;
    case CompositeDestinationOver:
        return SglPorterDuff::kDstOver_Mode;
    case CompositeDestinationIn:
        return SglPorterDuff::kDstIn_Mode;
    case CompositeDestinationOut:
        return SglPorterDuff::kDstOut_Mode;
    case CompositeDestinationAtop:
        return SglPorterDuff::kDstATop_Mode;
    case CompositeXOR:
        return SglPorterDuff::kXor_Mode;
    case CompositePlusDarker:
        return SglPorterDuff::kDarken_Mode;
    case CompositePlusLighter:
        return SglPorterDuff::kLighten_Mode;
    case CompositeCopy:
    case CompositeSourceOver:
    case CompositeHighlight:
    default:
        return SglPorterDuff::kSrcOver_Mode;
    }
}

// Under a rotation or skew the result is the upright box around the mapped corners, not the turned
// rectangle itself.
static SglRect mapRect(const AffineTransform& ctm, const FloatRect& rect)
{
    SglRect r;
    ctm.matrix().mapRect(&r, rect);
    return r;
}

static SglPoint mapPoint(const AffineTransform& ctm, const FloatPoint& point)
{
    SglPoint p;
    ctm.matrix().mapXY(point.x(), point.y(), &p);
    return p;
}

GraphicsContext::GraphicsContext(PlatformGraphicsContext* context)
    : m_common(createGraphicsContextPrivate())
    , m_data(new GraphicsContextPlatformPrivate(context))
{
    // Canvas calls elsewhere depend on this: paintingDisabled() is tested before canvas() is
    // dereferenced.
    setPaintingDisabled(!context || !context->canvas());
}

GraphicsContext::~GraphicsContext()
{
    // Leave a canvas that outlives the context as it was given.
    if (SglCanvas* c = canvas()) {
        // The first state has no matching canvas save, and popState refuses to remove it, so
        // restores equal the saves still open.
        while (m_data->popState())
            c->restore();
    }
    // Comes after the unwinding, which still needs the canvas, and before m_data is deleted, which
    // holds the pointer and the ownership flag.
    if (m_data->m_ownsPlatformContext)
        delete m_data->platformContext();
    delete m_data;
    destroyGraphicsContextPrivate(m_common);
}

PlatformGraphicsContext* GraphicsContext::platformContext() const { return m_data->platformContext(); }

SglCanvas* GraphicsContext::canvas() const
{
    PlatformGraphicsContext* context = m_data->platformContext();
    return context ? context->canvas() : nullptr;
}

// Returns a context over a new transparent 32-bit bitmap, or null when a dimension is not positive
// or the pixels cannot be allocated. The caller owns the returned context.
GraphicsContext* GraphicsContext::createOffscreenContext(int width, int height)
{
    SglBitmap bitmap;
    bitmap.setConfig(SglBitmap::kARGB_8888_Config, width, height);
    // The dimensions are tested before allocPixels(), so no allocation is tried for an empty
    // bitmap.
    if (width <= 0 || height <= 0 || !bitmap.allocPixels())
        return nullptr;
    bitmap.eraseColor(SGL_ColorTRANSPARENT);
    auto platform = new PlatformGraphicsContext;
    platform->canvas()->setBitmapDevice(bitmap);
    auto context = new GraphicsContext(platform);
    // Without this flag the destructor would leave the platform context made above undeleted.
    context->m_data->m_ownsPlatformContext = true;
    return context;
}

// Paint set-up shared by every drawing call.
static void setupPaintCommon(const GraphicsContextPlatformPrivate::State& state, SglPaint* paint)
{
    paint->setAntiAlias(state.antiAlias);
    paint->setPorterDuffMode(static_cast<SglPorterDuff::Mode>(state.transferMode));
}

static void setupPaintFill(const GraphicsContextPlatformPrivate::State& state, SglPaint* paint)
{
    setupPaintCommon(state, paint);
    paint->setColor(applyAlpha(state.fillColor, state.alpha));
}

// Stroke set-up: returns the unscaled width that dotted and dashed patterns are made of.
// An odd device width grows rect (when given) by half a pixel on every side.
static float setupPaintStroke(const GraphicsContextPlatformPrivate::State& state, SglPaint* paint, SglRect* rect, int length)
{
    setupPaintCommon(state, paint);
    // A thickness of 0 is drawn as 1, not skipped; leaving out a stroke is the caller's decision,
    // made from strokeStyle().
    float width = state.strokeThickness ? state.strokeThickness : 1.0f;
    paint->setColor(applyAlpha(state.strokeColor, state.alpha));
    paint->setStyle(SglPaint::kStroke_Style);
    // Converts the width to device pixels, since the geometry arrives already mapped.
    paint->setStrokeWidth(width * state.ctm.matrix().getScaleX());
    paint->setStrokeCap(static_cast<SglPaint::Cap>(state.lineCap));
    paint->setStrokeJoin(static_cast<SglPaint::Join>(state.lineJoin));
    paint->setStrokeMiter(state.miterLimit);
    // The device width decides here, not the page width: a thickness of 1 at scale 2 is even and
    // leaves rect alone.
    if (rect && (static_cast<int>(std::lround(paint->getStrokeWidth())) & 1))
        rect->inset(-0.5f, -0.5f);
    switch (state.strokeStyle) {
    case NoStroke:
    case SolidStroke:
        break;
    case DashedStroke:
        // Dashes differ from dots only in length, so this case enlarges the unit and continues
        // into the dotted case.
        width *= state.dashRatio;
        [[fallthrough]];
    case DottedStroke:
        // Callers that pass a length of 0 get no dash effect.
        if (length > 0 && width > 0) {
            // The cap keeps a very thin stroke on a long line from overflowing the conversion to
            // int.
            int count = static_cast<int>(std::fmin(length / width, 1 << 20));
            // An odd number of equal pieces makes the line begin and end with a painted one. A
            // dashed line of length 100 and thickness 2 has units of 6, so 16 pieces become 17,
            // each about 5.88 long.
            if (!(count & 1))
                ++count;
            width = static_cast<float>(length) / count;
            SglScalar intervals[2] = { width, width };
            auto dash = new SglDashPathEffect(intervals, 2, 0);
            paint->setPathEffect(dash);
            // The paint holds its own reference, so the one from new is dropped here.
            dash->unref();
        }
        break;
    }
    return width;
}

// Sets the shader of a pattern or gradient colour space on the paint.
static void setupPaintShader(SglPaint* paint, ColorSpace space, Pattern* pattern, Gradient* gradient, const AffineTransform& ctm)
{
    if (space == PatternColorSpace && pattern) {
        // A pattern's shader is made for this call and released once the paint holds it. The
        // gradient's shader below stays with its Gradient and must not be released here.
        SglShader* shader = pattern->createPlatformPattern(ctm);
        if (shader) {
            paint->setShader(shader);
            shader->unref();
        }
        return;
    }
    if (space == GradientColorSpace && gradient) {
        SglShader* shader = gradient->platformGradient();
        // Without a shader the paint keeps the plain colour set earlier.
        if (!shader)
            return;
        // The gradient's points are page coordinates: they follow the CTM like the geometry.
        shader->setLocalMatrix(ctm.matrix());
        // The shader is shared by all uses of the gradient, which is why its matrix is set again
        // each time.
        paint->setShader(shader);
    }
}

// Pushes a state for each canvas save, a pairing that restorePlatformState and the destructor rely
// on. The canvas save covers the clip and canvas matrix; the pushed state covers paint settings,
// path and page transform.
void GraphicsContext::savePlatformState()
{
    m_data->pushState();
    canvas()->save();
}

void GraphicsContext::restorePlatformState()
{
    canvas()->restore();
    m_data->popState();
}

void GraphicsContext::setLineCap(LineCap cap)
{
    // The range check matters because setupPaintStroke casts the stored number straight to the
    // library's cap type.
    if (paintingDisabled() || cap < ButtCap || cap > SquareCap)
        return;
    m_data->state()->lineCap = static_cast<uint8_t>(cap);
}

void GraphicsContext::setLineJoin(LineJoin join)
{
    // Checked for the same reason as the cap: the stored number is later cast to the library's
    // join type.
    if (paintingDisabled() || join < MiterJoin || join > BevelJoin)
        return;
    m_data->state()->lineJoin = static_cast<uint8_t>(join);
}

void GraphicsContext::setMiterLimit(float limit)
{
    if (paintingDisabled())
        return;
    m_data->state()->miterLimit = limit;
}

void GraphicsContext::setAlpha(float alpha)
{
    if (paintingDisabled())
        return;
    // Stored unclamped; applyAlpha deals with values outside 0 to 1 when a paint is built.
    m_data->state()->alpha = alpha;
}

void GraphicsContext::setCompositeOperation(CompositeOperator op)
{
    if (paintingDisabled())
        return;
    // Stored already translated, so painting needs only a cast.
    m_data->state()->transferMode = static_cast<uint8_t>(transferModeForCompositeOperator(op));
}

void GraphicsContext::setPlatformStrokeColor(const Color& color)
{
    if (paintingDisabled())
        return;
    // Paints take their colour from this copy, while the drawing calls test strokeColor() for
    // visibility; both have to describe the same colour.
    m_data->state()->strokeColor = color.rgb();
}

void GraphicsContext::setPlatformStrokeStyle(StrokeStyle style)
{
    if (paintingDisabled())
        return;
    // setupPaintStroke chooses the dash pattern from this copy, whereas the drawing calls compare
    // strokeStyle() with NoStroke.
    m_data->state()->strokeStyle = static_cast<uint8_t>(style);
}

void GraphicsContext::setPlatformStrokeThickness(float thickness)
{
    if (paintingDisabled())
        return;
    m_data->state()->strokeThickness = thickness;
}

void GraphicsContext::setPlatformFillColor(const Color& color)
{
    if (paintingDisabled())
        return;
    // As with the stroke colour, this copy colours the paint and fillColor() decides whether
    // anything is painted.
    m_data->state()->fillColor = color.rgb();
}

void GraphicsContext::setPlatformTextDrawingMode(int mode)
{
    if (paintingDisabled())
        return;
    m_data->state()->textDrawingMode = mode;
}

void GraphicsContext::setPlatformShadow(const IntSize&, int, const Color&) { }

void GraphicsContext::clearPlatformShadow() { }

void GraphicsContext::setURLForRect(const char*, const IntRect&) { }

void GraphicsContext::clipToImageBuffer(const FloatRect&, const ImageBuffer*) { }

void GraphicsContext::setImageInterpolationQuality(InterpolationQuality)
{
    if (paintingDisabled())
        return;
    REPORT_UNIMPLEMENTED();
}

void GraphicsContext::beginTransparencyLayer(float)
{
    if (paintingDisabled())
        return;
    REPORT_UNIMPLEMENTED();
}

void GraphicsContext::endTransparencyLayer()
{
    if (paintingDisabled())
        return;
    REPORT_UNIMPLEMENTED();
}

void GraphicsContext::beginPath()
{
    if (paintingDisabled())
        return;
    // A null path means there is no current path, and fillPath and strokePath then draw nothing.
    m_data->state()->path.reset();
}

// Appends a copy in page coordinates. The transform is applied only when the path is filled or
// stroked, so a CTM change made in between affects everything already added.
void GraphicsContext::addPath(const Path& path)
{
    if (paintingDisabled())
        return;
    auto& current = m_data->state()->path;
    if (!current) {
        // The first path is copied whole, so the state never shares the caller's object.
        current.reset(new SglPath(*path.platformPath()));
        return;
    }
    current->addPath(*path.platformPath());
}

void GraphicsContext::clip(const FloatRect& rect)
{
    if (paintingDisabled())
        return;
    const AffineTransform& ctm = m_data->state()->ctm;
    // Scaling and translation keep a rectangle upright, so the cheaper rectangle clip is exact. A
    // 10 by 10 square turned by 45 degrees would have a box about 14.1 wide, so it is clipped as a
    // path instead.
    if (ctm.matrix().rectStaysRect()) {
        canvas()->clipRect(mapRect(ctm, rect));
        return;
    }
    SglPath path;
    path.addRect(rect);
    path.transform(ctm.matrix());
    canvas()->clipPath(path);
}

void GraphicsContext::clipToRect(const FloatRect& rect) { clip(rect); }

void GraphicsContext::clip(const Path& path)
{
    if (paintingDisabled())
        return;
    SglPath mapped;
    // Transforms into a separate path, leaving the caller's path in page coordinates.
    path.platformPath()->transform(m_data->state()->ctm.matrix(), &mapped);
    canvas()->clipPath(mapped);
}

void GraphicsContext::clipOut(const IntRect& rect)
{
    if (paintingDisabled())
        return;
    const AffineTransform& ctm = m_data->state()->ctm;
    // Makes the same choice as clip(): under a rotation the bounding box would cut away too much.
    if (ctm.matrix().rectStaysRect()) {
        canvas()->clipRect(mapRect(ctm, rect), SglRegion::kDifference_Op);
        return;
    }
    SglPath path;
    path.addRect(FloatRect(rect));
    path.transform(ctm.matrix());
    canvas()->clipPath(path, SglRegion::kDifference_Op);
}

void GraphicsContext::clipOut(const Path& path)
{
    if (paintingDisabled())
        return;
    SglPath mapped;
    path.platformPath()->transform(m_data->state()->ctm.matrix(), &mapped);
    canvas()->clipPath(mapped, SglRegion::kDifference_Op);
}

// Clips to a frame of the given thickness just inside rect, or to all of rect when the frame would
// leave no opening.
void GraphicsContext::addInnerRoundedRectClip(const IntRect& rect, int thickness)
{
    if (paintingDisabled())
        return;
    SglPath path;
    SglRect r = FloatRect(rect);
    path.addRect(r);
    // Both dimensions must exceed twice the thickness. A 20 by 10 rectangle with thickness 3 has a
    // 14 by 4 opening; with thickness 5 it has none.
    if (2 * thickness < rect.width() && 2 * thickness < rect.height()) {
        r.inset(static_cast<SglScalar>(thickness), static_cast<SglScalar>(thickness));
        path.addRect(r);
        // With the even-odd rule the area inside both rectangles counts as outside, which makes
        // the opening whichever way the two outlines run.
        path.setFillType(SglPath::kEvenOdd_FillType);
    }
    path.transform(m_data->state()->ctm.matrix());
    canvas()->clipPath(path);
}

void GraphicsContext::scale(const FloatSize& size)
{
    if (paintingDisabled())
        return;
    // Changes only the state's transform; the canvas matrix is left alone, and shapes drawn later
    // are mapped with the new value.
    m_data->state()->ctm.scale(size.width(), size.height());
}

void GraphicsContext::rotate(float angleInRadians)
{
    if (paintingDisabled())
        return;
    // The transform takes degrees: an angle of pi / 2 is passed as 90.
    m_data->state()->ctm.rotate(angleInRadians * 180.0 / M_PI);
}

void GraphicsContext::translate(float x, float y)
{
    if (paintingDisabled())
        return;
    m_data->state()->ctm.translate(x, y);
}

void GraphicsContext::concatCTM(const AffineTransform& transform)
{
    if (paintingDisabled())
        return;
    SglMatrix m = m_data->state()->ctm.matrix();
    // The new transform is applied to points first and the existing one after it, so it works in
    // the current page coordinates.
    m.preConcat(transform.matrix());
    m_data->state()->ctm = AffineTransform(m);
}

AffineTransform GraphicsContext::getCTM() const { return m_data->state()->ctm; }

// Unlike scale(), this and the next three methods change the canvas's own matrix. It acts on
// geometry already mapped by the state's transform and does not show in getCTM();
// restorePlatformState undoes it through the canvas restore.
void GraphicsContext::scaleCanvas(const FloatSize& size)
{
    if (paintingDisabled())
        return;
    canvas()->scale(size.width(), size.height());
}

void GraphicsContext::translateCanvas(float x, float y)
{
    if (paintingDisabled())
        return;
    canvas()->translate(x, y);
}

void GraphicsContext::rotateCanvas(float angleInRadians)
{
    if (paintingDisabled())
        return;
    canvas()->rotate(static_cast<SglScalar>(angleInRadians * 180.0 / M_PI));
}

void GraphicsContext::concatCanvasCTM(const AffineTransform& transform)
{
    if (paintingDisabled())
        return;
    canvas()->concat(transform.matrix());
}

void GraphicsContext::drawRect(const IntRect& rect)
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    SglRect r = mapRect(state.ctm, rect);
    if (fillColor().alpha()) {
        SglPaint paint;
        setupPaintFill(state, &paint);
        canvas()->drawRect(r, paint);
    }
    // The stroke comes second so that it lies over the edge of the fill.
    if (strokeStyle() != NoStroke && strokeColor().alpha()) {
        SglPaint paint;
        // Passing r lets an odd width grow the outline after the fill has used the original. For
        // edges at 10 and 20 and a width of 1, the stroke is centred on 9.5 and 20.5 and covers
        // whole pixels just outside the fill.
        setupPaintStroke(state, &paint, &r, 0);
        canvas()->drawRect(r, paint);
    }
}

void GraphicsContext::drawLine(const IntPoint& point1, const IntPoint& point2)
{
    if (paintingDisabled() || strokeStyle() == NoStroke)
        return;
    const auto& state = *m_data->state();
    SglPoint p1 = mapPoint(state.ctm, point1), p2 = mapPoint(state.ctm, point2);
    // For a horizontal or vertical line one of the differences is zero, so the sum is the line's
    // length: from (10, 5) to (110, 5) it is 100.
    int length = static_cast<int>(std::lround((p2.fX - p1.fX) + (p2.fY - p1.fY)));
    SglPaint paint;
    float width = setupPaintStroke(state, &paint, nullptr, length);
    // An odd width is centred on a pixel row or column rather than between two (a width that
    // is not a finite number of pixels is left where it is).
    if (std::isfinite(width) && std::fabs(width) < 1e9f && (static_cast<int64_t>(width) & 1)) {
        // A vertical line moves sideways and any other line moves down, which puts a one-pixel
        // line at x = 10 on 10.5, filling a single column.
        if (p1.fX == p2.fX) {
            p1.fX += 0.5f;
            p2.fX += 0.5f;
        } else {
            p1.fY += 0.5f;
            p2.fY += 0.5f;
        }
    }
    canvas()->drawLine(p1.fX, p1.fY, p2.fX, p2.fY, paint);
}

void GraphicsContext::drawEllipse(const IntRect& rect)
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    // The oval is fitted into the mapped rectangle, which both the fill and the stroke use.
    SglRect oval = mapRect(state.ctm, rect);
    if (fillColor().alpha()) {
        SglPaint paint;
        setupPaintFill(state, &paint);
        canvas()->drawOval(oval, paint);
    }
    if (strokeStyle() != NoStroke) {
        SglPaint paint;
        setupPaintStroke(state, &paint, nullptr, 0);
        canvas()->drawOval(oval, paint);
    }
}

void GraphicsContext::drawConvexPolygon(size_t numPoints, const FloatPoint* points, bool)
{
    // Fewer than two points make no edge; the check also guards the read of points[0].
    if (paintingDisabled() || numPoints < 2)
        return;
    const auto& state = *m_data->state();
    SglPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < numPoints; ++i)
        path.lineTo(points[i]);
    // Built in page coordinates and mapped once, so the fill and the stroke share the same
    // outline.
    path.transform(state.ctm.matrix());
    if (fillColor().alpha()) {
        SglPaint paint;
        setupPaintFill(state, &paint);
        canvas()->drawPath(path, paint);
    }
    if (strokeStyle() != NoStroke) {
        SglPaint paint;
        setupPaintStroke(state, &paint, nullptr, 0);
        canvas()->drawPath(path, paint);
    }
}

void GraphicsContext::strokeArc(const IntRect& rect, int startAngle, int angleSpan)
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    SglRect oval = mapRect(state.ctm, rect);
    SglPaint paint;
    if (strokeStyle() == NoStroke) {
        setupPaintFill(state, &paint);
        paint.setStyle(SglPaint::kStroke_Style);
        paint.setStrokeWidth(state.strokeThickness);
    } else {
        setupPaintStroke(state, &paint, nullptr, 0);
    }
    startAngle %= 360;
    angleSpan %= 360;
    SglPath path;
    // The library's angles grow clockwise from the right-hand side, the opposite of the engine's,
    // hence the signs. A start of 90 becomes -90, the top of the oval.
    path.addArc(oval, static_cast<SglScalar>(-startAngle), static_cast<SglScalar>(-angleSpan));
    canvas()->drawPath(path, paint);
}

void GraphicsContext::fillRect(const FloatRect& rect)
{
    if (paintingDisabled())
        return;
    // A transparent colour ends the call only for a solid fill; patterns and gradients bring their
    // own colours.
    if (fillColorSpace() == SolidColorSpace && !fillColor().alpha())
        return;
    const auto& state = *m_data->state();
    SglPaint paint;
    setupPaintFill(state, &paint);
    // Comes after setupPaintFill, so for a pattern or gradient the shader is added to a paint that
    // already has the state's alpha and transfer mode.
    setupPaintShader(&paint, fillColorSpace(), fillPattern(), fillGradient(), state.ctm);
    canvas()->drawRect(mapRect(state.ctm, rect), paint);
}

// Fills with the given colour, ignoring the state's fill colour and its pattern or gradient;
// anti-aliasing and transfer mode still come from the state.
void GraphicsContext::fillRect(const FloatRect& rect, const Color& color)
{
    if (paintingDisabled() || !color.alpha())
        return;
    const auto& state = *m_data->state();
    SglRect r = mapRect(state.ctm, rect);
    // Each edge is rounded to a whole device pixel, so 10.4 goes to 10 and 10.5 to 11. Rectangles
    // that share an edge round it alike and meet without a gap or a blended seam.
    r.set(std::floor(r.fLeft + 0.5f), std::floor(r.fTop + 0.5f), std::floor(r.fRight + 0.5f), std::floor(r.fBottom + 0.5f));
    SglPaint paint;
    setupPaintCommon(state, &paint);
    paint.setColor(color.rgb());
    canvas()->drawRect(r, paint);
}

void GraphicsContext::fillRoundedRect(
    const IntRect& rect, const IntSize& topLeft, const IntSize& topRight, const IntSize& bottomLeft, const IntSize& bottomRight, const Color& color)
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    SglRect r = mapRect(state.ctm, rect);
    // Radii are page lengths: they scale with the CTM like the rectangle.
    float sx = std::fabs(state.ctm.matrix().getScaleX()), sy = std::fabs(state.ctm.matrix().getScaleY());
    auto rx = [sx](const IntSize& s) { return s.width() * sx; };
    auto ry = [sy](const IntSize& s) { return s.height() * sy; };
    // If two radii on one side need more room than the side has, the rectangle is filled with
    // square corners. On a side 20 wide, two radii of 12 need 24, so the fallback is taken.
    if (r.width() < rx(topLeft) + rx(topRight) || r.width() < rx(bottomLeft) + rx(bottomRight) || r.height() < ry(topLeft) + ry(bottomLeft)
        || r.height() < ry(topRight) + ry(bottomRight)) {
        fillRect(rect, color);
        return;
    }
    // Gives the box of the whole ellipse whose quarter forms the corner; dirX and dirY tell which
    // edges the corner touches. With a right edge at 100 and a radius of 8, the box runs from 84
    // to 100.
    auto corner = [&](float cx, float cy, const IntSize& radii, int dirX, int dirY) {
        float w = std::fmin(rx(radii), r.width()), h = std::fmin(ry(radii), r.height());
        float x0 = dirX > 0 ? cx - 2 * w : cx, y0 = dirY > 0 ? cy - 2 * h : cy;
        return SglRect::MakeXYWH(x0, y0, 2 * w, 2 * h);
    };
    SglPath path;
    // The arcs go clockwise from the top right. Passing false makes each arc continue the contour,
    // so straight sides join them, and close() adds the top edge. Another order would make the
    // sides cross.
    path.arcTo(corner(r.fRight, r.fTop, topRight, 1, -1), 270, 90, false);
    path.arcTo(corner(r.fRight, r.fBottom, bottomRight, 1, 1), 0, 90, false);
    path.arcTo(corner(r.fLeft, r.fBottom, bottomLeft, -1, 1), 90, 90, false);
    path.arcTo(corner(r.fLeft, r.fTop, topLeft, -1, -1), 180, 90, false);
    path.close();
    SglPaint paint;
    setupPaintCommon(state, &paint);
    paint.setColor(color.rgb());
    canvas()->drawPath(path, paint);
}

void GraphicsContext::fillPath()
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    // No current path means nothing to fill, and a fully transparent solid colour would leave no
    // mark.
    if (!state.path || (fillColorSpace() == SolidColorSpace && !fillColor().alpha()))
        return;
    SglPaint paint;
    setupPaintFill(state, &paint);
    setupPaintShader(&paint, fillColorSpace(), fillPattern(), fillGradient(), state.ctm);
    SglPath path;
    // Maps into a local copy; the state's path stays in page coordinates and can still be stroked
    // or extended.
    state.path->transform(state.ctm.matrix(), &path);
    // The rule is read when the path is drawn and set on the copy, whatever fill type the added
    // paths had.
    path.setFillType(fillRule() == RULE_EVENODD ? SglPath::kEvenOdd_FillType : SglPath::kWinding_FillType);
    canvas()->drawPath(path, paint);
}

void GraphicsContext::strokePath()
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    if (!state.path || (strokeColorSpace() == SolidColorSpace && !strokeColor().alpha()))
        return;
    SglPaint paint;
    setupPaintStroke(state, &paint, nullptr, 0);
    // Uses the stroke's own colour space, pattern and gradient, which are separate from those of
    // the fill.
    setupPaintShader(&paint, strokeColorSpace(), strokePattern(), strokeGradient(), state.ctm);
    SglPath path;
    state.path->transform(state.ctm.matrix(), &path);
    path.setFillType(fillRule() == RULE_EVENODD ? SglPath::kEvenOdd_FillType : SglPath::kWinding_FillType);
    canvas()->drawPath(path, paint);
}

void GraphicsContext::clearRect(const FloatRect& rect)
{
    if (paintingDisabled())
        return;
    const auto& state = *m_data->state();
    SglPaint paint;
    setupPaintFill(state, &paint);
    // Must follow setupPaintFill, which sets the state's transfer mode. In clear mode the covered
    // pixels become transparent whatever the paint's colour is.
    paint.setPorterDuffMode(SglPorterDuff::kClear_Mode);
    canvas()->drawRect(mapRect(state.ctm, rect), paint);
}

void GraphicsContext::strokeRect(const FloatRect& rect, float lineWidth)
{
    if (paintingDisabled())
        return;
    if (strokeColorSpace() == SolidColorSpace && !strokeColor().alpha())
        return;
    const auto& state = *m_data->state();
    SglPaint paint;
    // Sets colour, cap, join and miter from the state; its stroke width is then replaced by
    // lineWidth.
    setupPaintStroke(state, &paint, nullptr, 0);
    // The line width is a page length, scaled like the stroke thickness.
    paint.setStrokeWidth(lineWidth * state.ctm.matrix().getScaleX());
    setupPaintShader(&paint, strokeColorSpace(), strokePattern(), strokeGradient(), state.ctm);
    canvas()->drawRect(mapRect(state.ctm, rect), paint);
}

void GraphicsContext::drawLineForText(const IntPoint& point, int width, bool)
{
    if (paintingDisabled() || width <= 0)
        return;
    const auto& state = *m_data->state();
    // The line is drawn as a filled rectangle below point, in the stroke colour. Its thickness is
    // cut to whole page units with a minimum of 1: 2.7 gives 2 and 0.4 gives 1.
    int thickness = static_cast<int>(strokeThickness());
    if (thickness < 1)
        thickness = 1;
    SglRect r = mapRect(state.ctm, FloatRect(point.x(), point.y(), width, thickness));
    SglPaint paint;
    paint.setColor(strokeColor().rgb());
    canvas()->drawRect(r, paint);
}

// The misspelling underline's 32 x 2 tile, made on first use and kept.
static const SglBitmap& misspellingBitmap()
{
    static SglBitmap* bitmap;
    // The pointer is set before the pixels are allocated, so after a failed allocation later calls
    // get the same empty bitmap. The caller therefore checks readyToDraw().
    if (bitmap)
        return *bitmap;
    bitmap = new SglBitmap;
    bitmap->setConfig(SglBitmap::kARGB_8888_Config, 32, 2);
    if (!bitmap->allocPixels())
        return *bitmap;
    bitmap->eraseColor(SGL_ColorTRANSPARENT);
    const uint32_t red = 0xFFFF0000, dim = 0x60600000;
    for (int i = 0; i < 32; ++i) {
        // Four columns form one wave: red on the top row, dim on both, red on the bottom row, dim
        // on both. 32 is a multiple of 4, so repeated tiles join without a break.
        switch (i & 3) {
        case 0:
            *bitmap->getAddr32(i, 0) = red;
            break;
        case 2:
            *bitmap->getAddr32(i, 1) = red;
            break;
        default:
            *bitmap->getAddr32(i, 0) = dim;
            *bitmap->getAddr32(i, 1) = dim;
            break;
        }
    }
    return *bitmap;
}

void GraphicsContext::drawLineForMisspellingOrBadGrammar(const IntPoint& point, int width, bool)
{
    if (paintingDisabled() || width <= 0)
        return;
    const auto& state = *m_data->state();
    SglPoint start = mapPoint(state.ctm, point);
    // The x coordinate is added as a float, so a large point and width cannot overflow an int.
    SglPoint end = mapPoint(state.ctm, FloatPoint(static_cast<float>(point.x()) + width, point.y()));
    const SglBitmap& tile = misspellingBitmap();
    if (!tile.readyToDraw())
        return;
    auto shader = new SglBitmapShader(tile, SglShader::kRepeat_TileMode, SglShader::kRepeat_TileMode);
    SglMatrix matrix;
    // Moves the tile's origin to the start of the line. The wave then begins at the same phase for
    // each word, and the tile's two rows fill exactly the two-pixel strip drawn below.
    matrix.setTranslate(start.fX, start.fY + 1);
    shader->setLocalMatrix(matrix);
    SglPaint paint;
    paint.setShader(shader);
    shader->unref();
    canvas()->drawRect(SglRect::MakeLTRB(start.fX, start.fY + 1, end.fX, start.fY + 3), paint);
}

// Outlines the union of the focus ring rectangles in the fixed focusRingColor; the colour passed
// in is not used.
void GraphicsContext::drawFocusRing(const Color&)
{
    if (paintingDisabled())
        return;
    const std::vector<IntRect>& rects = focusRingRects();
    if (rects.empty())
        return;
    const auto& state = *m_data->state();
    float s = state.ctm.matrix().getScaleX();
    float radius = 5.0f, outerWidth = 3.25f, innerWidth = 1.5f;
    // Below a scale of 2 the sizes follow the scale, so at 1 the radius is 2 and the widths are 2
    // and 1. From 2 upwards they stay fixed, so the ring does not thicken with further zooming.
    if (s < 2.0f) {
        radius = 2 * s;
        outerWidth = 2 * s;
        innerWidth = s;
    }
    // Rectangles a little apart (lines of one link) are snapped together into one outline.
    SglRegion region;
    SglIRect previous = rects[0];
    region.setRect(previous);
    for (size_t i = 1; i < rects.size(); ++i) {
        SglIRect r = rects[i];
        // Gaps are computed in 64 bits because the difference of two extreme int coordinates would
        // overflow.
        int64_t below = static_cast<int64_t>(r.fTop) - previous.fBottom;
        int64_t above = static_cast<int64_t>(previous.fTop) - r.fBottom;
        // A gap of up to 20 page units is closed by stretching the new rectangle: a previous
        // bottom of 20 and a top of 25 make the top 20. Overlapping rectangles give negative gaps
        // and are left alone.
        if (below >= 0 && below <= 20)
            r.fTop = previous.fBottom;
        else if (above >= 0 && above <= 20)
            r.fBottom = previous.fTop;
        // Sideways the limit is 10. Both directions are tested, so a rectangle can be stretched
        // once vertically and once horizontally.
        int64_t right = static_cast<int64_t>(r.fLeft) - previous.fRight;
        int64_t left = static_cast<int64_t>(previous.fLeft) - r.fRight;
        if (right >= 0 && right <= 10)
            r.fLeft = previous.fRight;
        else if (left >= 0 && left <= 10)
            r.fRight = previous.fLeft;
        region.op(r, SglRegion::kUnion_Op);
        // Keeps the stretched rectangle, so the next one is compared with what was really added to
        // the region.
        previous = r;
    }
    SglPath path;
    // An empty region has no boundary, so there is no ring to draw.
    if (!region.getBoundaryPath(&path))
        return;
    // The region works on whole page units, so the transform is applied only to its finished
    // outline. Corner radius and stroke widths are already in device pixels.
    path.transform(state.ctm.matrix());
    auto corners = new SglCornerPathEffect(radius);
    SglPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SglPaint::kStroke_Style);
    paint.setColor(focusRingColor);
    paint.setPathEffect(corners);
    corners->unref();
    paint.setStrokeWidth(outerWidth);
    canvas()->drawPath(path, paint);
    paint.setStrokeWidth(innerWidth);
    canvas()->drawPath(path, paint);
}

// Rounds the rectangle's edges in device units and returns it in page units, so that it covers
// whole pixels once the scale is applied again.
FloatRect GraphicsContext::roundToDevicePixels(const FloatRect& rect)
{
    if (paintingDisabled())
        return rect;
    const AffineTransform& ctm = m_data->state()->ctm;
    if (ctm.isIdentity())
        return rect;
    // The lengths of the transform's two axis vectors give the scale even under rotation, where a
    // and d alone would be too small.
    double sx = std::sqrt(ctm.a() * ctm.a() + ctm.b() * ctm.b());
    double sy = std::sqrt(ctm.c() * ctm.c() + ctm.d() * ctm.d());
    // Edges are rounded rather than the width, so neighbouring rectangles keep a common edge. At
    // scale 2, x = 0.3 with width 0.1 has both edges round to 1; the right one then moves to 2,
    // giving x = 0.5 and width 0.5.
    double x0 = std::round(rect.x() * sx), y0 = std::round(rect.y() * sy);
    double x1 = std::round(rect.right() * sx), y1 = std::round(rect.bottom() * sy);
    // A side that rounded away entirely keeps one device pixel.
    if (x1 == x0 && rect.width())
        x1 = x0 + 1;
    // A height that was zero from the start stays zero; only one lost by rounding is brought back.
    if (y1 == y0 && rect.height())
        y1 = y0 + 1;
    return FloatRect(static_cast<float>(x0 / sx), static_cast<float>(y0 / sy), static_cast<float>((x1 - x0) / sx),
        static_cast<float>((y1 - y0) / sy));
}

} // namespace WebCore
