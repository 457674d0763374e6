/*
 * Defines an integer rectangle stored as a position and a size, with its right and bottom edges
 * worked out on demand. Those edges are exclusive: they lie one past the last column and row
 * covered. Sizes are not checked or normalized, so a zero or negative side is allowed and simply
 * makes the rectangle empty. The free functions intersection and unionRect work on a copy, while
 * the members of similar purpose change the rectangle itself.
 */
#pragma once

#include "engine/platform/graphics/IntPoint.h"

struct SglIRect;

namespace WebCore {

class FloatRect;

class IntRect {
public:
    IntRect() = default;
    IntRect(const IntPoint& location, const IntSize& size)
        : m_location(location)
        , m_size(size)
    {
    }
    IntRect(int x, int y, int width, int height)
        : m_location(x, y)
        , m_size(width, height)
    {
    }
    explicit IntRect(const FloatRect&); // truncates each value
    // Together with the operator below, lets this type and the 2D library's rectangle stand in for
    // each other without a cast.
    IntRect(const SglIRect&);
    operator SglIRect() const;

    IntPoint location() const { return m_location; }
    IntSize size() const { return m_size; }
    void setLocation(const IntPoint& location) { m_location = location; }
    void setSize(const IntSize& size) { m_size = size; }

    int x() const { return m_location.x(); }
    int y() const { return m_location.y(); }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    int right() const { return x() + width(); }
    int bottom() const { return y() + height(); }
    int maxX() const { return right(); }
    int maxY() const { return bottom(); }
    // Moves the rectangle rather than its left edge alone: the width is kept, so right() shifts
    // too.
    void setX(int x) { m_location.setX(x); }
    void setY(int y) { m_location.setY(y); }
    void setWidth(int width) { m_size.setWidth(width); }
    void setHeight(int height) { m_size.setHeight(height); }
    // Integer division drops the half: a rectangle at 0 with width 5 has its center at x 2.
    IntPoint center() const { return IntPoint(x() + width() / 2, y() + height() / 2); }

    bool isEmpty() const { return m_size.isEmpty(); }
    // Half-open ranges: with x 0 and width 10, columns 0 to 9 are inside and 10 is not, so
    // adjoining rectangles never both claim a point.
    bool contains(int px, int py) const { return px >= x() && px < right() && py >= y() && py < bottom(); }
    bool contains(const IntPoint& point) const { return contains(point.x(), point.y()); }
    bool contains(const IntRect&) const;
    bool intersects(const IntRect&) const;

    void move(const IntSize& size) { m_location += size; }
    void move(int dx, int dy) { m_location.move(dx, dy); }
    void inflateX(int dx)
    {
        m_location.setX(x() - dx);
        // The amount is added twice because the left edge has moved out by dx and the right edge
        // must do so as well: x 10, width 20 inflated by 3 gives x 7, width 26. A negative amount
        // shrinks, and may take the width below zero.
        m_size.setWidth(width() + dx + dx);
    }
    void inflateY(int dy)
    {
        m_location.setY(y() - dy);
        m_size.setHeight(height() + dy + dy);
    }
    void inflate(int d)
    {
        inflateX(d);
        inflateY(d);
    }
    // Becomes the intersection; empty (0, 0, 0, 0) when the two do not meet.
    void intersect(const IntRect&);
    // Becomes the smallest rectangle that holds both; an empty rectangle adds nothing.
    void unite(const IntRect&);

private:
    IntPoint m_location;
    IntSize m_size;
};

inline IntRect intersection(const IntRect& a, const IntRect& b)
{
    IntRect c = a;
    c.intersect(b);
    return c;
}

inline IntRect unionRect(const IntRect& a, const IntRect& b)
{
    IntRect c = a;
    c.unite(b);
    return c;
}

// Compares the stored values, so two empty rectangles at different positions are unequal.
inline bool operator==(const IntRect& a, const IntRect& b) { return a.location() == b.location() && a.size() == b.size(); }
inline bool operator!=(const IntRect& a, const IntRect& b) { return !(a == b); }

} // namespace WebCore
