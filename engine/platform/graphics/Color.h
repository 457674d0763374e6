/*
 * Holds a colour as one packed value plus a flag telling whether it was ever set. Channels are
 * read by shift and mask; writes go through the packing functions or take a packed value whole.
 */
#pragma once

#include <cstdint>

namespace WebCore {

typedef unsigned RGBA32; // 0xAARRGGBB

RGBA32 makeRGB(int r, int g, int b);
RGBA32 makeRGBA(int r, int g, int b, int a);

class Color {
public:
    Color() = default;
    // Not explicit, so packed constants convert to a Color. Any value counts as valid, 0 included.
    Color(RGBA32 color)
        : m_color(color)
        , m_valid(true)
    {
    }
    // Without an alpha argument the colour is opaque.
    Color(int r, int g, int b)
        : m_color(makeRGB(r, g, b))
        , m_valid(true)
    {
    }
    Color(int r, int g, int b, int a)
        : m_color(makeRGBA(r, g, b, a))
        , m_valid(true)
    {
    }

    bool isValid() const { return m_valid; }
    // True for anything not fully opaque, a wholly transparent colour included.
    bool hasAlpha() const { return alpha() < 255; }
    int red() const { return (m_color >> 16) & 0xFF; }
    int green() const { return (m_color >> 8) & 0xFF; }
    int blue() const { return m_color & 0xFF; }
    int alpha() const { return (m_color >> 24) & 0xFF; }
    RGBA32 rgb() const { return m_color; }
    // Sets alpha to 255 whatever it was; the packed overload takes alpha from the top byte.
    void setRGB(int r, int g, int b)
    {
        m_color = makeRGB(r, g, b);
        m_valid = true;
    }
    void setRGB(RGBA32 rgb)
    {
        m_color = rgb;
        m_valid = true;
    }
    void getRGBA(float& r, float& g, float& b, float& a) const;

    // A lighter or darker colour of the same hue, as used for borders and outsets.
    Color light() const;
    Color dark() const;
    // This colour drawn source-over onto the given one.
    Color blend(const Color&) const;

    static const RGBA32 black = 0xFF000000;
    static const RGBA32 white = 0xFFFFFFFF;
    static const RGBA32 darkGray = 0xFF808080;
    static const RGBA32 gray = 0xFFA0A0A0;
    static const RGBA32 lightGray = 0xFFC0C0C0;
    static const RGBA32 transparent = 0x00000000;

private:
    RGBA32 m_color { 0 };
    bool m_valid { false };
};

// An unset colour and transparent both hold 0, so the flag must be compared too.
inline bool operator==(const Color& a, const Color& b) { return a.rgb() == b.rgb() && a.isValid() == b.isValid(); }
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

} // namespace WebCore
