// Conversions between the engine's integer rectangles and the 2D library's.
#include "engine/platform/graphics/IntRect.h"

#include "sgl/SglTypes.h"

#include <algorithm>
#include <cstdint>

namespace WebCore {

IntRect::IntRect(const SglIRect& r)
    : m_location(r.fLeft, r.fTop)
    , m_size(r.fRight - r.fLeft, r.fBottom - r.fTop)
{
}

// right and bottom saturate rather than wrap for rectangles at the edge of the integer range.
IntRect::operator SglIRect() const
{
    auto edge = [](int origin, int length) {
        int64_t v = static_cast<int64_t>(origin) + length;
        return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
    };
    return SglIRect::MakeLTRB(x(), y(), edge(x(), width()), edge(y(), height()));
}

} // namespace WebCore
