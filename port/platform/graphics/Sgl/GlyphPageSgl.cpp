// Glyph pages filled from the 2D library's character-to-glyph lookup.
#include "engine/platform/graphics/GlyphPage.h"

#include "engine/platform/graphics/SimpleFontData.h"
#include "sgl/SglPaint.h"

#include <memory>
#include <unicode/utf16.h>

namespace WebCore {

bool GlyphPage::fill(unsigned offset, unsigned length, UChar* buffer, unsigned bufferLength, const SimpleFontData* fontData)
{
    // Refuses an empty buffer and one that ends in the first half of a surrogate pair, whose
    // character would be incomplete.
    if (!bufferLength || U16_IS_LEAD(buffer[bufferLength - 1]))
        return false;
    SglPaint paint;
    fontData->platformData().setupPaint(&paint);
    const unsigned stackGlyphs = 256;
    uint16_t stackBuffer[stackGlyphs];
    std::unique_ptr<uint16_t[]> heapBuffer;
    uint16_t* glyphs = stackBuffer;
    // bufferLength is enough room, since a character takes at least one UTF-16 unit.
    if (bufferLength > stackGlyphs) {
        heapBuffer.reset(new uint16_t[bufferLength]);
        glyphs = heapBuffer.get();
    }
    // A surrogate pair yields one glyph, so count can be below bufferLength. It has to match the
    // entries asked for, or glyphs would land at the wrong index.
    unsigned count = static_cast<unsigned>(paint.textToGlyphs(buffer, static_cast<size_t>(bufferLength) * sizeof(UChar), glyphs));
    if (count != length || offset + length > size)
        return false;
    bool haveGlyphs = false;
    for (unsigned i = 0; i < length; ++i) {
        setGlyphDataForIndex(offset + i, glyphs[i], fontData);
        // One nonzero glyph makes the page useful; entries with glyph 0 are stored as well.
        haveGlyphs |= glyphs[i] != 0;
    }
    return haveGlyphs;
}

} // namespace WebCore
