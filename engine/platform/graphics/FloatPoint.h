/*
 * A point in single precision whose operators keep points and sizes apart: a point plus or minus a
 * size is a point, and the difference of two points is a size.
 */
#pragma once

#include "engine/platform/graphics/FloatSize.h"
#include "engine/platform/graphics/IntPoint.h"

struct SglPoint;

namespace WebCore {

class FloatPoint {
public:
    FloatPoint() = default;
    FloatPoint(float x, float y)
        : m_x(x)
        , m_y(y)
    {
    }
    // Not explicit, so an integer point can stand in for a float one. Coordinates beyond 16777216
    // in magnitude may be rounded.
    FloatPoint(const IntPoint& point)
        : m_x(point.x())
        , m_y(point.y())
    {
    }
    FloatPoint(const SglPoint&);
    operator SglPoint() const;

    float x() const { return m_x; }
    float y() const { return m_y; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    void move(float dx, float dy)
    {
        m_x += dx;
        m_y += dy;
    }

private:
    float m_x { 0 };
    float m_y { 0 };
};

inline FloatPoint operator+(const FloatPoint& a, const FloatSize& b) { return FloatPoint(a.x() + b.width(), a.y() + b.height()); }
inline FloatPoint operator-(const FloatPoint& a, const FloatSize& b) { return FloatPoint(a.x() - b.width(), a.y() - b.height()); }
inline FloatSize operator-(const FloatPoint& a, const FloatPoint& b) { return FloatSize(a.x() - b.x(), a.y() - b.y()); }
inline FloatPoint& operator+=(FloatPoint& a, const FloatSize& b)
{
    a.move(b.width(), b.height());
    return a;
}
// Exact, with no tolerance: points reached by different arithmetic may compare unequal.
inline bool operator==(const FloatPoint& a, const FloatPoint& b) { return a.x() == b.x() && a.y() == b.y(); }
inline bool operator!=(const FloatPoint& a, const FloatPoint& b) { return !(a == b); }

} // namespace WebCore
