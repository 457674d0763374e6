/*
 * Provides an integer width and height, used both as an extent and as a signed offset. Negative
 * values are therefore kept as given, and it is isEmpty that treats them as covering no area. The
 * compound operators change their left operand through expand, and the others return new values.
 */
#pragma once

namespace WebCore {

class IntSize {
public:
    IntSize() = default;
    IntSize(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }
    // One side at or below zero is enough: (0, 5) and (-1, 5) are both empty, yet isZero is false
    // for both.
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    bool isZero() const { return !m_width && !m_height; }
    void expand(int width, int height)
    {
        m_width += width;
        m_height += height;
    }
    // Takes the larger value on each axis separately, so the result can match neither input: (3,
    // 8) and (5, 2) give (5, 8). shrunkTo gives (3, 2) for the same pair.
    IntSize expandedTo(const IntSize& other) const
    {
        return IntSize(m_width > other.m_width ? m_width : other.m_width, m_height > other.m_height ? m_height : other.m_height);
    }
    IntSize shrunkTo(const IntSize& other) const
    {
        return IntSize(m_width < other.m_width ? m_width : other.m_width, m_height < other.m_height ? m_height : other.m_height);
    }

private:
    int m_width { 0 };
    int m_height { 0 };
};

inline IntSize operator+(const IntSize& a, const IntSize& b) { return IntSize(a.width() + b.width(), a.height() + b.height()); }
inline IntSize operator-(const IntSize& a, const IntSize& b) { return IntSize(a.width() - b.width(), a.height() - b.height()); }
inline IntSize operator-(const IntSize& size) { return IntSize(-size.width(), -size.height()); }
inline IntSize& operator+=(IntSize& a, const IntSize& b)
{
    a.expand(b.width(), b.height());
    return a;
}
inline IntSize& operator-=(IntSize& a, const IntSize& b)
{
    // Subtracts by expanding with negated values, which expand accepts since it does not clamp.
    a.expand(-b.width(), -b.height());
    return a;
}
inline bool operator==(const IntSize& a, const IntSize& b) { return a.width() == b.width() && a.height() == b.height(); }
inline bool operator!=(const IntSize& a, const IntSize& b) { return !(a == b); }

} // namespace WebCore
