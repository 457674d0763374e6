// Basic value types of the 2D library: scalars, points, rectangles and colours.
#pragma once

#include <cmath>
#include <cstdint>

typedef float SglScalar;

// Unpremultiplied 32-bit colour, 0xAARRGGBB.
typedef uint32_t SglColor;
// Premultiplied 32-bit colour, 0xAARRGGBB (the ARGB8888 pixel word).
typedef uint32_t SglPMColor;

// These work on SglColor and SglPMColor alike, since both share one channel layout.
#define SglColorGetA(c) (((c) >> 24) & 0xFF)
#define SglColorGetR(c) (((c) >> 16) & 0xFF)
#define SglColorGetG(c) (((c) >> 8) & 0xFF)
#define SglColorGetB(c) ((c)&0xFF)

// Nothing is masked, so each argument must be 0 to 255: a green of 256 would set the lowest bit of
// red.
inline SglColor SglColorSetARGB(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (SglColor)((a << 24) | (r << 16) | (g << 8) | b);
}

// The fixed underlying type keeps values such as 0xFF000000 unsigned 32-bit. With alpha 255, or
// all bits zero, each constant is also its own premultiplied form.
enum : SglColor {
    SGL_ColorTRANSPARENT = 0x00000000,
    SGL_ColorBLACK = 0xFF000000,
    SGL_ColorWHITE = 0xFFFFFFFF,
    SGL_ColorRED = 0xFFFF0000,
    SGL_ColorGREEN = 0xFF00FF00,
    SGL_ColorBLUE = 0xFF0000FF,
};

// Premultiplies an unpremultiplied colour (rounded).
SglPMColor SglPreMultiplyColor(SglColor);
// Undoes premultiplication (each channel * 255 / alpha, rounded).
SglColor SglUnPreMultiplyColor(SglPMColor);

struct SglPoint {
    SglScalar fX, fY;
    static SglPoint Make(SglScalar x, SglScalar y) { return { x, y }; }
    void set(SglScalar x, SglScalar y)
    {
        fX = x;
        fY = y;
    }
    // Exact float comparison without tolerance; a point with a NaN coordinate does not equal even
    // itself.
    bool operator==(const SglPoint& o) const { return fX == o.fX && fY == o.fY; }
    bool operator!=(const SglPoint& o) const { return !(*this == o); }
};

struct SglIPoint {
    int32_t fX, fY;
};

// Integer rectangle with half-open edges: the right column and bottom row lie outside, so
// MakeWH(2, 2) contains (1, 1) but not (2, 2). Nothing keeps the edges ordered, so callers must
// check isEmpty() where crossed edges matter.
struct SglIRect {
    int32_t fLeft, fTop, fRight, fBottom;

    static SglIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return { l, t, r, b }; }
    // x + w and y + h must fit in int32_t, as signed overflow is undefined.
    static SglIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return { x, y, x + w, y + h }; }
    static SglIRect MakeWH(int32_t w, int32_t h) { return { 0, 0, w, h }; }
    void set(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        fLeft = l;
        fTop = t;
        fRight = r;
        fBottom = b;
    }
    void setEmpty() { set(0, 0, 0, 0); }
    // Negative when the edges are crossed.
    int32_t width() const { return fRight - fLeft; }
    int32_t height() const { return fBottom - fTop; }
    bool isEmpty() const { return fLeft >= fRight || fTop >= fBottom; }
    bool contains(int32_t x, int32_t y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    bool contains(const SglIRect& r) const
    {
        // An empty rectangle is contained in nothing and contains nothing, wherever its edges lie.
        return !r.isEmpty() && !isEmpty() && fLeft <= r.fLeft && fTop <= r.fTop && fRight >= r.fRight && fBottom >= r.fBottom;
    }
    // Intersects with r; returns false (and leaves this unchanged) when they do not meet.
    bool intersect(const SglIRect& r)
    {
        // The overlap is worked out in locals so that a failed call can leave the members alone.
        int32_t l = fLeft > r.fLeft ? fLeft : r.fLeft;
        int32_t t = fTop > r.fTop ? fTop : r.fTop;
        int32_t rr = fRight < r.fRight ? fRight : r.fRight;
        int32_t b = fBottom < r.fBottom ? fBottom : r.fBottom;
        // Rectangles that merely touch do not meet: spans 0 to 10 and 10 to 20 give l = 10 and rr
        // = 10.
        if (l >= rr || t >= b)
            return false;
        set(l, t, rr, b);
        return true;
    }
    void join(const SglIRect& r)
    {
        // Without this test an empty (0, 0, 0, 0) would drag the left and top edges towards the
        // origin.
        if (r.isEmpty())
            return;
        // Taking r whole lets a caller start from setEmpty() and join rectangles one after
        // another.
        if (isEmpty()) {
            *this = r;
            return;
        }
        if (r.fLeft < fLeft)
            fLeft = r.fLeft;
        if (r.fTop < fTop)
            fTop = r.fTop;
        if (r.fRight > fRight)
            fRight = r.fRight;
        if (r.fBottom > fBottom)
            fBottom = r.fBottom;
    }
    void offset(int32_t dx, int32_t dy)
    {
        fLeft += dx;
        fTop += dy;
        fRight += dx;
        fBottom += dy;
    }
    bool operator==(const SglIRect& o) const
    {
        // Compares edges, not areas, so two empty rectangles with different edges are unequal.
        return fLeft == o.fLeft && fTop == o.fTop && fRight == o.fRight && fBottom == o.fBottom;
    }
    bool operator!=(const SglIRect& o) const { return !(*this == o); }
};

// Float counterpart of SglIRect, with the same half-open edges. Its tests are written so that NaN
// edges count as empty.
struct SglRect {
    SglScalar fLeft, fTop, fRight, fBottom;

    static SglRect MakeLTRB(SglScalar l, SglScalar t, SglScalar r, SglScalar b) { return { l, t, r, b }; }
    static SglRect MakeXYWH(SglScalar x, SglScalar y, SglScalar w, SglScalar h) { return { x, y, x + w, y + h }; }
    static SglRect MakeWH(SglScalar w, SglScalar h) { return { 0, 0, w, h }; }
    // A float holds every integer exactly only up to 16777216 in magnitude; larger edges may be
    // rounded.
    static SglRect Make(const SglIRect& r) { return { (SglScalar)r.fLeft, (SglScalar)r.fTop, (SglScalar)r.fRight, (SglScalar)r.fBottom }; }
    void set(SglScalar l, SglScalar t, SglScalar r, SglScalar b)
    {
        fLeft = l;
        fTop = t;
        fRight = r;
        fBottom = b;
    }
    void setEmpty() { set(0, 0, 0, 0); }
    SglScalar width() const { return fRight - fLeft; }
    SglScalar height() const { return fBottom - fTop; }
    SglScalar centerX() const { return (fLeft + fRight) * 0.5f; }
    SglScalar centerY() const { return (fTop + fBottom) * 0.5f; }
    // The negation matters: comparisons with NaN are false, so a NaN edge makes the rectangle
    // empty, which fLeft >= fRight would miss.
    bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
    bool contains(SglScalar x, SglScalar y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    // Negative amounts grow the rectangle. Too large an inset crosses the edges: 0 to 4 inset by 3
    // gives 3 to 1, which isEmpty() reports.
    void inset(SglScalar dx, SglScalar dy)
    {
        fLeft += dx;
        fTop += dy;
        fRight -= dx;
        fBottom -= dy;
    }
    void offset(SglScalar dx, SglScalar dy)
    {
        fLeft += dx;
        fTop += dy;
        fRight += dx;
        fBottom += dy;
    }
    bool intersect(const SglRect& r)
    {
        SglScalar l = fLeft > r.fLeft ? fLeft : r.fLeft;
        SglScalar t = fTop > r.fTop ? fTop : r.fTop;
        SglScalar rr = fRight < r.fRight ? fRight : r.fRight;
        SglScalar b = fBottom < r.fBottom ? fBottom : r.fBottom;
        // Also fails when r has a NaN edge, since that edge is carried into the locals; this
        // rectangle is then left unchanged.
        if (!(l < rr && t < b))
            return false;
        set(l, t, rr, b);
        return true;
    }
    void join(const SglRect& r)
    {
        if (r.isEmpty())
            return;
        if (isEmpty()) {
            *this = r;
            return;
        }
        // Both rectangles are non-empty here, so no edge is NaN and the outermost ones can simply
        // be taken.
        fLeft = std::fmin(fLeft, r.fLeft);
        fTop = std::fmin(fTop, r.fTop);
        fRight = std::fmax(fRight, r.fRight);
        fBottom = std::fmax(fBottom, r.fBottom);
    }
    // Sets this to the bounds of count points (empty for none).
    void setBounds(const SglPoint pts[], int count);
    // Each edge rounded to the nearest integer.
    void round(SglIRect* dst) const;
    // The smallest integer rectangle that contains this one.
    void roundOut(SglIRect* dst) const;
    bool operator==(const SglRect& o) const
    {
        return fLeft == o.fLeft && fTop == o.fTop && fRight == o.fRight && fBottom == o.fBottom;
    }
};

// Reference counted base of shared library objects (shaders, path effects, pixel stores).
class SglRefCnt {
public:
    SglRefCnt() = default;
    // Copying is barred because a copied count would not match the references held on the new
    // object.
    SglRefCnt(const SglRefCnt&) = delete;
    SglRefCnt& operator=(const SglRefCnt&) = delete;
    // Virtual so that the delete in unref() runs the destructor of the derived class.
    virtual ~SglRefCnt() = default;
    int refCount() const { return m_refCount; }
    // Const, with a mutable count, so that holders of a const pointer can share ownership too. The
    // count is a plain int: calls on one object must not run on several threads at once.
    void ref() const { ++m_refCount; }
    void unref() const
    {
        // Dropping the last reference destroys the object, so a caller must not use it after
        // giving up its own. Objects must therefore come from new.
        if (--m_refCount == 0)
            delete this;
    }

private:
    // Starts at 1: the creator already owns a reference and has to unref() it.
    mutable int m_refCount { 1 };
};

// Replaces *slot with obj, taking a reference on obj and dropping the old one.
template <typename T>
T* SglRefCntSet(T*& slot, T* obj)
{
    // Referencing first matters when slot already holds obj: with a count of 1, unref() first
    // would delete the object about to be stored. The caller keeps its own reference, so a new
    // object stands at 2 afterwards.
    if (obj)
        obj->ref();
    if (slot)
        slot->unref();
    slot = obj;
    return obj;
}

inline void SglSafeUnref(const SglRefCnt* obj)
{
    if (obj)
        obj->unref();
}
