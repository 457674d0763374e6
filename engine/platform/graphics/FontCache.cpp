/*
 * Finds font data in two steps. A description becomes a string key, and only a key not seen before
 * makes the port create platform data, which is then compared with the font data already made, so
 * descriptions that lead to equal platform data share one object. Failed lookups are remembered as
 * null. Callers get raw pointers, so purging sets the old objects aside instead of deleting them.
 */
#include "engine/platform/graphics/FontCache.h"

#include "engine/platform/graphics/Font.h"
#include "engine/platform/graphics/FontPlatformData.h"
#include "engine/platform/graphics/SimpleFontData.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace WebCore {

namespace {

    struct FontDataCache {
        // Description (family, size, bold, italic) to font data; null where no typeface fits.
        std::unordered_map<std::string, SimpleFontData*> byDescription;
        // One font data per distinct platform data, whatever description led to it.
        std::vector<std::unique_ptr<SimpleFontData>> fontData;
    };

    // Lives as long as the module: fonts handed out stay valid.
    FontDataCache& cache()
    {
        static FontDataCache* s_cache = new FontDataCache;
        return *s_cache;
    }

    // The size enters as its float bits, so nearly equal sizes stay apart. Weight counts only as
    // bold or not: "Serif" at 16 gives "serif|1098907648|nn" for weight 400 and for 600.
    std::string descriptionKey(const FontDescription& description)
    {
        float size = description.computedSize();
        unsigned bits;
        std::memcpy(&bits, &size, sizeof(bits));
        std::string key = description.family().stripWhiteSpace().lower().utf8String();
        key += '|';
        key += std::to_string(bits);
        key += description.bold() ? "|b" : "|n";
        key += description.italic() ? "i" : "n";
        return key;
    }

    SimpleFontData* fontDataFor(const FontPlatformData& platformData)
    {
        for (auto& data : cache().fontData) {
            if (data->platformData() == platformData)
                return data.get();
        }
        cache().fontData.push_back(std::make_unique<SimpleFontData>(platformData));
        return cache().fontData.back().get();
    }

} // namespace

SimpleFontData* FontCache::getCachedFontData(const FontDescription& description)
{
    std::string key = descriptionKey(description);
    auto found = cache().byDescription.find(key);
    if (found != cache().byDescription.end())
        return found->second;
    std::unique_ptr<FontPlatformData> platformData(createFontPlatformData(description, description.family()));
    SimpleFontData* data = platformData ? fontDataFor(*platformData) : nullptr;
    // A null is stored too, so the port is asked only once for a family it lacks, until the next
    // purge.
    cache().byDescription[key] = data;
    return data;
}

void FontCache::purgeFontData()
{
    // Fonts made before may still point at the old data: it stays allocated, unused.
    static std::vector<std::unique_ptr<SimpleFontData>>* s_retired = new std::vector<std::unique_ptr<SimpleFontData>>;
    for (auto& data : cache().fontData)
        s_retired->push_back(std::move(data));
    // Both containers must be emptied together: the moved-from entries are null and fontDataFor
    // would dereference them, while byDescription would keep handing out retired objects.
    cache().fontData.clear();
    cache().byDescription.clear();
}

// Keeps the size, weight and italic and swaps only the family. It calls getCachedFontData, not
// fontData, so a missing fallback face ends in null instead of endless recursion.
SimpleFontData* FontCache::getLastResortFallbackFont(const FontDescription& description)
{
    static const String* s_lastResort = new String("Times New Roman");
    FontDescription fallback(description);
    fallback.setFamily(*s_lastResort);
    return getCachedFontData(fallback);
}

SimpleFontData* FontCache::fontData(const FontDescription& description)
{
    if (SimpleFontData* data = getCachedFontData(description))
        return data;
    return getLastResortFallbackFont(description);
}

const SimpleFontData* FontCache::getFontDataForCharacters(const Font& font, const UChar*, int)
{
    return font.primaryFont();
}

} // namespace WebCore
