// Canvas: draws into a bitmap through a matrix and a clip, both kept on a save stack.
#pragma once

#include "sgl/SglBitmap.h"
#include "sgl/SglPaint.h"
#include "sgl/SglRegion.h"

#include <vector>

union pixman_image;

class SglCanvas {
public:
    SglCanvas();
    explicit SglCanvas(const SglBitmap&);
    SglCanvas(const SglCanvas&) = delete;
    SglCanvas& operator=(const SglCanvas&) = delete;
    ~SglCanvas();

    // Draws into the bitmap from now on; the matrix and clip stack start afresh. Returns
    // whether the bitmap can be drawn into (pixels present, a drawable configuration, a row
    // stride the compositor can address).
    bool setBitmapDevice(const SglBitmap&);
    const SglBitmap& getDevice() const { return m_bitmap; }
    bool isDrawable() const { return m_dst; }

    // Saves matrix and clip; returns the depth before the save.
    int save();
    void restore();
    int getSaveCount() const { return (int)m_stack.size(); }
    void restoreToCount(int count);

    bool translate(SglScalar dx, SglScalar dy);
    bool scale(SglScalar sx, SglScalar sy);
    bool rotate(SglScalar degrees);
    bool skew(SglScalar sx, SglScalar sy);
    bool concat(const SglMatrix&);
    void setMatrix(const SglMatrix&);
    void resetMatrix();
    const SglMatrix& getTotalMatrix() const { return top().matrix; }

    // Clip operations map their geometry through the matrix; a rectangle's mapped edges are
    // rounded to whole pixels. Each returns whether the clip is non-empty afterwards.
    bool clipRect(const SglRect&, SglRegion::Op = SglRegion::kIntersect_Op);
    bool clipPath(const SglPath&, SglRegion::Op = SglRegion::kIntersect_Op);
    // The region is in device pixels.
    bool clipRegion(const SglRegion&, SglRegion::Op = SglRegion::kIntersect_Op);
    const SglRegion& getTotalClip() const { return top().clip; }
    // The clip's bounds mapped back through the inverse matrix; false when the clip is empty.
    bool getClipBounds(SglRect*) const;
    bool quickReject(const SglRect&) const;

    void drawColor(SglColor, SglPorterDuff::Mode = SglPorterDuff::kSrcOver_Mode);
    void drawARGB(unsigned a, unsigned r, unsigned g, unsigned b, SglPorterDuff::Mode mode = SglPorterDuff::kSrcOver_Mode)
    {
        drawColor(SglColorSetARGB(a, r, g, b), mode);
    }
    // Fills the whole clip with the paint.
    void drawPaint(const SglPaint&);
    void drawRect(const SglRect&, const SglPaint&);
    void drawOval(const SglRect&, const SglPaint&);
    void drawCircle(SglScalar cx, SglScalar cy, SglScalar radius, const SglPaint&);
    void drawRoundRect(const SglRect&, SglScalar rx, SglScalar ry, const SglPaint&);
    void drawPath(const SglPath&, const SglPaint&);
    // Always stroked with the paint's stroke settings.
    void drawLine(SglScalar x0, SglScalar y0, SglScalar x1, SglScalar y1, const SglPaint&);
    void drawBitmap(const SglBitmap&, SglScalar left, SglScalar top, const SglPaint* = nullptr);
    // Draws the src part of the bitmap (all of it when src is null) scaled into dst.
    void drawBitmapRect(const SglBitmap&, const SglIRect* src, const SglRect& dst, const SglPaint* = nullptr);
    void drawBitmapMatrix(const SglBitmap&, const SglMatrix&, const SglPaint* = nullptr);
    // Draws text (in the paint's encoding) with its first glyph's origin at (x, y) on the
    // baseline: glyph masks rasterised by the font scaler, composited with the paint's colour
    // or shader.
    void drawText(const void* text, size_t byteLength, SglScalar x, SglScalar y, const SglPaint&);
    // The same with each glyph's origin given.
    void drawPosText(const void* text, size_t byteLength, const SglPoint positions[], const SglPaint&);

private:
    struct MCRec {
        SglMatrix matrix;
        SglRegion clip;
    };
    const MCRec& top() const { return m_stack.back(); }
    MCRec& top() { return m_stack.back(); }
    void resetStack();
    void releaseDevice();
    void clipChanged() { m_clipDirty = true; }
    void syncClip();
    SglIRect clippedArea(const SglRect& deviceBounds) const;

    void drawPathWithMatrix(const SglPath&, const SglMatrix&, const SglPaint&);
    void drawShadedRect(const SglRect& local, const SglMatrix&, const SglPaint&);
    bool drawRectFast(const SglRect& local, const SglMatrix&, const SglPaint&);
    void drawBitmapWithMatrix(const SglBitmap&, const SglMatrix& placement, const SglPaint*);
    void drawGlyphRun(const uint16_t glyphs[], const SglPoint positions[], int count, const SglPaint&);
    pixman_image* createSource(const SglPaint&, const SglMatrix&, const SglIRect& area);
    // Composites the paint through the coverage bytes in m_coverage (rows of stride bytes over area).
    void compositeCoverage(const SglIRect& area, int stride, const SglPaint&, const SglMatrix&);
    // Composites src (in device coordinates) into area by mode, through the mask (an image
    // whose (0, 0) is area's top-left) when given.
    void composite(const SglIRect& area, pixman_image* src, pixman_image* mask, SglPorterDuff::Mode);

    SglBitmap m_bitmap;
    pixman_image* m_dst { nullptr };
    int m_offsetX { 0 }; // device x to image x when the pixels start half a word in
    std::vector<MCRec> m_stack;
    bool m_clipDirty { true };
    std::vector<uint8_t> m_coverage;
    pixman_image* m_solid { nullptr };
    SglPMColor m_solidColor { 0 };
};
