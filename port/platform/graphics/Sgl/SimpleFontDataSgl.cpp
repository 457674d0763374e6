// Font metrics, glyph widths and small caps from the 2D library.
#include "engine/platform/graphics/SimpleFontData.h"

#include "engine/platform/graphics/FontDescription.h"
#include "sgl/SglFontScaler.h"
#include "sgl/SglPaint.h"

#include <algorithm>
#include <cmath>
#include <unicode/utf16.h>

namespace WebCore {

// The descent is rounded up and the ascent is what remains of the rounded height, so the two add
// up to it exactly. Ascents are negative here: -14.4 with a descent of 3.2 gives descent 4, height
// 18, ascent 14 and line spacing 20.
void SimpleFontData::platformInit()
{
    SglPaint paint;
    m_platformData.setupPaint(&paint);
    SglFontMetrics metrics;
    paint.getFontMetrics(&metrics);
    int descent = static_cast<int>(std::ceil(metrics.fDescent));
    int height = static_cast<int>(std::lround(metrics.fDescent - metrics.fAscent));
    m_ascent = height - descent;
    m_descent = descent;
    m_lineSpacing = height + 2;
    m_lineGap = static_cast<int>(std::lround(metrics.fLeading));
    m_xHeight = -0.56f * metrics.fAscent;
}

void SimpleFontData::platformDestroy()
{
    delete m_smallCapsFontData;
    m_smallCapsFontData = nullptr;
}

// Made on first use at 0.7 of the size, so 20 becomes 14, and kept until platformDestroy deletes
// it. Callers must not delete it.
SimpleFontData* SimpleFontData::smallCapsFontData(const FontDescription&) const
{
    if (!m_smallCapsFontData) {
        FontPlatformData smaller(m_platformData.typeface(), m_platformData.size() * 0.7f, m_platformData.fakeBold(),
            m_platformData.fakeItalic());
        m_smallCapsFontData = new SimpleFontData(smaller);
    }
    return m_smallCapsFontData;
}

float SimpleFontData::platformWidthForGlyph(Glyph glyph) const
{
    SglPaint paint;
    m_platformData.setupPaint(&paint);
    // Without this the glyph number would be measured as character text.
    paint.setTextEncoding(SglPaint::kGlyphID_TextEncoding);
    return paint.measureText(&glyph, sizeof(glyph));
}

bool SimpleFontData::containsCharacters(const UChar* characters, int length) const
{
    SglPaint paint;
    m_platformData.setupPaint(&paint);
    const int chunk = 64;
    uint16_t glyphs[chunk];
    // Works in chunks of 64 units and stops at the first glyph 0, which marks a missing character.
    // Empty text yields true. A lead surrogate at index 63 shortens the first chunk to 63 and
    // opens the next one.
    for (int start = 0; start < length;) {
        int count = std::min(chunk, length - start);
        // A surrogate pair split by the chunk would be read as two lone halves.
        if (count > 1 && start + count < length && U16_IS_LEAD(characters[start + count - 1]))
            --count;
        int n = paint.textToGlyphs(characters + start, static_cast<size_t>(count) * sizeof(UChar), glyphs);
        for (int i = 0; i < n; ++i) {
            if (!glyphs[i])
                return false;
        }
        start += count;
    }
    return true;
}

} // namespace WebCore
