// The font scaler: FreeType faces of typefaces, glyph lookup, advances, metrics and glyph
// masks, with a glyph cache kept within the font host's budget. FreeType allocates through the
// font host's memory record and reads faces only through the typefaces' streams.
#pragma once

#include "sgl/SglTypeface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SglFontStream;

struct SglFontMetrics {
    SglScalar fTop; // greatest extent above the baseline (negative)
    SglScalar fAscent; // recommended distance above the baseline (negative)
    SglScalar fDescent; // recommended distance below the baseline (positive)
    SglScalar fBottom; // greatest extent below the baseline (positive)
    SglScalar fLeading; // space between lines
    SglScalar fXHeight; // height of lower-case x (positive; 0 when unknown)
};

// One glyph at one size: its advance and its coverage mask (left and top from the origin,
// y down).
struct SglGlyph {
    SglScalar fAdvance { 0 };
    int fLeft { 0 };
    int fTop { 0 };
    int fWidth { 0 };
    int fHeight { 0 };
    std::vector<uint8_t> fImage; // fWidth x fHeight coverage bytes
};

// How glyphs are scaled: a typeface at a pixel size, with fake bold and a skew.
struct SglScalerRec {
    const SglTypeface* fTypeface { nullptr };
    SglScalar fTextSize { 12 };
    bool fFakeBold { false };
    SglScalar fSkewX { 0 };
};

namespace SglFontScaler {

// Reads the style and family name of the font in the stream; false when it holds no font.
bool readStyle(SglFontStream*, SglTypeface::Style*, std::string* familyName);
// Glyph ids of UTF-16 text (0 where the face has none); returns the glyph count.
int charsToGlyphs(const SglTypeface*, const uint16_t* utf16, int count, uint16_t glyphs[]);
SglScalar advance(const SglScalerRec&, uint16_t glyph);
bool metrics(const SglScalerRec&, SglFontMetrics*);
// The cached glyph (rendered on first use), or null when the face cannot be read.
const SglGlyph* glyph(const SglScalerRec&, uint16_t glyph);

// Glyph cache bytes in use; release drops every cached glyph and returns the bytes freed.
size_t cacheUsed();
size_t releaseCache();
// Closes the face of a typeface that goes away.
void forgetTypeface(uint32_t uniqueID);
// Closes every face and the FreeType library (when the last typeface goes).
void shutdown();

} // namespace SglFontScaler

class SglPaint;

// The scaler settings of a paint's text (its typeface or the font host's default), scaled by a
// factor (the canvas matrix's x scale when drawing).
class SglPaintScaler {
public:
    explicit SglPaintScaler(const SglPaint&, SglScalar sizeScale = 1);
    ~SglPaintScaler();
    SglPaintScaler(const SglPaintScaler&) = delete;
    SglPaintScaler& operator=(const SglPaintScaler&) = delete;

    const SglScalerRec& rec() const { return m_rec; }
    // Glyph ids of text in the paint's encoding (0 where the face has none).
    void glyphs(const void* text, size_t byteLength, std::vector<uint16_t>*) const;

private:
    const SglPaint& m_paint;
    SglScalerRec m_rec;
    SglTypeface* m_default { nullptr };
};
