#pragma once

// The engine declares Font and measures simple text through SimpleFontData and GlyphPage; the
// port (port/platform/graphics/Sgl/FontSgl.cpp) draws glyphs with the 2D library and measures,
// shapes and draws complex (Arabic and right-to-left) text.

#include "engine/platform/graphics/FontDescription.h"
#include "engine/platform/graphics/TextRun.h"

namespace WebCore {

class FloatPoint;
class FloatRect;
class GlyphBuffer;
class GraphicsContext;
class IntPoint;
class SimpleFontData;

class Font {
public:
    Font() = default;
    explicit Font(const FontDescription&, short letterSpacing = 0, short wordSpacing = 0);

    const FontDescription& fontDescription() const { return m_fontDescription; }
    short letterSpacing() const { return m_letterSpacing; }
    short wordSpacing() const { return m_wordSpacing; }
    void setLetterSpacing(short spacing) { m_letterSpacing = spacing; }
    void setWordSpacing(short spacing) { m_wordSpacing = spacing; }

    // Width of the whole run in pixels, spacing included.
    float width(const TextRun&) const;
    // Draws characters from..to (to = -1: the end) with the left of character `from` placed
    // where it lies when the whole run starts at the baseline origin.
    void drawText(GraphicsContext*, const TextRun&, const FloatPoint& baselineOrigin, int from = 0, int to = -1) const;
    // The character index under x (pixels from the run's start).
    int offsetForPosition(const TextRun&, int x, bool includePartialGlyphs = true) const;
    // The rectangle covering characters from..to of a run that starts at the point (top of line).
    FloatRect selectionRectForText(const TextRun&, const IntPoint&, int height, int from = 0, int to = -1) const;

    int ascent() const;
    int descent() const;
    int lineSpacing() const;
    int lineGap() const;
    float xHeight() const;
    float spaceWidth() const;

    const SimpleFontData* primaryFont() const;

    // Runs that need shaping or reordering go through the complex-text path.
    static bool isComplexText(const TextRun&);

    void drawGlyphs(GraphicsContext*, const SimpleFontData*, const GlyphBuffer&, int from, int count,
        const FloatPoint&) const;

private:
    void clampRange(const TextRun&, int& from, int& to) const;
    void buildGlyphBuffer(const TextRun&, GlyphBuffer&) const;
    float floatWidthForSimpleText(const TextRun&, int from, int to) const;
    // Draws glyphs from..to of the buffer, the first at the point, one drawGlyphs call per font.
    void drawGlyphBuffer(GraphicsContext*, const GlyphBuffer&, int from, int to, const FloatPoint&) const;
    void drawSimpleText(GraphicsContext*, const TextRun&, const FloatPoint&, int from, int to) const;
    int offsetForPositionForSimpleText(const TextRun&, int x, bool includePartialGlyphs) const;

    void drawComplexText(GraphicsContext*, const TextRun&, const FloatPoint&, int from, int to) const;
    float floatWidthForComplexText(const TextRun&) const;
    int offsetForPositionForComplexText(const TextRun&, int x, bool includePartialGlyphs) const;
    FloatRect selectionRectForComplexText(const TextRun&, const IntPoint&, int height, int from, int to) const;

    FontDescription m_fontDescription;
    short m_letterSpacing { 0 };
    short m_wordSpacing { 0 };
    mutable const SimpleFontData* m_primaryFont { nullptr };
};

} // namespace WebCore
