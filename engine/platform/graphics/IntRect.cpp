/*
 * Implements the rectangle tests and combinations that work on edges. Right and bottom are derived
 * from position plus size, so results are computed as four edges and then turned back into a
 * position and size.
 */
#include "engine/platform/graphics/IntRect.h"

#include "engine/platform/graphics/FloatRect.h"

#include <algorithm>
#include <cstdint>

namespace WebCore {

// Truncation is toward zero and separate for position and size: x 1.6 with width 2.6 becomes x 1,
// width 2 and right edge 3, although the original right edge is 4.2.
IntRect::IntRect(const FloatRect& r)
    : m_location(static_cast<int>(r.x()), static_cast<int>(r.y()))
    , m_size(static_cast<int>(r.width()), static_cast<int>(r.height()))
{
}

bool IntRect::contains(const IntRect& other) const
{
    // Shared edges count as contained, so a rectangle contains itself.
    return x() <= other.x() && right() >= other.right() && y() <= other.y() && bottom() >= other.bottom();
}

bool IntRect::intersects(const IntRect& other) const
{
    // Strict comparisons leave out rectangles that merely touch: one ending at x 10 does not meet
    // one starting there.
    return !isEmpty() && !other.isEmpty() && x() < other.right() && other.x() < right() && y() < other.bottom() && other.y() < bottom();
}

void IntRect::intersect(const IntRect& other)
{
    int l = std::max(x(), other.x());
    int t = std::max(y(), other.y());
    int r = std::min(right(), other.right());
    int b = std::min(bottom(), other.bottom());
    // Catches touching edges as well as gaps, so no zero or negative size is stored with a
    // leftover position.
    if (l >= r || t >= b) {
        *this = IntRect();
        return;
    }
    *this = IntRect(l, t, r - l, b - t);
}

void IntRect::unite(const IntRect& other)
{
    if (other.isEmpty())
        return;
    // Without this, the position of an empty rectangle would stretch the result toward it.
    if (isEmpty()) {
        *this = other;
        return;
    }
    // (0, 0, 10, 10) with (20, 5, 5, 5) has edges 0, 0, 25, 10 and so becomes (0, 0, 25, 10), gap
    // included.
    int l = std::min(x(), other.x());
    int t = std::min(y(), other.y());
    int r = std::max(right(), other.right());
    int b = std::max(bottom(), other.bottom());
    *this = IntRect(l, t, r - l, b - t);
}

} // namespace WebCore
