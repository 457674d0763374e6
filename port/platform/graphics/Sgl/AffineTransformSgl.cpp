// The engine's affine transform over the 2D library's matrix: mapping, composition, inversion.
#include "engine/platform/graphics/AffineTransform.h"

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/IntRect.h"
#include "sgl/SglMatrix.h"

#include <cmath>

namespace WebCore {

// The argument order swaps the two skews: the engine's b is the matrix's skewY and c its skewX.
// The conversion operator below uses the same pairing, and the two must stay in step or every
// round trip would transpose the skews.
AffineTransform::AffineTransform(const SglMatrix& matrix)
    : AffineTransform(matrix.getScaleX(), matrix.getSkewY(), matrix.getSkewX(), matrix.getScaleY(),
        matrix.getTranslateX(), matrix.getTranslateY())
{
}

AffineTransform::operator SglMatrix() const
{
    SglMatrix matrix;
    matrix.set(SglMatrix::kMScaleX, m_a);
    matrix.set(SglMatrix::kMSkewY, m_b);
    matrix.set(SglMatrix::kMSkewX, m_c);
    matrix.set(SglMatrix::kMScaleY, m_d);
    matrix.set(SglMatrix::kMTransX, m_e);
    matrix.set(SglMatrix::kMTransY, m_f);
    return matrix;
}

SglMatrix AffineTransform::matrix() const { return *this; }

void AffineTransform::map(double x, double y, double* x2, double* y2) const
{
    SglPoint p;
    matrix().mapXY(static_cast<float>(x), static_cast<float>(y), &p);
    *x2 = p.fX;
    *y2 = p.fY;
}

IntPoint AffineTransform::mapPoint(const IntPoint& point) const
{
    SglPoint p;
    matrix().mapXY(point.x(), point.y(), &p);
    // lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return IntPoint(static_cast<int>(std::lround(p.fX)), static_cast<int>(std::lround(p.fY)));
}

FloatPoint AffineTransform::mapPoint(const FloatPoint& point) const
{
    SglPoint p;
    matrix().mapXY(point.x(), point.y(), &p);
    return FloatPoint(p.fX, p.fY);
}

IntRect AffineTransform::mapRect(const IntRect& rect) const
{
    SglRect src = SglRect::Make(rect);
    SglRect dst;
    matrix().mapRect(&dst, src);
    SglIRect out;
    // Rounds outwards so that the integer rectangle still covers the mapped one: edges 0.2 and 9.1
    // become 0 and 10.
    dst.roundOut(&out);
    return IntRect(out);
}

FloatRect AffineTransform::mapRect(const FloatRect& rect) const
{
    SglRect dst;
    matrix().mapRect(&dst, rect);
    return FloatRect(dst);
}

AffineTransform& AffineTransform::scale(double sx, double sy)
{
    SglMatrix m = matrix();
    // The new scale acts on points before the existing transform, as do rotate, translate and
    // shear. After translate(10, 0), scale(2, 2) maps x = 3 to 16, not 26.
    m.preScale(static_cast<float>(sx), static_cast<float>(sy));
    return *this = AffineTransform(m);
}

AffineTransform& AffineTransform::rotate(double degrees)
{
    SglMatrix m = matrix();
    m.preRotate(static_cast<float>(degrees));
    return *this = AffineTransform(m);
}

AffineTransform& AffineTransform::translate(double tx, double ty)
{
    SglMatrix m = matrix();
    m.preTranslate(static_cast<float>(tx), static_cast<float>(ty));
    return *this = AffineTransform(m);
}

AffineTransform& AffineTransform::shear(double sx, double sy)
{
    SglMatrix m = matrix();
    m.preSkew(static_cast<float>(sx), static_cast<float>(sy));
    return *this = AffineTransform(m);
}

AffineTransform AffineTransform::inverse() const
{
    SglMatrix inverse;
    // A matrix that cannot be inverted, such as one with a zero scale, gives a default-constructed
    // transform, so the caller gets no sign of the failure.
    if (!matrix().invert(&inverse))
        return AffineTransform();
    return AffineTransform(inverse);
}

AffineTransform& AffineTransform::operator*=(const AffineTransform& other)
{
    SglMatrix m = matrix();
    // Unlike the pre-operations above, other is applied after this transform: scaling by 2, then
    // multiplying by a translation of 10, maps x = 3 to 16.
    m.postConcat(other.matrix());
    return *this = AffineTransform(m);
}

} // namespace WebCore
