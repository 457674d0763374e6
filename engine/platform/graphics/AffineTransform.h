#pragma once

#include "sgl/SglMatrix.h"

namespace WebCore {

class FloatPoint;
class FloatRect;
class IntPoint;
class IntRect;

// A 2D affine transform kept as the 2D library's 3x3 matrix.
class AffineTransform {
public:
    AffineTransform() = default;
    AffineTransform(double a, double b, double c, double d, double e, double f);
    AffineTransform(const SglMatrix& matrix)
        : m_transform(matrix)
    {
    }
    operator SglMatrix() const { return m_transform; }
    const SglMatrix& matrix() const { return m_transform; }

    void setMatrix(double a, double b, double c, double d, double e, double f);
    void map(double x, double y, double* x2, double* y2) const;
    IntPoint mapPoint(const IntPoint&) const;
    FloatPoint mapPoint(const FloatPoint&) const;
    // The enclosing integer rectangle of the mapped rectangle.
    IntRect mapRect(const IntRect&) const;
    // The bounding rectangle of the mapped rectangle.
    FloatRect mapRect(const FloatRect&) const;

    bool isIdentity() const { return m_transform.isIdentity(); }
    void reset() { m_transform.reset(); }

    double a() const { return m_transform.getScaleX(); }
    void setA(double a) { m_transform.set(SglMatrix::kMScaleX, static_cast<float>(a)); }
    double b() const { return m_transform.getSkewY(); }
    void setB(double b) { m_transform.set(SglMatrix::kMSkewY, static_cast<float>(b)); }
    double c() const { return m_transform.getSkewX(); }
    void setC(double c) { m_transform.set(SglMatrix::kMSkewX, static_cast<float>(c)); }
    double d() const { return m_transform.getScaleY(); }
    void setD(double d) { m_transform.set(SglMatrix::kMScaleY, static_cast<float>(d)); }
    double e() const { return m_transform.getTranslateX(); }
    void setE(double e) { m_transform.set(SglMatrix::kMTransX, static_cast<float>(e)); }
    double f() const { return m_transform.getTranslateY(); }
    void setF(double f) { m_transform.set(SglMatrix::kMTransY, static_cast<float>(f)); }

    // These apply before what the transform already does.
    AffineTransform& scale(double s) { return scale(s, s); }
    AffineTransform& scale(double sx, double sy);
    AffineTransform& rotate(double degrees);
    AffineTransform& translate(double tx, double ty);
    AffineTransform& shear(double sx, double sy);

    double det() const;
    bool isInvertible() const { return det() != 0.0; }
    // The inverse, or the identity when there is none.
    AffineTransform inverse() const;

    bool operator==(const AffineTransform& other) const { return m_transform == other.m_transform; }
    bool operator!=(const AffineTransform& other) const { return !(*this == other); }
    // Concatenates: the result maps through this transform, then through other.
    AffineTransform& operator*=(const AffineTransform& other);
    AffineTransform operator*(const AffineTransform& other) const
    {
        AffineTransform result = *this;
        result *= other;
        return result;
    }

private:
    SglMatrix m_transform;
};

} // namespace WebCore
