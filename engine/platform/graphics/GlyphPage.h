#pragma once

#include <unicode/umachine.h>

namespace WebCore {

class SimpleFontData;

typedef unsigned short Glyph;

struct GlyphData {
    Glyph glyph { 0 };
    const SimpleFontData* fontData { nullptr };
};

// The glyphs of 256 consecutive code points in one font. fill() is the port's.
class GlyphPage {
public:
    static const unsigned size = 256;

    GlyphData glyphDataForCharacter(UChar32 c) const { return m_glyphs[c % size]; }
    GlyphData glyphDataForIndex(unsigned index) const { return m_glyphs[index]; }
    void setGlyphDataForIndex(unsigned index, Glyph glyph, const SimpleFontData* fontData)
    {
        m_glyphs[index].glyph = glyph;
        m_glyphs[index].fontData = glyph ? fontData : nullptr;
    }

    // Stores the glyphs of bufferLength UTF-16 units (length code points) from offset on;
    // answers whether any of them has a glyph.
    bool fill(unsigned offset, unsigned length, UChar* characterBuffer, unsigned bufferLength, const SimpleFontData*);

private:
    GlyphData m_glyphs[size];
};

} // namespace WebCore
