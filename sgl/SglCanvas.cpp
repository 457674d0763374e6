// Canvas drawing: coverage from cairo, compositing with pixman.
#include "sgl/SglCanvas.h"

#include "sgl/SglRasterPriv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws shapes, paints and bitmaps into a locked bitmap through a pixman image laid over its
// memory. A stack of records holds the matrix and the clip, the clip being in device pixels.
// Rectangles that land on whole pixels are composited directly; other shapes are first rendered as
// 8-bit coverage, which then serves as a mask. Clip changes just mark the pixman clip as outdated,
// and it is brought up to date before compositing. Without a usable device the drawing calls do
// nothing.
SglCanvas::SglCanvas() { resetStack(); }

SglCanvas::SglCanvas(const SglBitmap& bitmap)
{
    // The result is not reported here; a bitmap that cannot be drawn on leaves m_dst null.
    setBitmapDevice(bitmap);
}

SglCanvas::~SglCanvas()
{
    releaseDevice();
    if (m_solid)
        pixman_image_unref(m_solid);
}

void SglCanvas::releaseDevice()
{
    // The image points into the bitmap's memory, so it is released before the bitmap gives up its
    // lock and its pixels.
    if (m_dst)
        pixman_image_unref(m_dst);
    m_dst = nullptr;
    m_offsetX = 0;
    m_bitmap.reset();
}

void SglCanvas::resetStack()
{
    m_stack.clear();
    m_stack.push_back(MCRec());
    // Without a bitmap this is an empty rectangle, so everything is clipped away.
    top().clip.setRect(SglIRect::MakeWH(m_bitmap.width(), m_bitmap.height()));
    clipChanged();
}

bool SglCanvas::setBitmapDevice(const SglBitmap& bitmap)
{
    releaseDevice();
    m_bitmap = bitmap;
    // This lock is held until releaseDevice(), because m_dst keeps using the address of the
    // pixels.
    m_bitmap.lockPixels();
    // Runs before the checks, so saved states from the previous device are gone even when this
    // call fails.
    resetStack();
    pixman_format_code_t format = sglPixmanFormat(m_bitmap.config());
    if (!format || !m_bitmap.getPixels() || m_bitmap.empty() || (m_bitmap.rowBytes() & 3))
        return false;
    // pixman addresses rows as 32-bit words: a subset that starts half a word in is drawn
    // through an image that starts one pixel to the left.
    uintptr_t misalign = (uintptr_t)m_bitmap.getPixels() & 3;
    int bpp = m_bitmap.bytesPerPixel();
    // The shift must be a whole number of pixels. A 565 address ending 2 bytes into a word gives
    // an offset of 1; a 32-bit pixel at the same address cannot be handled.
    if (misalign % bpp)
        return false;
    m_offsetX = (int)(misalign / bpp);
    auto base = reinterpret_cast<uint32_t*>(static_cast<char*>(m_bitmap.getPixels()) - misalign);
    // The added columns on the left belong to someone else's pixels. Each x passed to m_dst must
    // include m_offsetX, and the clip keeps drawing out of those columns.
    m_dst = pixman_image_create_bits(format, m_bitmap.width() + m_offsetX, m_bitmap.height(), base, (int)m_bitmap.rowBytes());
    return m_dst;
}

// Returns the count from before the push, which is the value restoreToCount() needs to undo it:
// with one record it returns 1 and leaves two.
int SglCanvas::save()
{
    int count = getSaveCount();
    MCRec copy = top();
    m_stack.push_back(copy);
    return count;
}

void SglCanvas::restore()
{
    // The bottom record stays, so top() has something to refer to however often restore() is
    // called.
    if (m_stack.size() <= 1)
        return;
    m_stack.pop_back();
    clipChanged();
}

void SglCanvas::restoreToCount(int count)
{
    if (count < 1)
        count = 1;
    while (getSaveCount() > count)
        restore();
}

bool SglCanvas::translate(SglScalar dx, SglScalar dy)
{
    // The new step applies to coordinates before the existing matrix. After translate(10, 0) and
    // scale(2, 2), the point (1, 1) becomes (2, 2) and then (12, 2). The clip is already in device
    // pixels and is not affected.
    top().matrix.preTranslate(dx, dy);
    return true;
}

bool SglCanvas::scale(SglScalar sx, SglScalar sy)
{
    top().matrix.preScale(sx, sy);
    return true;
}

bool SglCanvas::rotate(SglScalar degrees)
{
    top().matrix.preRotate(degrees);
    return true;
}

bool SglCanvas::skew(SglScalar sx, SglScalar sy)
{
    top().matrix.preSkew(sx, sy);
    return true;
}

bool SglCanvas::concat(const SglMatrix& matrix)
{
    top().matrix.preConcat(matrix);
    return true;
}

void SglCanvas::setMatrix(const SglMatrix& matrix) { top().matrix = matrix; }

void SglCanvas::resetMatrix() { top().matrix.reset(); }

bool SglCanvas::clipRect(const SglRect& rect, SglRegion::Op op)
{
    const SglMatrix& matrix = top().matrix;
    // A rotated or skewed rectangle is no longer one in device space, so it has to be clipped as a
    // path.
    if (!matrix.rectStaysRect()) {
        SglPath path;
        path.addRect(rect);
        return clipPath(path, op);
    }
    SglRect device;
    matrix.mapRect(&device, rect);
    SglIRect ir;
    // Clip edges snap to whole pixels, so an edge at 10.4 clips at 10 and there is no partial
    // coverage along it.
    device.round(&ir);
    return clipRegion(SglRegion(ir), op);
}

bool SglCanvas::clipPath(const SglPath& path, SglRegion::Op op)
{
    SglPath device;
    path.transform(top().matrix, &device);
    // Rasterise within the device (for difference and the like) or within the current clip.
    SglRegion limit;
    // An intersection cannot reach outside the current clip, so rasterising within it is enough.
    // Other operations may need area outside that clip.
    if (op == SglRegion::kIntersect_Op)
        limit = top().clip;
    else
        limit.setRect(SglIRect::MakeWH(std::max(m_bitmap.width(), 1), std::max(m_bitmap.height(), 1)));
    SglRegion region;
    region.setPath(device, limit);
    return clipRegion(region, op);
}

bool SglCanvas::clipRegion(const SglRegion& region, SglRegion::Op op)
{
    SglRegion& clip = top().clip;
    clip.op(region, op);
    // Never outside the device.
    clip.op(SglIRect::MakeWH(m_bitmap.width(), m_bitmap.height()), SglRegion::kIntersect_Op);
    clipChanged();
    return !clip.isEmpty();
}

bool SglCanvas::getClipBounds(SglRect* bounds) const
{
    const SglRegion& clip = top().clip;
    if (clip.isEmpty()) {
        if (bounds)
            bounds->setEmpty();
        return false;
    }
    SglMatrix inverse;
    // With a matrix that cannot be inverted, such as a zero scale, this returns false and bounds
    // is not written.
    if (!top().matrix.invert(&inverse))
        return false;
    SglRect device = SglRect::Make(clip.getBounds());
    // Widened by one pixel on each side to allow for antialiased edges. With a clip of 0 to 100
    // and a scale of 2, the range becomes -1 to 101 and then -0.5 to 50.5.
    device.inset(-1, -1);
    if (bounds)
        inverse.mapRect(bounds, device);
    return true;
}

// A cautious test on the bounding box, rounded outwards: true means nothing would show, while
// false means that something might.
bool SglCanvas::quickReject(const SglRect& rect) const
{
    SglRect device;
    top().matrix.mapRect(&device, rect);
    SglIRect ir;
    device.roundOut(&ir);
    return !top().clip.intersects(ir);
}

void SglCanvas::syncClip()
{
    if (!m_clipDirty || !m_dst)
        return;
    // A rectangular clip is applied by cutting each drawn area to it; pixman is given the
    // region only when it has more than one rectangle.
    if (top().clip.isComplex()) {
        SglRegion clip = top().clip;
        // The clip is in device pixels, but the image may start m_offsetX pixels further left.
        // pixman copies the region, so a local one will do.
        clip.translate(m_offsetX, 0);
        pixman_image_set_clip_region32(m_dst, const_cast<pixman_region32_t*>(static_cast<const pixman_region32_t*>(clip.native())));
    } else {
        pixman_image_set_clip_region32(m_dst, nullptr);
    }
    m_clipDirty = false;
}

// Limits to the bounds of the clip, which is exact for a single rectangle. For a complex clip
// pixman's own region removes the rest.
SglIRect SglCanvas::clippedArea(const SglRect& deviceBounds) const
{
    SglIRect area;
    deviceBounds.roundOut(&area);
    if (!area.intersect(top().clip.getBounds()))
        area.setEmpty();
    return area;
}

static pixman_op_t pixmanOp(SglPorterDuff::Mode mode)
{
    // Indexed by the mode's value, so the entries must stay in the order of the enum.
    static const pixman_op_t ops[] = { PIXMAN_OP_CLEAR, PIXMAN_OP_SRC, PIXMAN_OP_DST, PIXMAN_OP_OVER, PIXMAN_OP_OVER_REVERSE, PIXMAN_OP_IN,
        PIXMAN_OP_IN_REVERSE, PIXMAN_OP_OUT, PIXMAN_OP_OUT_REVERSE, PIXMAN_OP_ATOP, PIXMAN_OP_ATOP_REVERSE, PIXMAN_OP_XOR, PIXMAN_OP_DARKEN,
        PIXMAN_OP_LIGHTEN };
    return mode < SglPorterDuff::kModeCount ? ops[mode] : PIXMAN_OP_OVER;
}

// Modes that change the destination where the source is transparent.
static bool isUnbounded(SglPorterDuff::Mode mode)
{
    switch (mode) {
    case SglPorterDuff::kClear_Mode:
    case SglPorterDuff::kSrc_Mode:
    case SglPorterDuff::kSrcIn_Mode:
    case SglPorterDuff::kDstIn_Mode:
    case SglPorterDuff::kSrcOut_Mode:
    case SglPorterDuff::kDstATop_Mode:
        return true;
    default:
        return false;
    }
}

// The source is read at device coordinates, while the mask starts at (0, 0) for the corner of
// area. Callers must have cut area to the clip's bounds already.
void SglCanvas::composite(const SglIRect& area, pixman_image* src, pixman_image* mask, SglPorterDuff::Mode mode)
{
    if (area.isEmpty() || mode == SglPorterDuff::kDst_Mode)
        return;
    syncClip();
    int dx = area.fLeft + m_offsetX, dy = area.fTop;
    int w = area.width(), h = area.height();
    // For bounded modes zero coverage leaves the destination alone, so one masked operation is
    // enough.
    if (!mask || !isUnbounded(mode)) {
        pixman_image_composite32(pixmanOp(mode), src, mask, m_dst, area.fLeft, area.fTop, 0, 0, dx, dy, w, h);
        return;
    }
    // These modes would also change pixels the mask leaves uncovered; blend their full
    // result with the destination by the coverage instead: dst = dst * (1 - m) + op(src, dst) * m.
    pixman_image_t* full = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!full)
        return;
    // The clip is lifted while the destination is copied out, so that the scratch image receives
    // the entire area.
    pixman_image_set_clip_region32(m_dst, nullptr);
    pixman_image_composite32(PIXMAN_OP_SRC, m_dst, nullptr, full, dx, dy, 0, 0, 0, 0, w, h);
    // The clip was changed without going through clipChanged(). Unless it is marked here,
    // syncClip() would return early and the writes below would ignore a complex clip.
    m_clipDirty = true;
    syncClip();
    // No mask here: the scratch image gets the mode's result at full strength, and coverage is
    // applied in the next two steps.
    pixman_image_composite32(pixmanOp(mode), src, nullptr, full, area.fLeft, area.fTop, 0, 0, 0, 0, w, h);
    // With a destination of 200, a full result of 100 and half coverage, this step leaves 100 and
    // the next adds 50, giving 150.
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, mask, nullptr, m_dst, 0, 0, 0, 0, dx, dy, w, h);
    pixman_image_composite32(PIXMAN_OP_ADD, full, mask, m_dst, 0, 0, 0, 0, dx, dy, w, h);
    pixman_image_unref(full);
}

// Returns a reference that the caller must release. A solid colour already contains the paint's
// alpha; a shader's image does not, so callers apply that alpha through the mask.
pixman_image* SglCanvas::createSource(const SglPaint& paint, const SglMatrix& matrix, const SglIRect& area)
{
    if (SglShader* shader = paint.getShader())
        return shader->createSource(matrix, area, paint.isFilterBitmap());
    SglPMColor pm = SglPreMultiplyColor(paint.getColor());
    // The last solid image is kept, so drawing repeatedly in one colour does not create a new one
    // each time.
    if (!m_solid || m_solidColor != pm) {
        if (m_solid)
            pixman_image_unref(m_solid);
        // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes
        // 32896.
        pixman_color_t c = { (uint16_t)(SglColorGetR(pm) * 257), (uint16_t)(SglColorGetG(pm) * 257), (uint16_t)(SglColorGetB(pm) * 257),
            (uint16_t)(SglColorGetA(pm) * 257) };
        m_solid = pixman_image_create_solid_fill(&c);
        m_solidColor = pm;
    }
    // One reference stays with the cache and this one goes to the caller, so both may release
    // theirs independently.
    pixman_image_ref(m_solid);
    return m_solid;
}

static pixman_image_t* createAlphaMask(unsigned alpha)
{
    pixman_color_t c = { 0, 0, 0, (uint16_t)(alpha * 257) };
    return pixman_image_create_solid_fill(&c);
}

// True means the rectangle has been dealt with, including when nothing was visible; false tells
// the caller to draw it as a path. The caller must have checked m_dst.
bool SglCanvas::drawRectFast(const SglRect& rect, const SglMatrix& matrix, const SglPaint& paint)
{
    if (paint.getStyle() != SglPaint::kFill_Style || paint.getPathEffect() || !matrix.rectStaysRect())
        return false;
    SglRect device;
    matrix.mapRect(&device, rect);
    SglIRect ir;
    device.round(&ir);
    // Antialiasing makes a difference just when an edge falls inside a pixel. Edges at 10 and 20
    // can be filled directly; an edge at 10.5 needs coverage.
    if (paint.isAntiAlias()
        && (device.fLeft != ir.fLeft || device.fTop != ir.fTop || device.fRight != ir.fRight || device.fBottom != ir.fBottom))
        return false;
    if (!ir.intersect(top().clip.getBounds()))
        return true;
    pixman_image_t* src = createSource(paint, matrix, ir);
    if (!src)
        return true;
    pixman_image_t* mask = paint.getShader() && paint.getAlpha() < 255 ? createAlphaMask(paint.getAlpha()) : nullptr;
    composite(ir, src, mask, paint.getPorterDuffMode());
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    return true;
}

void SglCanvas::drawPathWithMatrix(const SglPath& path, const SglMatrix& matrix, const SglPaint& paint)
{
    if (!m_dst || top().clip.isEmpty())
        return;
    SglIRect area = clippedArea(sglDrawBounds(path, matrix, paint));
    if (area.isEmpty())
        return;
    // pixman wants rows of whole 32-bit words, so a width of 5 gets a stride of 8.
    int stride = (area.width() + 3) & ~3;
    size_t size = (size_t)stride * area.height();
    // The buffer grows but does not shrink, so it can be reused. It may hold an earlier shape's
    // coverage, which is why the part in use is cleared.
    if (m_coverage.size() < size)
        m_coverage.resize(size);
    std::memset(m_coverage.data(), 0, size);
    // A shader's alpha is worked into the coverage; for a solid colour it is already in the
    // source, and applying it here too would count it twice.
    unsigned alpha = paint.getShader() ? paint.getAlpha() : 255;
    sglRenderCoverage(m_coverage.data(), stride, area, path, matrix, paint, (uint8_t)alpha);
    compositeCoverage(area, stride, paint, matrix);
}

void SglCanvas::compositeCoverage(const SglIRect& area, int stride, const SglPaint& paint, const SglMatrix& matrix)
{
    // The mask uses the coverage buffer in place, so it must be released before the buffer can be
    // resized by another draw.
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, area.width(), area.height(), reinterpret_cast<uint32_t*>(m_coverage.data()), stride);
    pixman_image_t* src = createSource(paint, matrix, area);
    if (mask && src)
        composite(area, src, mask, paint.getPorterDuffMode());
    if (src)
        pixman_image_unref(src);
    if (mask)
        pixman_image_unref(mask);
}

void SglCanvas::drawColor(SglColor color, SglPorterDuff::Mode mode)
{
    SglPaint paint;
    paint.setColor(color);
    paint.setPorterDuffMode(mode);
    drawPaint(paint);
}

void SglCanvas::drawPaint(const SglPaint& paint)
{
    if (!m_dst || top().clip.isEmpty())
        return;
    SglPaint fill = paint;
    fill.setStyle(SglPaint::kFill_Style);
    fill.setPathEffect(nullptr);
    // With a fill style, no path effect, no antialiasing and an identity matrix, drawRectFast()
    // cannot ask for the path fallback, so its result is ignored.
    fill.setAntiAlias(false);
    SglMatrix identity;
    // The clip's bounds are already device pixels; applying the canvas matrix would move them a
    // second time.
    drawRectFast(SglRect::Make(top().clip.getBounds()), identity, fill);
}

void SglCanvas::drawRect(const SglRect& rect, const SglPaint& paint)
{
    if (!m_dst || top().clip.isEmpty())
        return;
    // Puts reversed edges in order, so a rectangle from 30 to 10 is drawn as one from 10 to 30.
    SglRect sorted = SglRect::MakeLTRB(std::fmin(rect.fLeft, rect.fRight), std::fmin(rect.fTop, rect.fBottom), std::fmax(rect.fLeft, rect.fRight),
        std::fmax(rect.fTop, rect.fBottom));
    if (drawRectFast(sorted, top().matrix, paint))
        return;
    SglPath path;
    path.addRect(sorted);
    drawPathWithMatrix(path, top().matrix, paint);
}

void SglCanvas::drawOval(const SglRect& oval, const SglPaint& paint)
{
    SglPath path;
    path.addOval(oval);
    drawPath(path, paint);
}

void SglCanvas::drawCircle(SglScalar cx, SglScalar cy, SglScalar radius, const SglPaint& paint)
{
    SglPath path;
    path.addCircle(cx, cy, radius);
    drawPath(path, paint);
}

void SglCanvas::drawRoundRect(const SglRect& rect, SglScalar rx, SglScalar ry, const SglPaint& paint)
{
    SglPath path;
    path.addRoundRect(rect, rx, ry);
    drawPath(path, paint);
}

void SglCanvas::drawPath(const SglPath& path, const SglPaint& paint)
{
    // An empty path with an inverse fill covers everything outside itself, so it still has to be
    // drawn.
    if (path.isEmpty() && !path.isInverseFillType())
        return;
    drawPathWithMatrix(path, top().matrix, paint);
}

void SglCanvas::drawLine(SglScalar x0, SglScalar y0, SglScalar x1, SglScalar y1, const SglPaint& paint)
{
    SglPath path;
    path.moveTo(x0, y0);
    path.lineTo(x1, y1);
    SglPaint stroke = paint;
    // A single segment encloses no area and would vanish under a fill style.
    stroke.setStyle(SglPaint::kStroke_Style);
    drawPathWithMatrix(path, top().matrix, stroke);
}

void SglCanvas::drawBitmap(const SglBitmap& bitmap, SglScalar left, SglScalar top, const SglPaint* paint)
{
    SglMatrix placement;
    placement.setTranslate(left, top);
    drawBitmapWithMatrix(bitmap, placement, paint);
}

void SglCanvas::drawBitmapRect(const SglBitmap& bitmap, const SglIRect* src, const SglRect& dst, const SglPaint* paint)
{
    if (bitmap.empty() || dst.isEmpty())
        return;
    if (src) {
        SglBitmap subset;
        if (!bitmap.extractSubset(&subset, *src))
            return;
        // The subset shares the bitmap's pixels and is passed without a source rectangle, so this
        // recursion goes one level deep.
        drawBitmapRect(subset, nullptr, dst, paint);
        return;
    }
    SglMatrix placement;
    // A 50-pixel-wide bitmap drawn into a width of 100 is scaled by 2. The translation is applied
    // after the scale, so the offset itself is not enlarged.
    placement.setScale(dst.width() / bitmap.width(), dst.height() / bitmap.height());
    placement.postTranslate(dst.fLeft, dst.fTop);
    drawBitmapWithMatrix(bitmap, placement, paint);
}

void SglCanvas::drawBitmapMatrix(const SglBitmap& bitmap, const SglMatrix& matrix, const SglPaint* paint)
{
    drawBitmapWithMatrix(bitmap, matrix, paint);
}

void SglCanvas::drawBitmapWithMatrix(const SglBitmap& bitmap, const SglMatrix& placement, const SglPaint* paintOrNull)
{
    if (!m_dst || top().clip.isEmpty() || bitmap.empty())
        return;
    SglPaint paint = paintOrNull ? *paintOrNull : SglPaint();
    paint.setStyle(SglPaint::kFill_Style);
    paint.setPathEffect(nullptr);
    SglMatrix total;
    // Placement is applied first, taking bitmap coordinates to the canvas's, and the current
    // matrix then takes them to the device.
    total.setConcat(top().matrix, placement);
    SglRect local = SglRect::MakeWH(bitmap.width(), bitmap.height());
    // Whole-pixel placement without scaling: a plain copy.
    if (total.type() <= SglMatrix::kTranslate_Mask && total.getTranslateX() == std::floor(total.getTranslateX())
        && total.getTranslateY() == std::floor(total.getTranslateY())) {
        int tx = (int)total.getTranslateX(), ty = (int)total.getTranslateY();
        SglIRect area = SglIRect::MakeXYWH(tx, ty, bitmap.width(), bitmap.height());
        if (!area.intersect(top().clip.getBounds()))
            return;
        pixman_image_t* src = sglCreateBitmapImage(bitmap);
        if (!src)
            return;
        pixman_transform_t t;
        // Maps device coordinates back to the bitmap: with tx = 10, device x 15 reads bitmap
        // column 5. It is used just where composite() is called, since that reads the source at
        // device coordinates.
        pixman_transform_init_translate(&t, pixman_int_to_fixed(-tx), pixman_int_to_fixed(-ty));
        // Source coordinates are device coordinates; the transform moves them to the bitmap.
        pixman_image_set_transform(src, nullptr);
        pixman_image_t* mask = paint.getAlpha() < 255 ? createAlphaMask(paint.getAlpha()) : nullptr;
        // The direct call below bypasses composite(), so the clip has to be brought up to date
        // here.
        syncClip();
        SglPorterDuff::Mode mode = paint.getPorterDuffMode();
        // In the ordinary case the shift is made by starting the read at area.fLeft - tx, so the
        // image needs no transform.
        if (!mask || !isUnbounded(mode)) {
            if (mode != SglPorterDuff::kDst_Mode)
                pixman_image_composite32(pixmanOp(mode), src, mask, m_dst, area.fLeft - tx, area.fTop - ty, 0, 0, area.fLeft + m_offsetX, area.fTop,
                    area.width(), area.height());
        } else {
            pixman_image_set_transform(src, &t);
            composite(area, src, mask, mode);
        }
        if (mask)
            pixman_image_unref(mask);
        pixman_image_unref(src);
        return;
    }
    // Clamped, so that filtering at the bitmap's edges does not fade into transparency; the
    // drawn rectangle is the bitmap's own, so nothing beyond it shows.
    SglBitmapShader* shader = new SglBitmapShader(bitmap, SglShader::kClamp_TileMode, SglShader::kClamp_TileMode);
    // The shader needs the same placement as the outline, or the picture would not line up with
    // the rectangle drawn for it.
    shader->setLocalMatrix(placement);
    paint.setShader(shader);
    // The paint holds its own reference from here on.
    shader->unref();
    SglPath path;
    path.addRect(local);
    SglMatrix matrix = top().matrix;
    SglPath placed;
    path.transform(placement, &placed);
    // The bounds equal the placed outline just when the placement keeps rectangles upright; for a
    // rotated one they would cover too much.
    if (placement.rectStaysRect() && drawRectFast(placed.getBounds(), matrix, paint))
        return;
    drawPathWithMatrix(placed, matrix, paint);
}
