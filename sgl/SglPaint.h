// Paint: how something is drawn (colour or shader, style, stroke geometry, transfer mode).
#pragma once

#include "sgl/SglPathEffect.h"
#include "sgl/SglShader.h"
#include "sgl/SglXfermode.h"

class SglTypeface;
struct SglFontMetrics;

class SglPaint {
public:
    enum Flags { kAntiAlias_Flag = 1,
        kFilterBitmap_Flag = 2,
        kFakeBoldText_Flag = 4,
        kLinearText_Flag = 8 };
    // What the bytes given to the text calls are: UTF-16 code units or 16-bit glyph ids.
    enum TextEncoding { kUTF16_TextEncoding,
        kGlyphID_TextEncoding };
    enum Style { kFill_Style,
        kStroke_Style,
        kStrokeAndFill_Style };
    enum Cap { kButt_Cap,
        kRound_Cap,
        kSquare_Cap };
    enum Join { kMiter_Join,
        kRound_Join,
        kBevel_Join };

    SglPaint() = default;
    SglPaint(const SglPaint&);
    SglPaint& operator=(const SglPaint&);
    ~SglPaint();
    void reset() { *this = SglPaint(); }

    unsigned getFlags() const { return m_flags; }
    void setFlags(unsigned flags) { m_flags = flags; }
    bool isAntiAlias() const { return m_flags & kAntiAlias_Flag; }
    void setAntiAlias(bool on) { m_flags = on ? m_flags | kAntiAlias_Flag : m_flags & ~kAntiAlias_Flag; }
    bool isFilterBitmap() const { return m_flags & kFilterBitmap_Flag; }
    void setFilterBitmap(bool on) { m_flags = on ? m_flags | kFilterBitmap_Flag : m_flags & ~kFilterBitmap_Flag; }

    bool isFakeBoldText() const { return m_flags & kFakeBoldText_Flag; }
    void setFakeBoldText(bool on) { m_flags = on ? m_flags | kFakeBoldText_Flag : m_flags & ~kFakeBoldText_Flag; }
    bool isLinearText() const { return m_flags & kLinearText_Flag; }
    void setLinearText(bool on) { m_flags = on ? m_flags | kLinearText_Flag : m_flags & ~kLinearText_Flag; }

    SglColor getColor() const { return m_color; }
    void setColor(SglColor color) { m_color = color; }
    unsigned getAlpha() const { return SglColorGetA(m_color); }
    void setAlpha(unsigned a) { m_color = (m_color & 0x00FFFFFF) | ((a & 0xFF) << 24); }
    void setARGB(unsigned a, unsigned r, unsigned g, unsigned b) { m_color = SglColorSetARGB(a, r, g, b); }

    Style getStyle() const { return m_style; }
    void setStyle(Style style) { m_style = style; }
    // Width 0 draws hairlines: one device pixel wide whatever the matrix.
    SglScalar getStrokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(SglScalar width)
    {
        if (width >= 0)
            m_strokeWidth = width;
    }
    SglScalar getStrokeMiter() const { return m_miter; }
    void setStrokeMiter(SglScalar miter)
    {
        if (miter >= 0)
            m_miter = miter;
    }
    Cap getStrokeCap() const { return m_cap; }
    void setStrokeCap(Cap cap) { m_cap = cap; }
    Join getStrokeJoin() const { return m_join; }
    void setStrokeJoin(Join join) { m_join = join; }

    SglPorterDuff::Mode getPorterDuffMode() const { return m_mode; }
    void setPorterDuffMode(SglPorterDuff::Mode mode) { m_mode = mode; }

    SglShader* getShader() const { return m_shader; }
    // Takes a reference on the shader (null removes it); returns it.
    SglShader* setShader(SglShader* shader) { return SglRefCntSet(m_shader, shader); }
    SglPathEffect* getPathEffect() const { return m_pathEffect; }
    SglPathEffect* setPathEffect(SglPathEffect* effect) { return SglRefCntSet(m_pathEffect, effect); }

    // Text: the typeface (null for the font host's default), size in pixels, horizontal skew
    // (negative leans right) and encoding.
    SglTypeface* getTypeface() const { return m_typeface; }
    // Takes a reference on the typeface (null returns to the default); returns it.
    SglTypeface* setTypeface(SglTypeface*);
    SglScalar getTextSize() const { return m_textSize; }
    void setTextSize(SglScalar size)
    {
        if (size > 0)
            m_textSize = size;
    }
    SglScalar getTextSkewX() const { return m_textSkewX; }
    void setTextSkewX(SglScalar skew) { m_textSkewX = skew; }
    TextEncoding getTextEncoding() const { return m_textEncoding; }
    void setTextEncoding(TextEncoding encoding) { m_textEncoding = encoding; }

    // Turns text (byteLength bytes in the paint's encoding) into glyph ids; returns the glyph
    // count (glyphs may be null to count only).
    int textToGlyphs(const void* text, size_t byteLength, uint16_t glyphs[]) const;
    // The advance of the text in pixels.
    SglScalar measureText(const void* text, size_t byteLength) const;
    // Stores each glyph's advance; returns the glyph count.
    int getTextWidths(const void* text, size_t byteLength, SglScalar widths[]) const;
    // Fills the metrics (when given) and returns the recommended line spacing.
    SglScalar getFontMetrics(SglFontMetrics*) const;

private:
    unsigned m_flags { 0 };
    SglColor m_color { SGL_ColorBLACK };
    Style m_style { kFill_Style };
    SglScalar m_strokeWidth { 0 };
    SglScalar m_miter { 4 };
    Cap m_cap { kButt_Cap };
    Join m_join { kMiter_Join };
    SglPorterDuff::Mode m_mode { SglPorterDuff::kSrcOver_Mode };
    SglShader* m_shader { nullptr };
    SglPathEffect* m_pathEffect { nullptr };
    SglTypeface* m_typeface { nullptr };
    SglScalar m_textSize { 12 };
    SglScalar m_textSkewX { 0 };
    TextEncoding m_textEncoding { kUTF16_TextEncoding };
};
