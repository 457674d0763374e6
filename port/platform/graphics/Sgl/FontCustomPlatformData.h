#pragma once

#include "engine/platform/graphics/FontPlatformData.h"

class SglTypeface;

namespace WebCore {

class SharedBuffer;

// A downloaded (web) font: a typeface read by the 2D library from the font's bytes.
class FontCustomPlatformData {
public:
    explicit FontCustomPlatformData(SglTypeface*);
    FontCustomPlatformData(const FontCustomPlatformData&) = delete;
    FontCustomPlatformData& operator=(const FontCustomPlatformData&) = delete;
    ~FontCustomPlatformData();

    SglTypeface* typeface() const { return m_typeface; }
    // The typeface at the size, faking bold or italic only where the typeface lacks that style.
    FontPlatformData fontPlatformData(int size, bool bold, bool italic) const;

private:
    SglTypeface* m_typeface;
};

// The custom font of the bytes, or null when the 2D library cannot read them.
FontCustomPlatformData* createFontCustomPlatformData(SharedBuffer*);

} // namespace WebCore
