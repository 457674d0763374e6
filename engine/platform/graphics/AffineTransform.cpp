/*
 * Stores the six components through the narrowing setters, so doubles are rounded to float on the
 * way in, and computes the determinant from them.
 */
#include "engine/platform/graphics/AffineTransform.h"

namespace WebCore {

AffineTransform::AffineTransform(double a, double b, double c, double d, double e, double f) { setMatrix(a, b, c, d, e, f); }

void AffineTransform::setMatrix(double a, double b, double c, double d, double e, double f)
{
    setA(a);
    setB(b);
    setC(c);
    setD(d);
    setE(e);
    setF(f);
}

double AffineTransform::det() const { return a() * d() - b() * c(); }

} // namespace WebCore
