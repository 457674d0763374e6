#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// What a style asks of a font: a family ("serif", "sans-serif", "monospace", "cursive",
// "fantasy" or a named family; empty for the default family), a pixel size, italic, a CSS
// weight 100..900 and small caps.
class FontDescription {
public:
    enum GenericFamilyType { NoFamily,
        StandardFamily,
        SerifFamily,
        SansSerifFamily,
        MonospaceFamily,
        CursiveFamily,
        FantasyFamily };

    FontDescription() = default;
    FontDescription(const String& family, float computedSize, int weight = 400, bool italic = false)
        : m_family(family)
        , m_computedSize(computedSize)
        , m_weight(weight)
        , m_italic(italic)
    {
    }

    const String& family() const { return m_family; }
    void setFamily(const String& family) { m_family = family; }
    // The generic family the family name stands for (NoFamily for a named family).
    GenericFamilyType genericFamily() const;
    // The family name to look up: the named family, or the generic family's name when none is named.
    String familyName() const;

    float computedSize() const { return m_computedSize; }
    void setComputedSize(float size) { m_computedSize = size; }
    int computedPixelSize() const { return static_cast<int>(m_computedSize + 0.5f); }
    int weight() const { return m_weight; }
    void setWeight(int weight) { m_weight = weight; }
    bool bold() const { return m_weight >= 700; }
    bool italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }
    bool smallCaps() const { return m_smallCaps; }
    void setSmallCaps(bool smallCaps) { m_smallCaps = smallCaps; }

    bool operator==(const FontDescription& other) const
    {
        return m_family == other.m_family && m_computedSize == other.m_computedSize && m_weight == other.m_weight
            && m_italic == other.m_italic && m_smallCaps == other.m_smallCaps;
    }
    bool operator!=(const FontDescription& other) const { return !(*this == other); }

private:
    String m_family;
    float m_computedSize { 16 };
    int m_weight { 400 };
    bool m_italic { false };
    bool m_smallCaps { false };
};

} // namespace WebCore
