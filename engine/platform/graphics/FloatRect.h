/*
 * A rectangle kept as a location and a size, with its right and bottom edges computed on each
 * call. The simple edits change those two members in place; the free intersection and union
 * functions wrap the member versions so that their arguments stay unchanged.
 */
#pragma once

#include "engine/platform/graphics/FloatPoint.h"
#include "engine/platform/graphics/IntRect.h"

struct SglRect;

namespace WebCore {

class FloatRect {
public:
    FloatRect() = default;
    FloatRect(const FloatPoint& location, const FloatSize& size)
        : m_location(location)
        , m_size(size)
    {
    }
    FloatRect(float x, float y, float width, float height)
        : m_location(x, y)
        , m_size(width, height)
    {
    }
    FloatRect(const IntRect& r)
        : m_location(r.x(), r.y())
        , m_size(r.width(), r.height())
    {
    }
    FloatRect(const SglRect&);
    // Engine rectangles are (x, y, width, height); library rectangles are (left, top, right, bottom).
    operator SglRect() const;

    FloatPoint location() const { return m_location; }
    FloatSize size() const { return m_size; }
    void setLocation(const FloatPoint& location) { m_location = location; }
    void setSize(const FloatSize& size) { m_size = size; }

    float x() const { return m_location.x(); }
    float y() const { return m_location.y(); }
    float width() const { return m_size.width(); }
    float height() const { return m_size.height(); }
    // Derived from the size, so rounding in the sum can make it differ slightly from an edge the
    // rectangle was built from.
    float right() const { return x() + width(); }
    float bottom() const { return y() + height(); }
    float maxX() const { return right(); }
    float maxY() const { return bottom(); }
    // Moves the whole rectangle, since the width is kept and the right edge follows.
    void setX(float x) { m_location.setX(x); }
    void setY(float y) { m_location.setY(y); }
    void setWidth(float width) { m_size.setWidth(width); }
    void setHeight(float height) { m_size.setHeight(height); }
    FloatPoint center() const { return FloatPoint(x() + width() / 2, y() + height() / 2); }

    bool isEmpty() const { return m_size.isEmpty(); }
    // The left and top edges are inside and the right and bottom ones outside, so a point on an
    // edge shared by two neighbours belongs to one of them. An empty rectangle contains no point.
    bool contains(float px, float py) const { return px >= x() && px < right() && py >= y() && py < bottom(); }
    bool contains(const FloatPoint& point) const { return contains(point.x(), point.y()); }
    bool contains(const FloatRect&) const;
    bool intersects(const FloatRect&) const;

    void move(const FloatSize& size) { m_location += size; }
    void move(float dx, float dy) { m_location.move(dx, dy); }
    // Moves both sides out and keeps the centre: x 10 and width 20 with dx 2 become 8 and 24. A
    // negative dx shrinks, and can take the width below 0, which counts as empty.
    void inflateX(float dx)
    {
        m_location.setX(x() - dx);
        m_size.setWidth(width() + dx + dx);
    }
    void inflateY(float dy)
    {
        m_location.setY(y() - dy);
        m_size.setHeight(height() + dy + dy);
    }
    void inflate(float d)
    {
        inflateX(d);
        inflateY(d);
    }
    // Scales about the origin, so the location moves too: (10, 10, 20, 20) by 2 becomes (20, 20,
    // 40, 40).
    void scale(float s)
    {
        m_location = FloatPoint(x() * s, y() * s);
        m_size = FloatSize(width() * s, height() * s);
    }
    void intersect(const FloatRect&);
    void unite(const FloatRect&);

private:
    FloatPoint m_location;
    FloatSize m_size;
};

inline FloatRect intersection(const FloatRect& a, const FloatRect& b)
{
    FloatRect c = a;
    c.intersect(b);
    return c;
}

// The result can cover area that lies in neither rectangle. If just one is empty, the other is
// returned as it is.
inline FloatRect unionRect(const FloatRect& a, const FloatRect& b)
{
    FloatRect c = a;
    c.unite(b);
    return c;
}

// Location counts even for empty rectangles, so two of them at different places are unequal.
inline bool operator==(const FloatRect& a, const FloatRect& b) { return a.location() == b.location() && a.size() == b.size(); }
inline bool operator!=(const FloatRect& a, const FloatRect& b) { return !(a == b); }

// The smallest integer rectangle that holds the rectangle.
IntRect enclosingIntRect(const FloatRect&);

} // namespace WebCore
