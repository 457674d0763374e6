// Colour helpers and rectangle utilities of the 2D library.
#include "sgl/SglTypes.h"

#include <cfloat>

SglPMColor SglPreMultiplyColor(SglColor c)
{
    unsigned a = SglColorGetA(c);
    if (a == 255)
        return c;
    // Adding 127 rounds to the nearest: alpha 128 and red 255 give 32767 / 255 = 128.
    auto mul = [a](unsigned v) { return (v * a + 127) / 255; };
    return SglColorSetARGB(a, mul(SglColorGetR(c)), mul(SglColorGetG(c)), mul(SglColorGetB(c)));
}

SglColor SglUnPreMultiplyColor(SglPMColor c)
{
    unsigned a = SglColorGetA(c);
    if (a == 255)
        return c;
    // Avoids dividing by zero; without alpha no colour can be recovered.
    if (!a)
        return 0;
    auto div = [a](unsigned v) {
        unsigned r = (v * 255 + a / 2) / a;
        // A channel above its alpha would exceed 8 bits and spill into its neighbour: 120 at alpha
        // 100 gives 306, held to 255.
        return r > 255 ? 255u : r;
    };
    return SglColorSetARGB(a, div(SglColorGetR(c)), div(SglColorGetG(c)), div(SglColorGetB(c)));
}

void SglRect::setBounds(const SglPoint pts[], int count)
{
    if (count <= 0) {
        setEmpty();
        return;
    }
    // Seeding from the first point keeps the origin out of the bounds; a single point gives a
    // rectangle of zero size, which isEmpty() reports as empty.
    SglScalar l = pts[0].fX, t = pts[0].fY, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::fmin(l, pts[i].fX);
        r = std::fmax(r, pts[i].fX);
        t = std::fmin(t, pts[i].fY);
        b = std::fmax(b, pts[i].fY);
    }
    set(l, t, r, b);
}

static int32_t clampToInt(double v)
{
    // Converting NaN or an out-of-range double to int32_t is undefined, so both are dealt with
    // before the cast.
    if (std::isnan(v))
        return 0;
    if (v > 0x7FFFFFF0)
        return 0x7FFFFFF0;
    if (v < -0x7FFFFFF0)
        return -0x7FFFFFF0;
    return (int32_t)v;
}

void SglRect::round(SglIRect* dst) const
{
    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
    dst->set(clampToInt(std::floor(fLeft + 0.5)), clampToInt(std::floor(fTop + 0.5)), clampToInt(std::floor(fRight + 0.5)),
        clampToInt(std::floor(fBottom + 0.5)));
}

void SglRect::roundOut(SglIRect* dst) const
{
    dst->set(clampToInt(std::floor(fLeft)), clampToInt(std::floor(fTop)), clampToInt(std::ceil(fRight)), clampToInt(std::ceil(fBottom)));
}
