#pragma once

#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class Font;
class FontDescription;
class FontPlatformData;
class SimpleFontData;

// Font data shared by description. createFontPlatformData and the language and release
// functions are the port's.
class FontCache {
public:
    // The font data for the description, made once; the last-resort font when no typeface fits.
    static SimpleFontData* fontData(const FontDescription&);
    // The font data for the description, or null when the port finds no typeface.
    static SimpleFontData* getCachedFontData(const FontDescription&);
    // New lookups make new font data: the faces of the old ones are gone once the system
    // fonts are given back.
    static void purgeFontData();
    static SimpleFontData* getLastResortFallbackFont(const FontDescription&);
    static const SimpleFontData* getFontDataForCharacters(const Font&, const UChar*, int length);

    static FontPlatformData* createFontPlatformData(const FontDescription&, const String& family);
    static void platformInit();
    static void getTraitsInFamily(const String& family, WTF::Vector<unsigned>& traits);

    // Selects the language variant (0, 1 or 2) of the default face; when not explicit, the
    // platform's language.
    static void setFontLanguage(int index, bool explicitly);
    static int fontLanguage();
    // Empties the 2D library's glyph cache and, when that freed anything, unloads the system
    // fonts; answers whether it did. Font data in use keep their typefaces.
    static bool releaseSystemFonts();
};

} // namespace WebCore
