// Typeface: one font face with its style and a unique id. Where its bytes come from is the
// subclass's (the font host makes them); the font scaler opens them on first use.
#pragma once

#include "sgl/SglTypes.h"

#include <cstdint>

class SglFontStream;

class SglTypeface : public SglRefCnt {
public:
    enum Style { kNormal = 0,
        kBold = 1,
        kItalic = 2,
        kBoldItalic = 3 };

    ~SglTypeface() override;

    Style style() const { return m_style; }
    bool isBold() const { return m_style & kBold; }
    bool isItalic() const { return m_style & kItalic; }
    uint32_t uniqueID() const { return m_uniqueID; }

    // A new reference to a stream over the face's bytes, or null when they cannot be read.
    virtual SglFontStream* openStream() const = 0;
    // The font file name for serialising (null for faces without one).
    virtual const char* fileName() const { return nullptr; }

    // The font host's face for the family name and style (the default family's when the name is
    // unknown or null); a new reference or null.
    static SglTypeface* CreateFromName(const char familyName[], Style);
    // The face of the family of `family` closest to the style; a new reference or null.
    static SglTypeface* CreateFromTypeface(const SglTypeface* family, Style);
    // A face read from the stream (which gets referenced), or null when it holds no font.
    static SglTypeface* CreateFromStream(SglFontStream*);
    static bool Equal(const SglTypeface* a, const SglTypeface* b);
    // How many typefaces are alive.
    static int liveCount();

protected:
    explicit SglTypeface(Style);
    void setStyle(Style style) { m_style = style; }

private:
    Style m_style;
    uint32_t m_uniqueID;
};
