// Text measuring of a paint through the font scaler.
#include "sgl/SglFontScaler.h"
#include "sgl/SglPaint.h"

#include <cmath>

// Measures text by turning it into glyph ids and asking the font scaler about each id. A
// SglPaintScaler, built anew for each call, condenses the paint into a record of typeface, size,
// bold and skew; advances and metrics are then read with that record. It must stay alive while the
// record is used, since it may own the typeface the record points to.
SglPaintScaler::SglPaintScaler(const SglPaint& paint, SglScalar sizeScale)
    : m_paint(paint)
{
    const SglTypeface* typeface = paint.getTypeface();
    if (!typeface) {
        // This reference belongs to the scaler and is released in its destructor; a typeface taken
        // from the paint is not.
        m_default = SglTypeface::CreateFromName(nullptr, SglTypeface::kNormal);
        typeface = m_default;
    }
    m_rec.fTypeface = typeface;
    m_rec.fTextSize = paint.getTextSize() * std::fabs(sizeScale);
    m_rec.fFakeBold = paint.isFakeBoldText();
    m_rec.fSkewX = paint.getTextSkewX();
}

SglPaintScaler::~SglPaintScaler()
{
    SglSafeUnref(m_default);
}

void SglPaintScaler::glyphs(const void* text, size_t byteLength, std::vector<uint16_t>* glyphs) const
{
    // Both encodings use two bytes per unit, and an odd last byte is dropped: 5 bytes give 2
    // units.
    size_t units = byteLength / 2;
    glyphs->resize(units);
    if (!units)
        return;
    const uint16_t* data = static_cast<const uint16_t*>(text);
    if (m_paint.getTextEncoding() == SglPaint::kGlyphID_TextEncoding) {
        glyphs->assign(data, data + units);
        return;
    }
    int count = SglFontScaler::charsToGlyphs(m_rec.fTypeface, data, static_cast<int>(units), glyphs->data());
    glyphs->resize(static_cast<size_t>(count));
}

int SglPaint::textToGlyphs(const void* text, size_t byteLength, uint16_t glyphs[]) const
{
    std::vector<uint16_t> ids;
    SglPaintScaler(*this).glyphs(text, byteLength, &ids);
    if (glyphs)
        std::copy(ids.begin(), ids.end(), glyphs);
    return static_cast<int>(ids.size());
}

SglScalar SglPaint::measureText(const void* text, size_t byteLength) const
{
    SglPaintScaler scaler(*this);
    std::vector<uint16_t> ids;
    scaler.glyphs(text, byteLength, &ids);
    SglScalar width = 0;
    for (uint16_t id : ids)
        width += SglFontScaler::advance(scaler.rec(), id);
    return width;
}

int SglPaint::getTextWidths(const void* text, size_t byteLength, SglScalar widths[]) const
{
    SglPaintScaler scaler(*this);
    std::vector<uint16_t> ids;
    scaler.glyphs(text, byteLength, &ids);
    // Null widths skip the loop, so the call only counts.
    for (size_t i = 0; widths && i < ids.size(); ++i)
        widths[i] = SglFontScaler::advance(scaler.rec(), ids[i]);
    return static_cast<int>(ids.size());
}

SglScalar SglPaint::getFontMetrics(SglFontMetrics* metrics) const
{
    SglFontMetrics local;
    if (!metrics)
        metrics = &local;
    SglPaintScaler scaler(*this);
    SglFontScaler::metrics(scaler.rec(), metrics);
    // The ascent is subtracted because it is negative above the baseline: descent 3, ascent -12
    // and leading 1 give 16.
    return metrics->fDescent - metrics->fAscent + metrics->fLeading;
}
