/*
 * Looks up glyphs and advances for one font, caching both as they are first asked for. A code
 * point selects a page, the page is filled by the port for its whole range, and the glyph found
 * there leads to a width. The caches are mutable, so const lookups still write to them.
 */
#include "engine/platform/graphics/SimpleFontData.h"

namespace WebCore {

SimpleFontData::SimpleFontData(const FontPlatformData& platformData)
    : m_platformData(platformData)
{
    platformInit();
    // The glyph comes first because the width is looked up by it, and both follow platformInit,
    // which sets up the font.
    m_spaceGlyph = glyphForCharacter(' ');
    m_spaceWidth = widthForGlyph(m_spaceGlyph);
}

SimpleFontData::~SimpleFontData()
{
    platformDestroy();
}

const GlyphPage* SimpleFontData::glyphPage(unsigned pageNumber) const
{
    auto found = m_glyphPages.find(pageNumber);
    if (found != m_glyphPages.end())
        return found->second.get();
    auto page = std::make_unique<GlyphPage>();
    UChar buffer[GlyphPage::size * 2];
    unsigned bufferLength;
    // First code point of the page. Pages past 0xFFFF need two UTF-16 units per character, hence
    // the doubled buffer.
    UChar32 start = static_cast<UChar32>(pageNumber) * GlyphPage::size;
    if (start < 0x10000) {
        bufferLength = GlyphPage::size;
        for (unsigned i = 0; i < GlyphPage::size; ++i)
            buffer[i] = static_cast<UChar>(start + i);
    } else {
        bufferLength = GlyphPage::size * 2;
        for (unsigned i = 0; i < GlyphPage::size; ++i) {
            UChar32 c = start + i - 0x10000;
            // Surrogate pair: for U+1F600, c is 0xF600, giving 0xD83D here and 0xDE00 below.
            buffer[i * 2] = static_cast<UChar>(0xD800 | (c >> 10));
            buffer[i * 2 + 1] = static_cast<UChar>(0xDC00 | (c & 0x3FF));
        }
    }
    page->fill(0, GlyphPage::size, buffer, bufferLength, this);
    // Taken before the move empties page; the object itself stays where it is.
    const GlyphPage* result = page.get();
    m_glyphPages[pageNumber] = std::move(page);
    return result;
}

Glyph SimpleFontData::glyphForCharacter(UChar32 c) const
{
    // Rejected before the division, since a negative value would turn into a huge page number.
    if (c < 0 || c > 0x10FFFF)
        return 0;
    return glyphPage(static_cast<unsigned>(c) / GlyphPage::size)->glyphDataForCharacter(c).glyph;
}

float SimpleFontData::widthForGlyph(Glyph glyph) const
{
    auto found = m_glyphWidths.find(glyph);
    if (found != m_glyphWidths.end())
        return found->second;
    float width = platformWidthForGlyph(glyph);
    m_glyphWidths[glyph] = width;
    return width;
}

} // namespace WebCore
