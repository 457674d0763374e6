/*
 * A width and height in single precision, also used as the offset between two points, so negative
 * values are allowed.
 */
#pragma once

#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

class FloatSize {
public:
    FloatSize() = default;
    FloatSize(float width, float height)
        : m_width(width)
        , m_height(height)
    {
    }
    // Not explicit, so integer sizes can be passed where float ones are expected.
    FloatSize(const IntSize& size)
        : m_width(size.width())
        , m_height(size.height())
    {
    }

    float width() const { return m_width; }
    float height() const { return m_height; }
    void setWidth(float width) { m_width = width; }
    void setHeight(float height) { m_height = height; }
    // One dimension at or below 0 is enough: 0 x 5 is empty, and so is -5 x -5.
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    // Adds to each dimension without a lower limit, so negative amounts can make the size empty.
    void expand(float width, float height)
    {
        m_width += width;
        m_height += height;
    }

private:
    float m_width { 0 };
    float m_height { 0 };
};

inline FloatSize operator+(const FloatSize& a, const FloatSize& b) { return FloatSize(a.width() + b.width(), a.height() + b.height()); }
// Not clamped: the result is negative where b is larger.
inline FloatSize operator-(const FloatSize& a, const FloatSize& b) { return FloatSize(a.width() - b.width(), a.height() - b.height()); }
inline FloatSize operator-(const FloatSize& size) { return FloatSize(-size.width(), -size.height()); }
inline bool operator==(const FloatSize& a, const FloatSize& b) { return a.width() == b.width() && a.height() == b.height(); }
inline bool operator!=(const FloatSize& a, const FloatSize& b) { return !(a == b); }

} // namespace WebCore
