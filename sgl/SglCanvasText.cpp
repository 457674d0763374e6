// Text drawing: glyph masks from the font scaler gathered into one coverage mask per run and
// composited with pixman.
#include "sgl/SglCanvas.h"

#include "sgl/SglFontHost.h"
#include "sgl/SglFontScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Coverage corrections for dark text on light ground (thicker) and light text on dark ground
// (thinner), chosen by the font host's gamma flag.
const uint8_t* gammaTable(int flag)
{
    // Both tables are built on the first call and kept. The exponents leave 0 and 255 alone and
    // bend the middle: coverage 128 becomes 144 in s_black and 112 in s_white.
    static uint8_t s_black[256];
    static uint8_t s_white[256];
    static bool s_made = false;
    if (!s_made) {
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            s_black[i] = static_cast<uint8_t>(std::lround(std::pow(c, 1 / 1.2) * 255));
            s_white[i] = static_cast<uint8_t>(std::lround(std::pow(c, 1.2) * 255));
        }
        s_made = true;
    }
    // The flag values are those of SglFontHost::ComputeGammaFlag. Null tells drawGlyphRun to leave
    // the coverage as it is.
    if (flag == 4)
        return s_black;
    if (flag == 8)
        return s_white;
    return nullptr;
}

struct PlacedGlyph {
    uint16_t id;
    int x;
    int y;
};

} // namespace

void SglCanvas::drawText(const void* text, size_t byteLength, SglScalar x, SglScalar y, const SglPaint& paint)
{
    if (!m_dst || top().clip.isEmpty() || !text || byteLength < 2)
        return;
    SglPaintScaler scaler(paint);
    std::vector<uint16_t> glyphs;
    scaler.glyphs(text, byteLength, &glyphs);
    std::vector<SglPoint> positions(glyphs.size());
    // The scaler here is made without the matrix's scale, so the pen moves in local units.
    // drawGlyphRun maps each origin through the matrix, and scaling the advances here as well
    // would apply it twice.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        positions[i].set(x, y);
        x += SglFontScaler::advance(scaler.rec(), glyphs[i]);
    }
    drawGlyphRun(glyphs.data(), positions.data(), static_cast<int>(glyphs.size()), paint);
}

// positions must hold an entry for each glyph the text converts to; the array's length cannot be
// checked here.
void SglCanvas::drawPosText(const void* text, size_t byteLength, const SglPoint positions[], const SglPaint& paint)
{
    if (!m_dst || top().clip.isEmpty() || !text || byteLength < 2 || !positions)
        return;
    std::vector<uint16_t> glyphs;
    SglPaintScaler(paint).glyphs(text, byteLength, &glyphs);
    drawGlyphRun(glyphs.data(), positions, static_cast<int>(glyphs.size()), paint);
}

// Works in two passes: the first places the glyphs and joins their rectangles, the second adds
// their masks into m_coverage. The buffer can only be sized once the joined bounds are known.
void SglCanvas::drawGlyphRun(const uint16_t glyphs[], const SglPoint positions[], int count, const SglPaint& paint)
{
    if (count <= 0)
        return;
    const SglMatrix& matrix = top().matrix;
    // Glyphs are rendered upright at the size the matrix's x scale gives; their origins follow
    // the whole matrix.
    SglPaintScaler scaler(paint, matrix.getScaleX() ? matrix.getScaleX() : 1);
    std::vector<PlacedGlyph> placed;
    placed.reserve(static_cast<size_t>(count));
    SglIRect bounds;
    bounds.setEmpty();
    for (int i = 0; i < count; ++i) {
        SglPoint origin;
        matrix.mapXY(positions[i].fX, positions[i].fY, &origin);
        const SglGlyph* glyph = SglFontScaler::glyph(scaler.rec(), glyphs[i]);
        // Glyphs without pixels, such as spaces, are dropped here; the gap they leave is already
        // in the positions.
        if (!glyph || !glyph->fWidth || !glyph->fHeight)
            continue;
        // Origins snap to whole pixels, so one cached mask serves a glyph at every position: 10.4
        // is drawn at 10.
        PlacedGlyph p = { glyphs[i], static_cast<int>(std::lround(origin.fX)), static_cast<int>(std::lround(origin.fY)) };
        placed.push_back(p);
        SglIRect r = SglIRect::MakeXYWH(p.x + glyph->fLeft, p.y + glyph->fTop, glyph->fWidth, glyph->fHeight);
        if (bounds.isEmpty())
            bounds = r;
        else
            bounds.join(r);
    }
    if (placed.empty() || !bounds.intersect(top().clip.getBounds()))
        return;
    int width = bounds.width(), height = bounds.height();
    // Pixman wants rows in multiples of four bytes, so a width of 13 gets a stride of 16.
    int stride = (width + 3) & ~3;
    size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    // The buffer only grows and is reused between runs, so the part in use has to be cleared each
    // time.
    if (m_coverage.size() < size)
        m_coverage.resize(size);
    std::memset(m_coverage.data(), 0, size);
    for (const PlacedGlyph& p : placed) {
        // Fetched again: a long run may have pushed earlier glyphs out of the cache.
        const SglGlyph* glyph = SglFontScaler::glyph(scaler.rec(), p.id);
        if (!glyph)
            continue;
        int left = p.x + glyph->fLeft, topY = p.y + glyph->fTop;
        // Only the overlap with the bounds is copied. With left at -3 and the bounds starting at
        // 0, x0 is 0 and src starts three bytes into the row.
        int x0 = std::max(left, bounds.fLeft), x1 = std::min(left + glyph->fWidth, bounds.fRight);
        int y0 = std::max(topY, bounds.fTop), y1 = std::min(topY + glyph->fHeight, bounds.fBottom);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = glyph->fImage.data() + static_cast<size_t>(y - topY) * glyph->fWidth + (x0 - left);
            uint8_t* dst = m_coverage.data() + static_cast<size_t>(y - bounds.fTop) * stride + (x0 - bounds.fLeft);
            // Overlapping glyphs add up and stop at 255; without the limit, 200 + 100 would wrap
            // to 44.
            for (int x = x0; x < x1; ++x, ++src, ++dst)
                *dst = static_cast<uint8_t>(std::min(255, *dst + *src));
        }
    }
    const uint8_t* gamma = gammaTable(SglFontHost::ComputeGammaFlag(paint));
    // Only a shader's paint has its alpha folded into the mask: alpha 128 turns coverage 200 into
    // 100.
    unsigned alpha = paint.getShader() ? paint.getAlpha() : 255;
    if (gamma || alpha < 255) {
        for (size_t i = 0; i < size; ++i) {
            unsigned c = gamma ? gamma[m_coverage[i]] : m_coverage[i];
            m_coverage[i] = static_cast<uint8_t>(c * alpha / 255);
        }
    }
    compositeCoverage(bounds, stride, paint, matrix);
}
