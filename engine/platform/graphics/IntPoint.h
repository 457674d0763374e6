/*
 * Provides an integer position and its arithmetic with IntSize, which serves as the offset type.
 * The operators keep the two apart: a point plus or minus a size is a point, while the difference
 * of two points is a size. The compound operators go through move, which changes the point in
 * place.
 */
#pragma once

#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

class IntPoint {
public:
    IntPoint() = default;
    IntPoint(int x, int y)
        : m_x(x)
        , m_y(y)
    {
    }
    // Explicit, so that a size is not silently taken for a position.
    explicit IntPoint(const IntSize& size)
        : m_x(size.width())
        , m_y(size.height())
    {
    }

    int x() const { return m_x; }
    int y() const { return m_y; }
    void setX(int x) { m_x = x; }
    void setY(int y) { m_y = y; }
    void move(int dx, int dy)
    {
        m_x += dx;
        m_y += dy;
    }
    void move(const IntSize& size) { move(size.width(), size.height()); }
    IntSize toSize() const { return IntSize(m_x, m_y); }

private:
    int m_x { 0 };
    int m_y { 0 };
};

inline IntPoint operator+(const IntPoint& a, const IntSize& b) { return IntPoint(a.x() + b.width(), a.y() + b.height()); }
inline IntPoint operator-(const IntPoint& a, const IntSize& b) { return IntPoint(a.x() - b.width(), a.y() - b.height()); }
// The offset that leads from b to a: (7, 9) - (2, 3) is (5, 6), and adding that to b gives a
// again.
inline IntSize operator-(const IntPoint& a, const IntPoint& b) { return IntSize(a.x() - b.x(), a.y() - b.y()); }
inline IntPoint& operator+=(IntPoint& a, const IntSize& b)
{
    a.move(b);
    return a;
}
inline IntPoint& operator-=(IntPoint& a, const IntSize& b)
{
    a.move(-b.width(), -b.height());
    return a;
}
inline bool operator==(const IntPoint& a, const IntPoint& b) { return a.x() == b.x() && a.y() == b.y(); }
inline bool operator!=(const IntPoint& a, const IntPoint& b) { return !(a == b); }

} // namespace WebCore
