/*
 * Collects a run's glyphs in three parallel vectors, where one index gives the glyph, its advance
 * and its font. Whatever adds, clears or reverses entries must treat all three alike, or glyphs
 * would be drawn with another's advance or font.
 */
#pragma once

#include "engine/platform/graphics/GlyphPage.h"

#include <algorithm>
#include <vector>

namespace WebCore {

// Glyphs in drawing order with their advances and fonts.
class GlyphBuffer {
public:
    void reserve(size_t count)
    {
        m_glyphs.reserve(count);
        m_advances.reserve(count);
        m_fontData.reserve(count);
    }

    bool isEmpty() const { return m_glyphs.empty(); }
    int size() const { return static_cast<int>(m_glyphs.size()); }
    void clear()
    {
        m_glyphs.clear();
        m_advances.clear();
        m_fontData.clear();
    }

    // The pointer leads into the vector's storage, so a later add that reallocates makes it
    // invalid. The index is not checked.
    const Glyph* glyphs(int from) const { return m_glyphs.data() + from; }
    const float* advances(int from) const { return m_advances.data() + from; }
    Glyph glyphAt(int index) const { return m_glyphs[index]; }
    float advanceAt(int index) const { return m_advances[index]; }
    const SimpleFontData* fontDataAt(int index) const { return m_fontData[index]; }

    void add(Glyph glyph, const SimpleFontData* font, float advance)
    {
        m_glyphs.push_back(glyph);
        m_advances.push_back(advance);
        m_fontData.push_back(font);
    }

    // Right-to-left runs are measured in logical order and drawn reversed.
    void reverse(int from, int length)
    {
        // With from 1 and length 3, A B C D becomes A D C B. from + length must not exceed size().
        std::reverse(m_glyphs.begin() + from, m_glyphs.begin() + from + length);
        std::reverse(m_advances.begin() + from, m_advances.begin() + from + length);
        std::reverse(m_fontData.begin() + from, m_fontData.begin() + from + length);
    }

private:
    std::vector<Glyph> m_glyphs;
    std::vector<float> m_advances;
    // Borrowed pointers: the buffer never deletes the fonts.
    std::vector<const SimpleFontData*> m_fontData;
};

} // namespace WebCore
