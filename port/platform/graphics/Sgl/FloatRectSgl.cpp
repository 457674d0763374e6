// Conversions between the engine's float geometry and the 2D library's points and rectangles.
#include "engine/platform/graphics/FloatRect.h"

#include "sgl/SglTypes.h"

namespace WebCore {

FloatPoint::FloatPoint(const SglPoint& p)
    : m_x(p.fX)
    , m_y(p.fY)
{
}

FloatPoint::operator SglPoint() const { return SglPoint::Make(m_x, m_y); }

FloatRect::FloatRect(const SglRect& r)
    : m_location(r.fLeft, r.fTop)
    , m_size(r.fRight - r.fLeft, r.fBottom - r.fTop)
{
}

FloatRect::operator SglRect() const { return SglRect::MakeLTRB(x(), y(), x() + width(), y() + height()); }

} // namespace WebCore
