#pragma once

#include "engine/platform/graphics/FontPlatformData.h"
#include "engine/platform/graphics/GlyphPage.h"

#include <memory>
#include <unordered_map>

namespace WebCore {

class FontDescription;

// One font at one size: its metrics, its glyphs and their widths. Metrics, glyph widths and
// the glyph lookup come from the port (platformInit, platformWidthForGlyph, GlyphPage::fill).
class SimpleFontData {
public:
    explicit SimpleFontData(const FontPlatformData&);
    SimpleFontData(const SimpleFontData&) = delete;
    SimpleFontData& operator=(const SimpleFontData&) = delete;
    ~SimpleFontData();

    const FontPlatformData& platformData() const { return m_platformData; }

    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int lineSpacing() const { return m_lineSpacing; }
    int lineGap() const { return m_lineGap; }
    float xHeight() const { return m_xHeight; }

    // The glyph of a code point (0 when the font has none) and its advance in pixels.
    Glyph glyphForCharacter(UChar32) const;
    float widthForGlyph(Glyph) const;
    Glyph spaceGlyph() const { return m_spaceGlyph; }
    float spaceWidth() const { return m_spaceWidth; }

    // The same typeface at 0.7 times the size, made once.
    SimpleFontData* smallCapsFontData(const FontDescription&) const;
    // Whether every character has a glyph.
    bool containsCharacters(const UChar*, int length) const;
    bool isFixedPitch() const { return false; }

private:
    void platformInit();
    void platformDestroy();
    float platformWidthForGlyph(Glyph) const;
    const GlyphPage* glyphPage(unsigned pageNumber) const;

    FontPlatformData m_platformData;
    int m_ascent { 0 };
    int m_descent { 0 };
    int m_lineSpacing { 0 };
    int m_lineGap { 0 };
    float m_xHeight { 0 };
    Glyph m_spaceGlyph { 0 };
    float m_spaceWidth { 0 };
    mutable SimpleFontData* m_smallCapsFontData { nullptr };
    mutable std::unordered_map<unsigned, std::unique_ptr<GlyphPage>> m_glyphPages;
    mutable std::unordered_map<Glyph, float> m_glyphWidths;
};

} // namespace WebCore
