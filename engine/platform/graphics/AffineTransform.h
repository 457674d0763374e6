#pragma once

class SglMatrix;

namespace WebCore {

class FloatPoint;
class FloatRect;
class IntPoint;
class IntRect;

// A 2D affine transform: x' = a x + c y + e, y' = b x + d y + f. The components are kept at the
// 2D library's single precision; the port defines the mapping and the arithmetic over the
// library's matrix (AffineTransformSgl.cpp).
class AffineTransform {
public:
    AffineTransform() = default;
    AffineTransform(double a, double b, double c, double d, double e, double f);
    AffineTransform(const SglMatrix&);
    operator SglMatrix() const;
    SglMatrix matrix() const;

    void setMatrix(double a, double b, double c, double d, double e, double f);
    void map(double x, double y, double* x2, double* y2) const;
    IntPoint mapPoint(const IntPoint&) const;
    FloatPoint mapPoint(const FloatPoint&) const;
    // The enclosing integer rectangle of the mapped rectangle.
    IntRect mapRect(const IntRect&) const;
    // The bounding rectangle of the mapped rectangle.
    FloatRect mapRect(const FloatRect&) const;

    bool isIdentity() const { return m_a == 1 && m_b == 0 && m_c == 0 && m_d == 1 && m_e == 0 && m_f == 0; }
    void reset() { *this = AffineTransform(); }

    double a() const { return m_a; }
    void setA(double a) { m_a = static_cast<float>(a); }
    double b() const { return m_b; }
    void setB(double b) { m_b = static_cast<float>(b); }
    double c() const { return m_c; }
    void setC(double c) { m_c = static_cast<float>(c); }
    double d() const { return m_d; }
    void setD(double d) { m_d = static_cast<float>(d); }
    double e() const { return m_e; }
    void setE(double e) { m_e = static_cast<float>(e); }
    double f() const { return m_f; }
    void setF(double f) { m_f = static_cast<float>(f); }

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

    bool operator==(const AffineTransform& other) const
    {
        return m_a == other.m_a && m_b == other.m_b && m_c == other.m_c && m_d == other.m_d && m_e == other.m_e
            && m_f == other.m_f;
    }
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
    float m_a { 1 };
    float m_b { 0 };
    float m_c { 0 };
    float m_d { 1 };
    float m_e { 0 };
    float m_f { 0 };
};

} // namespace WebCore
