// Glyph drawing with the 2D library, and complex text: Arabic shaped first, right-to-left
// runs measured in logical order and drawn reversed.
#include "engine/platform/graphics/Font.h"

#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GlyphBuffer.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/SimpleFontData.h"
#include "port/platform/graphics/Sgl/ArabicReshaper.h"
#include "sgl/SglCanvas.h"

#include <cmath>
#include <memory>
#include <vector>

namespace WebCore {

namespace {

    // A run reshaped for drawing: the shaped characters, their source positions and glyphs.
    struct ShapedRun {
        // Shapes the text first, then builds glyphs from the shaped characters, keeping the run's
        // direction. The other members treat glyph i as belonging to shaped character i.
        ShapedRun(const Font& font, const TextRun& run, void (Font::*build)(const TextRun&, GlyphBuffer&) const)
            : characters(ArabicReshaper::reshape(run.characters(), run.length(), &sourceIndex))
        {
            (font.*build)(TextRun(characters.data(), static_cast<int>(characters.size()), run.rtl()), glyphs);
        }

        // Sums the advances before shapedIndex. An index past the end gives the whole width, so
        // callers need not clamp it.
        float widthTo(int shapedIndex) const
        {
            float width = 0;
            for (int i = 0; i < shapedIndex && i < glyphs.size(); ++i)
                width += glyphs.advanceAt(i);
            return width;
        }
        // Callers count in source characters while the glyph buffer counts in shaped ones; offsets
        // must pass through here before they index glyphs.
        int shapedOffset(int source) const { return ArabicReshaper::shapedOffset(sourceIndex, source); }

        // Must stay declared before characters: the initialiser of characters fills this vector,
        // and members are constructed in declaration order.
        std::vector<int> sourceIndex;
        std::u16string characters;
        GlyphBuffer glyphs;
    };

    // The part of the context's highlight range that falls in glyphs [from, from + count) drawn
    // at point, filled before the glyphs are drawn over it.
    void paintTextHighlight(GraphicsContext* context, const SimpleFontData* font, const GlyphBuffer& buffer, int from, int count, const FloatPoint& point)
    {
        int highlightFrom = 0;
        int highlightTo = 0;
        if (!context->textHighlight(highlightFrom, highlightTo) || highlightTo - highlightFrom < 1)
            return;
        // Clips the highlight to the glyphs being drawn. With from 2, count 5 and a highlight of 4
        // to 10, glyphs 4 to 6 are painted, and the advances of glyphs 2 and 3 only move the left
        // edge.
        int start = std::max(from, highlightFrom);
        int end = std::min(from + count, highlightTo);
        if (start >= end)
            return;
        float left = point.x();
        for (int i = from; i < start; ++i)
            left += buffer.advanceAt(i);
        float width = 0;
        for (int i = start; i < end; ++i)
            width += buffer.advanceAt(i);
        // Taking the absolute value lets the ascent have either sign; the top is measured upwards
        // from the baseline at point.y().
        float top = point.y() - 1.1f * std::abs(font->ascent()) + std::ceil(static_cast<float>(font->descent()));
        context->fillRect(FloatRect(left, top, width, font->lineSpacing()), Color(0xAFCE0000));
    }

} // namespace

// Draws glyphs [from, from + count) with their origins already mapped to device space. Nothing is
// drawn for a missing canvas or font, or for a range outside the buffer.
void Font::drawGlyphs(GraphicsContext* context, const SimpleFontData* font, const GlyphBuffer& buffer, int from, int count,
    const FloatPoint& point) const
{
    SglCanvas* canvas = context ? context->canvas() : nullptr;
    if (!canvas || !font || count <= 0 || from < 0 || from + count > buffer.size())
        return;
    paintTextHighlight(context, font, buffer, from, count, point);
    AffineTransform ctm = context->getCTM();
    SglPaint paint;
    font->platformData().setupPaint(&paint);
    // Has to follow setupPaint, which selects UTF-16; the array passed below holds glyph IDs.
    paint.setTextEncoding(SglPaint::kGlyphID_TextEncoding);
    paint.setColor(context->fillColor().rgb());
    float scale = static_cast<float>(ctm.a());
    // The canvas does not carry the page transform, so the text size is scaled here: size 12 under
    // a scale of 1.5 is drawn at 18. A zero scale leaves the size alone.
    if (scale)
        paint.setTextSize(paint.getTextSize() * std::fabs(scale));

    // Runs of up to 32 glyphs use the stack arrays; longer ones use heap arrays that the
    // unique_ptrs free on return.
    const int stackPositions = 32;
    uint16_t stackGlyphs[stackPositions];
    SglPoint stackPoints[stackPositions];
    std::unique_ptr<uint16_t[]> heapGlyphs;
    std::unique_ptr<SglPoint[]> heapPoints;
    uint16_t* glyphs = stackGlyphs;
    SglPoint* points = stackPoints;
    if (count > stackPositions) {
        heapGlyphs.reset(new uint16_t[static_cast<size_t>(count)]);
        heapPoints.reset(new SglPoint[static_cast<size_t>(count)]);
        glyphs = heapGlyphs.get();
        points = heapPoints.get();
    }
    // Advances (spacing included) are page units: each origin goes through the CTM, so the
    // spacing scales with it.
    int n = 0;
    float x = point.x();
    for (int i = from; i < from + count; ++i) {
        Glyph glyph = buffer.glyphAt(i);
        float advance = buffer.advanceAt(i);
        // Skips entries with neither glyph nor advance, so n can end below count. Glyph 0 with an
        // advance is still drawn.
        if (glyph || advance) {
            FloatPoint origin = ctm.mapPoint(FloatPoint(x, point.y()));
            glyphs[n] = glyph;
            points[n].set(origin.x(), origin.y());
            ++n;
        }
        x += advance;
    }
    // The length is given in bytes, not in glyphs.
    canvas->drawPosText(glyphs, static_cast<size_t>(n) * sizeof(uint16_t), points, paint);
}

// Draws source characters [from, to). The whole run is shaped even for a part of it, so that
// letters keep the forms their neighbours give them.
void Font::drawComplexText(GraphicsContext* context, const TextRun& run, const FloatPoint& point, int from, int to) const
{
    ShapedRun shaped(*this, run, &Font::buildGlyphBuffer);
    GlyphBuffer& buffer = shaped.glyphs;
    int shapedFrom = shaped.shapedOffset(from);
    int shapedTo = std::min(shaped.shapedOffset(to), buffer.size());
    if (shapedFrom >= shapedTo)
        return;
    float x = point.x() + shaped.widthTo(shapedFrom);
    if (run.rtl()) {
        // The first character is the rightmost: the range starts where its last character lies.
        x = point.x() + shaped.widthTo(buffer.size()) - shaped.widthTo(shapedTo);
        // Reversal comes after the widths are summed, because widthTo needs logical order. With
        // advances 10, 20, 30 and the range 0 to 1, a right-to-left run starts at 60 - 10 = 50.
        buffer.reverse(shapedFrom, shapedTo - shapedFrom);
    }
    drawGlyphBuffer(context, buffer, shapedFrom, shapedTo, FloatPoint(x, point.y()));
}

float Font::floatWidthForComplexText(const TextRun& run) const
{
    ShapedRun shaped(*this, run, &Font::buildGlyphBuffer);
    return shaped.widthTo(shaped.glyphs.size());
}

int Font::offsetForPositionForComplexText(const TextRun& run, int x, bool includePartialGlyphs) const
{
    ShapedRun shaped(*this, run, &Font::buildGlyphBuffer);
    const GlyphBuffer& buffer = shaped.glyphs;
    // Right-to-left text is measured from its right edge, so the distance is mirrored and the loop
    // can still walk in logical order.
    float position = run.rtl() ? shaped.widthTo(buffer.size()) - x : x;
    float running = 0;
    for (int i = 0; i < buffer.size(); ++i) {
        float advance = buffer.advanceAt(i);
        // With two advances of 10 and x = 6, partial glyphs move past the first glyph's middle at
        // 5 and give the second; otherwise the first is returned, since 10 > 6.
        if (includePartialGlyphs ? running + advance / 2 > position : running + advance > position)
            return shaped.sourceIndex[static_cast<size_t>(i)];
        running += advance;
    }
    // A position beyond the last glyph gives the offset after the last character.
    return run.length();
}

FloatRect Font::selectionRectForComplexText(const TextRun& run, const IntPoint& point, int height, int from, int to) const
{
    ShapedRun shaped(*this, run, &Font::buildGlyphBuffer);
    float before = shaped.widthTo(shaped.shapedOffset(from));
    float upTo = shaped.widthTo(shaped.shapedOffset(to));
    // In a right-to-left run the range's end is its left edge: advances 10, 20, 30 with the range
    // 0 to 1 give left 50 and width 10.
    float left = run.rtl() ? shaped.widthTo(shaped.glyphs.size()) - upTo : before;
    return FloatRect(std::floor(point.x() + left), point.y(), std::round(upTo - before), height);
}

} // namespace WebCore
