// Font platform data over 2D-library typefaces.
#include "engine/platform/graphics/FontPlatformData.h"

#include "sgl/SglPaint.h"
#include "sgl/SglTypeface.h"

#include <cstdint>
#include <cstring>

namespace WebCore {

// This marker pointer of -1 stands for a deleted hash-table slot. It points at no object, so code
// that calls through m_typeface has to rule it out first, as it does null.
static SglTypeface* deletedTypeface()
{
    return reinterpret_cast<SglTypeface*>(static_cast<intptr_t>(-1));
}

// Takes a reference of its own on the typeface, which the destructor gives back; the caller's
// reference is untouched.
FontPlatformData::FontPlatformData(SglTypeface* typeface, float size, bool fakeBold, bool fakeItalic)
    : m_typeface(typeface)
    , m_size(size)
    , m_fakeBold(fakeBold)
    , m_fakeItalic(fakeItalic)
{
    if (m_typeface)
        m_typeface->ref();
}

FontPlatformData::FontPlatformData(HashTableDeletedValueType)
    : m_typeface(deletedTypeface())
{
}

FontPlatformData::FontPlatformData(const FontPlatformData& other)
    : m_typeface(other.m_typeface)
    , m_size(other.m_size)
    , m_fakeBold(other.m_fakeBold)
    , m_fakeItalic(other.m_fakeItalic)
{
    if (m_typeface && m_typeface != deletedTypeface())
        m_typeface->ref();
}

FontPlatformData& FontPlatformData::operator=(const FontPlatformData& other)
{
    // The new typeface is referenced before the old one is released. On self-assignment with a
    // count of 1 this goes 1, 2, 1; the other order would reach 0 and destroy the typeface still
    // in use.
    if (other.m_typeface && other.m_typeface != deletedTypeface())
        other.m_typeface->ref();
    if (m_typeface && m_typeface != deletedTypeface())
        m_typeface->unref();
    m_typeface = other.m_typeface;
    m_size = other.m_size;
    m_fakeBold = other.m_fakeBold;
    m_fakeItalic = other.m_fakeItalic;
    return *this;
}

FontPlatformData::~FontPlatformData()
{
    if (m_typeface && m_typeface != deletedTypeface())
        m_typeface->unref();
}

bool FontPlatformData::isHashTableDeletedValue() const
{
    return m_typeface == deletedTypeface();
}

void FontPlatformData::setupPaint(SglPaint* paint) const
{
    paint->setAntiAlias(true);
    paint->setLinearText(true);
    // A zero or negative size falls back to 12.
    paint->setTextSize(m_size > 0 ? m_size : 12);
    paint->setTypeface(typeface());
    paint->setFakeBoldText(m_fakeBold);
    // With y growing downwards, a skew of -0.25 moves a point 20 units above the baseline 5 units
    // to the right.
    paint->setTextSkewX(m_fakeItalic ? -0.25f : 0);
    // GlyphPage::fill relies on this encoding to pass characters; Font::drawGlyphs replaces it
    // with glyph IDs afterwards.
    paint->setTextEncoding(SglPaint::kUTF16_TextEncoding);
}

unsigned FontPlatformData::hash() const
{
    // The marker cannot be asked for its uniqueID(), so its pointer value serves as the hash.
    if (isHashTableDeletedValue())
        return static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_typeface));
    unsigned id = m_typeface ? m_typeface->uniqueID() : 0;
    // Italic is bit 0 and bold bit 1, repeated in all four bytes: bold alone gives 0x02020202,
    // both give 0x03030303.
    unsigned style = (static_cast<unsigned>(m_fakeItalic) | static_cast<unsigned>(m_fakeBold) << 1) * 0x01010101u;
    unsigned sizeBits;
    // Copies the float's bits unconverted, so sizes such as 12 and 12.5 stay distinct.
    std::memcpy(&sizeBits, &m_size, sizeof(sizeBits));
    return id ^ style ^ sizeBits;
}

bool FontPlatformData::operator==(const FontPlatformData& other) const
{
    return m_typeface == other.m_typeface && m_size == other.m_size && m_fakeBold == other.m_fakeBold
        && m_fakeItalic == other.m_fakeItalic;
}

} // namespace WebCore
