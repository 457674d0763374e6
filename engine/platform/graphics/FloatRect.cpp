/*
 * Compares and combines float rectangles by their edges and rounds them outwards to integers.
 * intersects and unite treat empty rectangles as covering nothing, whereas contains looks at the
 * edges alone.
 */
#include "engine/platform/graphics/FloatRect.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

bool FloatRect::contains(const FloatRect& other) const
{
    return x() <= other.x() && right() >= other.right() && y() <= other.y() && bottom() >= other.bottom();
}

bool FloatRect::intersects(const FloatRect& other) const
{
    // The comparisons are strict, so rectangles that only share an edge do not intersect.
    return !isEmpty() && !other.isEmpty() && x() < other.right() && other.x() < right() && y() < other.bottom() && other.y() < bottom();
}

void FloatRect::intersect(const FloatRect& other)
{
    float l = std::max(x(), other.x());
    float t = std::max(y(), other.y());
    float r = std::min(right(), other.right());
    float b = std::min(bottom(), other.bottom());
    // Rectangles apart or merely touching give the default rectangle, not a negative size.
    if (l >= r || t >= b) {
        *this = FloatRect();
        return;
    }
    *this = FloatRect(l, t, r - l, b - t);
}

void FloatRect::unite(const FloatRect& other)
{
    // An empty rectangle must not stretch the union towards its position.
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    float l = std::min(x(), other.x());
    float t = std::min(y(), other.y());
    float r = std::max(right(), other.right());
    float b = std::max(bottom(), other.bottom());
    *this = FloatRect(l, t, r - l, b - t);
}

IntRect enclosingIntRect(const FloatRect& rect)
{
    // Left 1.2 and right 3.2 become 1 and 4, a width of 3. floor also takes -0.5 to -1, where a
    // plain cast would give 0.
    int l = static_cast<int>(std::floor(rect.x()));
    int t = static_cast<int>(std::floor(rect.y()));
    int r = static_cast<int>(std::ceil(rect.right()));
    int b = static_cast<int>(std::ceil(rect.bottom()));
    return IntRect(l, t, r - l, b - t);
}

} // namespace WebCore
