// Regions: sets of whole pixels kept as y-x banded rectangles.
#pragma once

#include "sgl/SglPath.h"

#include <vector>

class SglRegion {
public:
    enum Op { kDifference_Op,
        kIntersect_Op,
        kUnion_Op,
        kXOR_Op,
        kReverseDifference_Op,
        kReplace_Op };

    SglRegion();
    SglRegion(const SglRegion&);
    explicit SglRegion(const SglIRect&);
    SglRegion& operator=(const SglRegion&);
    ~SglRegion();

    bool setEmpty();
    bool setRect(const SglIRect&);
    bool setRect(int32_t l, int32_t t, int32_t r, int32_t b) { return setRect(SglIRect::MakeLTRB(l, t, r, b)); }
    bool setRects(const SglIRect rects[], int count);
    bool setRegion(const SglRegion& other)
    {
        *this = other;
        return !isEmpty();
    }
    // The pixels whose centres the path covers (by its fill type), limited to clip.
    // Returns whether the result is non-empty.
    bool setPath(const SglPath&, const SglRegion& clip);

    bool op(const SglIRect& rect, Op op) { return this->op(*this, SglRegion(rect), op); }
    bool op(const SglRegion& rgn, Op op) { return this->op(*this, rgn, op); }
    // this = a op b; returns whether the result is non-empty.
    bool op(const SglRegion& a, const SglRegion& b, Op);

    bool isEmpty() const;
    bool isRect() const;
    bool isComplex() const { return !isEmpty() && !isRect(); }
    SglIRect getBounds() const;
    bool contains(int32_t x, int32_t y) const;
    bool contains(const SglIRect&) const;
    bool intersects(const SglIRect&) const;
    bool quickReject(const SglIRect& r) const { return !intersects(r); }
    void translate(int32_t dx, int32_t dy);
    // The rectangles of the region in y-x band order.
    std::vector<SglIRect> rects() const;
    // Outline of the region: one closed contour per boundary, clockwise around filled parts.
    bool getBoundaryPath(SglPath*) const;

    bool operator==(const SglRegion&) const;

    // The underlying pixman region (for the canvas's compositing).
    const void* native() const { return &m_region; }

private:
    struct Native {
        alignas(8) unsigned char storage[48];
    };
    Native m_region;
};
