// The port's font cache: descriptions to system typefaces through the font host, the language
// variant of the default face, and the release of the system fonts.
#include "engine/platform/graphics/FontCache.h"

#include "engine/platform/graphics/FontDescription.h"
#include "engine/platform/graphics/FontPlatformData.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalModule.h"
#include "platform/QVBalUtil.h"
#include "port/platform/sgl/FontHostQVB.h"
#include "sgl/SglFontHost.h"
#include "sgl/SglTypeface.h"

#include <string>

namespace WebCore {

namespace {

    // The default face and its language variants (the faces whose ids are one and two below it),
    // each referenced; filled on first use.
    struct LanguageCache {
        int index { 0 };
        bool explicitlySet { false };
        bool filled { false };
        SglTypeface* faces[3] { nullptr, nullptr, nullptr };
    };

    LanguageCache& languageCache()
    {
        static LanguageCache s_cache;
        return s_cache;
    }

    int validLanguage(int index)
    {
        return index >= 0 && index <= 2 ? index : 0;
    }

    void clearLanguageCache()
    {
        LanguageCache& cache = languageCache();
        for (SglTypeface*& face : cache.faces) {
            SglSafeUnref(face);
            face = nullptr;
        }
        cache.filled = false;
    }

    void fillLanguageCache()
    {
        LanguageCache& cache = languageCache();
        if (cache.filled)
            return;
        cache.filled = true;
        if (!cache.explicitlySet)
            cache.index = validLanguage(QVBalGetLanguage());
        cache.faces[0] = SglTypeface::CreateFromName(nullptr, SglTypeface::kNormal);
        if (!cache.faces[0])
            return;
        uint32_t id = cache.faces[0]->uniqueID();
        for (uint32_t below = 1; below <= 2; ++below)
            cache.faces[below] = id > below ? Sgl_Typeface_For_ID(id - below) : nullptr;
    }

    // The language variant of the default face; any other face is used as found.
    SglTypeface* languageVariant(SglTypeface* found)
    {
        // Faces of system fonts unloaded since the cache was filled are no variants any more.
        if (languageCache().faces[0] && !SglFontHost::ValidFontID(languageCache().faces[0]->uniqueID()))
            clearLanguageCache();
        fillLanguageCache();
        LanguageCache& cache = languageCache();
        if (!cache.faces[0] || found->uniqueID() != cache.faces[0]->uniqueID())
            return found;
        SglTypeface* variant = cache.faces[cache.index];
        return variant ? variant : found;
    }

    std::string trimmed(const std::string& name)
    {
        const char* blank = " \t\r\n\"'";
        size_t start = name.find_first_not_of(blank);
        if (start == std::string::npos)
            return std::string();
        size_t end = name.find_last_not_of(blank);
        return name.substr(start, end - start + 1);
    }

    // The first family of a CSS family list that the font host knows; the first one named when
    // none is known (the font host then answers with its default family).
    std::string chooseFamily(const std::string& list)
    {
        std::string first;
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            std::string name = trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!name.empty()) {
                if (Sgl_Font_Family_Known(name.c_str()))
                    return name;
                if (first.empty())
                    first = name;
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return first;
    }

} // namespace

FontPlatformData* FontCache::createFontPlatformData(const FontDescription& description, const String& family)
{
    QVBalDebug(QVBAL_TRACE_DEBUG, "FontCache::createFontPlatformData name Enter");
    FontDescription named(description);
    named.setFamily(family);
    std::string name = chooseFamily(named.familyName().utf8String());
    QVBalDebug(QVBAL_TRACE_DEBUG, "FontCache::createFontPlatformData name  %s", name.c_str());
    int style = SglTypeface::kNormal;
    if (description.bold())
        style |= SglTypeface::kBold;
    if (description.italic())
        style |= SglTypeface::kItalic;
    SglTypeface* found = SglTypeface::CreateFromName(name.empty() ? nullptr : name.c_str(), static_cast<SglTypeface::Style>(style));
    if (!found)
        return nullptr;
    SglTypeface* face = languageVariant(found);
    FontPlatformData* result = new FontPlatformData(face, description.computedSize(), description.bold() && !face->isBold(),
        description.italic() && !face->isItalic());
    found->unref();
    QVBalDebug(QVBAL_TRACE_DEBUG, "FontCache::createFontPlatformData name Enter");
    return result;
}

void FontCache::platformInit()
{
}

void FontCache::getTraitsInFamily(const String&, WTF::Vector<unsigned>& traits)
{
    traits.clear();
}

void FontCache::setFontLanguage(int index, bool explicitly)
{
    LanguageCache& cache = languageCache();
    cache.explicitlySet = explicitly;
    cache.index = validLanguage(explicitly ? index : QVBalGetLanguage());
}

int FontCache::fontLanguage()
{
    return languageCache().index;
}

bool FontCache::releaseSystemFonts()
{
    if (!Sgl_Release_Font_Cache())
        return false;
    // The variants and the font data were faces of the fonts just unloaded.
    clearLanguageCache();
    purgeFontData();
    return true;
}

} // namespace WebCore

void SetFontLanguage(int32_t language)
{
    WebCore::FontCache::setFontLanguage(language, true);
}
