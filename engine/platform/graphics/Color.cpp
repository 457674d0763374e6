/*
 * Packs channels into a 32-bit colour, clamping each to 0 to 255, and derives lighter, darker and
 * blended colours. light and dark scale the floats from getRGBA, while blend stays in integers.
 */
#include "engine/platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

static int clampByte(int v) { return std::max(0, std::min(v, 255)); }

RGBA32 makeRGB(int r, int g, int b) { return makeRGBA(r, g, b, 255); }

RGBA32 makeRGBA(int r, int g, int b, int a)
{
    // Alpha is made unsigned first, since 255 shifted by 24 does not fit a signed int.
    return static_cast<RGBA32>(clampByte(a)) << 24 | clampByte(r) << 16 | clampByte(g) << 8 | clampByte(b);
}

void Color::getRGBA(float& r, float& g, float& b, float& a) const
{
    r = red() / 255.0f;
    g = green() / 255.0f;
    b = blue() / 255.0f;
    a = alpha() / 255.0f;
}

Color Color::light() const
{
    // Scales the brightest channel to full and lifts the others with it.
    const float scaleFactor = nextafterf(256.0f, 0.0f);
    float r, g, b, a;
    getRGBA(r, g, b, a);
    float v = std::max(r, std::max(g, b));
    // Black has no channel to scale, and the division below needs v above 0.
    if (!v)
        return Color(0x54, 0x54, 0x54, alpha());
    // A brightest channel of 0.5 goes to 0.83, so all channels are multiplied by 1.66 and keep
    // their ratios.
    float multiplier = std::min(1.0f, v + 0.33f) / v;
    return Color(static_cast<int>(multiplier * r * scaleFactor), static_cast<int>(multiplier * g * scaleFactor),
        static_cast<int>(multiplier * b * scaleFactor), alpha());
}

Color Color::dark() const
{
    // The largest float below 256, so that 1.0 truncates to 255.
    const float scaleFactor = nextafterf(256.0f, 0.0f);
    float r, g, b, a;
    getRGBA(r, g, b, a);
    float v = std::max(r, std::max(g, b));
    // For black the quotient is minus infinity, which the maximum turns into 0.
    float multiplier = std::max(0.0f, (v - 0.33f) / v);
    return Color(static_cast<int>(multiplier * r * scaleFactor), static_cast<int>(multiplier * g * scaleFactor),
        static_cast<int>(multiplier * b * scaleFactor), alpha());
}

Color Color::blend(const Color& source) const
{
    if (!alpha() || !source.hasAlpha())
        return source;
    if (!source.alpha())
        return *this;
    // The resulting alpha times 255, and not 0 here as both alphas are above 0. Two alphas of 128
    // give 48896, so a is 191.
    int d = 255 * (alpha() + source.alpha()) - alpha() * source.alpha();
    int a = d / 255;
    int r = (red() * alpha() * (255 - source.alpha()) + 255 * source.alpha() * source.red()) / d;
    int g = (green() * alpha() * (255 - source.alpha()) + 255 * source.alpha() * source.green()) / d;
    int b = (blue() * alpha() * (255 - source.alpha()) + 255 * source.alpha() * source.blue()) / d;
    return Color(r, g, b, a);
}

} // namespace WebCore
