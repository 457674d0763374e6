#include "engine/platform/graphics/AffineTransform.h"

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/IntRect.h"

#include <cmath>

namespace WebCore {

AffineTransform::AffineTransform(double a, double b, double c, double d, double e, double f) { setMatrix(a, b, c, d, e, f); }

void AffineTransform::setMatrix(double a, double b, double c, double d, double e, double f)
{
    m_transform.reset();
    m_transform.set(SglMatrix::kMScaleX, static_cast<float>(a));
    m_transform.set(SglMatrix::kMSkewY, static_cast<float>(b));
    m_transform.set(SglMatrix::kMSkewX, static_cast<float>(c));
    m_transform.set(SglMatrix::kMScaleY, static_cast<float>(d));
    m_transform.set(SglMatrix::kMTransX, static_cast<float>(e));
    m_transform.set(SglMatrix::kMTransY, static_cast<float>(f));
}

void AffineTransform::map(double x, double y, double* x2, double* y2) const
{
    SglPoint p;
    m_transform.mapXY(static_cast<float>(x), static_cast<float>(y), &p);
    *x2 = p.fX;
    *y2 = p.fY;
}

IntPoint AffineTransform::mapPoint(const IntPoint& point) const
{
    SglPoint p;
    m_transform.mapXY(point.x(), point.y(), &p);
    return IntPoint(static_cast<int>(std::lround(p.fX)), static_cast<int>(std::lround(p.fY)));
}

FloatPoint AffineTransform::mapPoint(const FloatPoint& point) const
{
    SglPoint p;
    m_transform.mapXY(point.x(), point.y(), &p);
    return FloatPoint(p.fX, p.fY);
}

IntRect AffineTransform::mapRect(const IntRect& rect) const
{
    SglRect src = SglRect::Make(rect);
    SglRect dst;
    m_transform.mapRect(&dst, src);
    SglIRect out;
    dst.roundOut(&out);
    return IntRect(out);
}

FloatRect AffineTransform::mapRect(const FloatRect& rect) const
{
    SglRect dst;
    m_transform.mapRect(&dst, rect);
    return FloatRect(dst);
}

AffineTransform& AffineTransform::scale(double sx, double sy)
{
    m_transform.preScale(static_cast<float>(sx), static_cast<float>(sy));
    return *this;
}

AffineTransform& AffineTransform::rotate(double degrees)
{
    m_transform.preRotate(static_cast<float>(degrees));
    return *this;
}

AffineTransform& AffineTransform::translate(double tx, double ty)
{
    m_transform.preTranslate(static_cast<float>(tx), static_cast<float>(ty));
    return *this;
}

AffineTransform& AffineTransform::shear(double sx, double sy)
{
    m_transform.preSkew(static_cast<float>(sx), static_cast<float>(sy));
    return *this;
}

double AffineTransform::det() const { return a() * d() - b() * c(); }

AffineTransform AffineTransform::inverse() const
{
    SglMatrix inverse;
    if (!m_transform.invert(&inverse))
        return AffineTransform();
    return AffineTransform(inverse);
}

AffineTransform& AffineTransform::operator*=(const AffineTransform& other)
{
    m_transform.postConcat(other.m_transform);
    return *this;
}

} // namespace WebCore
