/*
 * Measures and draws text and maps positions to character offsets for one font description. Each
 * of these tasks first asks isComplexText: right-to-left runs and runs with Arabic characters go
 * to the complex-text methods, and the rest become a glyph buffer here. Widths, offsets and
 * selections are then sums of the buffer's advances, while drawing splits the buffer into
 * stretches of one font. The primary font is found on first use and shared by them.
 */
#include "engine/platform/graphics/Font.h"

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/FontCache.h"
#include "engine/platform/graphics/GlyphBuffer.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/SimpleFontData.h"

#include <unicode/uchar.h>

namespace WebCore {

Font::Font(const FontDescription& description, short letterSpacing, short wordSpacing)
    : m_fontDescription(description)
    , m_letterSpacing(letterSpacing)
    , m_wordSpacing(wordSpacing)
{
}

const SimpleFontData* Font::primaryFont() const
{
    // Kept after the first lookup; a null result is looked up again on the next call. The metrics
    // below give 0 while there is no font.
    if (!m_primaryFont)
        m_primaryFont = FontCache::fontData(m_fontDescription);
    return m_primaryFont;
}

int Font::ascent() const
{
    const SimpleFontData* font = primaryFont();
    return font ? font->ascent() : 0;
}

int Font::descent() const
{
    const SimpleFontData* font = primaryFont();
    return font ? font->descent() : 0;
}

int Font::lineSpacing() const
{
    const SimpleFontData* font = primaryFont();
    return font ? font->lineSpacing() : 0;
}

int Font::lineGap() const
{
    const SimpleFontData* font = primaryFont();
    return font ? font->lineGap() : 0;
}

float Font::xHeight() const
{
    const SimpleFontData* font = primaryFont();
    return font ? font->xHeight() : 0;
}

float Font::spaceWidth() const
{
    const SimpleFontData* font = primaryFont();
    // Adds both spacings, as buildGlyphBuffer does for a space character.
    return font ? font->spaceWidth() + m_letterSpacing + m_wordSpacing : 0;
}

bool Font::isComplexText(const TextRun& run)
{
    // The direction alone decides here, whatever the characters are.
    if (run.rtl())
        return true;
    for (int i = 0; i < run.length(); ++i) {
        UChar c = run[i];
        // The Arabic blocks and their presentation forms. Testing single UTF-16 units is enough,
        // as these ranges need no surrogate pairs.
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF)
            || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

void Font::clampRange(const TextRun& run, int& from, int& to) const
{
    // A negative end means the end of the run. It is settled first because the start is limited by
    // it: in a run of 5, from 7 and to -1 become 5 and 5, an empty range.
    if (to < 0 || to > run.length())
        to = run.length();
    if (from < 0)
        from = 0;
    if (from > to)
        from = to;
}

// One entry per UTF-16 unit: the second unit of a surrogate pair and control characters get
// glyph 0 with no advance, so that character indices stay glyph indices.
void Font::buildGlyphBuffer(const TextRun& run, GlyphBuffer& buffer) const
{
    // With no font the buffer stays empty, so simple text measures 0.
    const SimpleFontData* primary = primaryFont();
    if (!primary)
        return;
    buffer.reserve(static_cast<size_t>(run.length()));
    const SimpleFontData* smallCaps = m_fontDescription.smallCaps() ? primary->smallCapsFontData(m_fontDescription) : nullptr;
    for (int i = 0; i < run.length(); ++i) {
        UChar32 c = run[i];
        // A lead unit with no trail unit after it is not joined and is looked up by itself.
        bool pair = U16_IS_LEAD(c) && i + 1 < run.length() && U16_IS_TRAIL(run[i + 1]);
        if (pair)
            c = U16_GET_SUPPLEMENTARY(c, run[i + 1]);
        const SimpleFontData* font = primary;
        // Lowercase letters become capitals from the small-caps font, and other characters stay in
        // the primary one. u_toupper gives one code point for one, so the number of entries is not
        // changed.
        if (smallCaps && u_islower(c)) {
            c = u_toupper(c);
            font = smallCaps;
        }
        // These skip the spacing below as well, so they take no room at all.
        if (c < 0x20 || c == 0x7F) {
            buffer.add(0, font, 0);
            continue;
        }
        Glyph glyph = font->glyphForCharacter(c);
        // Letter spacing follows every visible character, the last one included, and so is part of
        // the run's width.
        float advance = font->widthForGlyph(glyph) + m_letterSpacing;
        // Word spacing is added at no-break spaces as well as ordinary ones.
        if (c == ' ' || c == 0xA0)
            advance += m_wordSpacing;
        buffer.add(glyph, font, advance);
        if (pair) {
            buffer.add(0, font, 0);
            ++i;
        }
    }
}

float Font::floatWidthForSimpleText(const TextRun& run, int from, int to) const
{
    GlyphBuffer buffer;
    buildGlyphBuffer(run, buffer);
    float width = 0;
    // Bounded by the buffer too, which is shorter than the run when there was no font.
    for (int i = from; i < to && i < buffer.size(); ++i)
        width += buffer.advanceAt(i);
    return width;
}

float Font::width(const TextRun& run) const
{
    if (isComplexText(run))
        return floatWidthForComplexText(run);
    return floatWidthForSimpleText(run, 0, run.length());
}

void Font::drawText(GraphicsContext* context, const TextRun& run, const FloatPoint& point, int from, int to) const
{
    if (!context || context->paintingDisabled())
        return;
    // Done before the split into simple and complex text, so both get a range within the run.
    clampRange(run, from, to);
    if (from == to)
        return;
    if (isComplexText(run)) {
        drawComplexText(context, run, point, from, to);
        return;
    }
    drawSimpleText(context, run, point, from, to);
}

// The range is placed where it would fall if the whole run were drawn from point, so drawing a
// part lines up with drawing it all.
void Font::drawSimpleText(GraphicsContext* context, const TextRun& run, const FloatPoint& point, int from, int to) const
{
    GlyphBuffer buffer;
    buildGlyphBuffer(run, buffer);
    to = std::min(to, buffer.size());
    float x = point.x();
    for (int i = 0; i < from; ++i)
        x += buffer.advanceAt(i);
    drawGlyphBuffer(context, buffer, from, to, FloatPoint(x, point.y()));
}

void Font::drawGlyphBuffer(GraphicsContext* context, const GlyphBuffer& buffer, int from, int to, const FloatPoint& point) const
{
    float x = point.x();
    for (int start = from; start < to;) {
        const SimpleFontData* font = buffer.fontDataAt(start);
        int end = start;
        float runWidth = 0;
        // Takes the longest stretch sharing one font. In small-caps text "Ab" makes two stretches,
        // and the second starts at x plus the width of the first. The entry at start matches
        // itself, so each pass moves on.
        while (end < to && buffer.fontDataAt(end) == font)
            runWidth += buffer.advanceAt(end++);
        drawGlyphs(context, font, buffer, start, end - start, FloatPoint(x, point.y()));
        x += runWidth;
        start = end;
    }
}

int Font::offsetForPositionForSimpleText(const TextRun& run, int x, bool includePartialGlyphs) const
{
    GlyphBuffer buffer;
    buildGlyphBuffer(run, buffer);
    float position = 0;
    for (int i = 0; i < buffer.size(); ++i) {
        float advance = buffer.advanceAt(i);
        // With includePartialGlyphs a position past a glyph's middle counts as the next offset:
        // for a first glyph 10 wide, x 6 passes on to offset 1. Without it the same x gives 0.
        if (includePartialGlyphs ? position + advance / 2 > x : position + advance > x)
            return i;
        position += advance;
    }
    // Reached when x lies beyond the last glyph or there are no glyphs.
    return run.length();
}

int Font::offsetForPosition(const TextRun& run, int x, bool includePartialGlyphs) const
{
    if (isComplexText(run))
        return offsetForPositionForComplexText(run, x, includePartialGlyphs);
    return offsetForPositionForSimpleText(run, x, includePartialGlyphs);
}

FloatRect Font::selectionRectForText(const TextRun& run, const IntPoint& point, int height, int from, int to) const
{
    clampRange(run, from, to);
    if (isComplexText(run))
        return selectionRectForComplexText(run, point, height, from, to);
    float before = floatWidthForSimpleText(run, 0, from);
    float width = floatWidthForSimpleText(run, from, to);
    // x is moved by the width of the text before the range. An empty range gives a rectangle of no
    // width at that place, and the height is the caller's, not the font's.
    return FloatRect(point.x() + before, point.y(), width, height);
}

} // namespace WebCore
