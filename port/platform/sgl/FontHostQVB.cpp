// Font families built from the platform's system font list, the library's typeface questions,
// the glyph-cache budget and the text gamma choice.
#include "port/platform/sgl/FontHostQVB.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalUtil.h"
#include "sgl/SglFontHost.h"
#include "sgl/SglFontScaler.h"
#include "sgl/SglFontStream.h"
#include "sgl/SglPaint.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

class FamilyTypeface;

// The faces are indexed by style value and are plain pointers without a reference. A face clears
// its own slot when it dies, and the last one to go deletes the family.
struct FamilyRec {
    FamilyRec* next { nullptr };
    FamilyTypeface* faces[4] { nullptr, nullptr, nullptr, nullptr };
};

// The name is stored in lower case. Several entries may point to one family, and none of them owns
// it.
struct NameEntry {
    std::string name;
    FamilyRec* family;
};

struct FontHostState {
    FamilyRec* families { nullptr }; // newest first
    std::vector<NameEntry> names; // sorted by name
    FamilyRec* defaultFamily { nullptr };
    SglTypeface* defaultNormal { nullptr };
    bool loaded { false };
    // How many slots of the platform's fallback ID array are filled; the next ID goes at this
    // index.
    int fallbackCount { 0 };
};

FontHostState& host()
{
    // The state is allocated once and never deleted, so a typeface destroyed during program exit
    // can still reach its family list.
    static FontHostState* s_host = new FontHostState;
    return *s_host;
}

FamilyRec* addFamily()
{
    FamilyRec* family = new FamilyRec;
    family->next = host().families;
    host().families = family;
    return family;
}

bool familyIsEmpty(const FamilyRec* family)
{
    return std::all_of(family->faces, family->faces + 4, [](FamilyTypeface* face) { return !face; });
}

// Takes an empty family out of the list and the name table.
void removeFamily(FamilyRec* family)
{
    FontHostState& s = host();
    // Walking the links rather than the records lets the first family be unhooked in the same way
    // as a later one.
    for (FamilyRec** link = &s.families; *link; link = &(*link)->next) {
        if (*link == family) {
            *link = family->next;
            break;
        }
    }
    // The names have to go before the record is deleted, or a later lookup would return a dangling
    // pointer.
    s.names.erase(std::remove_if(s.names.begin(), s.names.end(), [family](const NameEntry& e) { return e.family == family; }),
        s.names.end());
    if (s.defaultFamily == family)
        s.defaultFamily = nullptr;
    delete family;
}

// A typeface that enters itself in a family slot when built and leaves it when destroyed. The
// family pointer is null once the face is detached, and the face then works without a family.
class FamilyTypeface : public SglTypeface {
public:
    FamilyTypeface(Style style, bool isLocal, FamilyRec* family)
        : SglTypeface(style)
        , m_isLocal(isLocal)
    {
        // Without a family the face starts one of its own. The slot is overwritten unchecked, so a
        // caller that passes a family must first see that the style is free.
        m_family = family ? family : addFamily();
        m_family->faces[style] = this;
    }
    ~FamilyTypeface() override
    {
        // A detached face must not touch its former family, which may already be deleted.
        if (!m_family)
            return;
        m_family->faces[style()] = nullptr;
        if (familyIsEmpty(m_family))
            removeFamily(m_family);
    }

    FamilyRec* family() const { return m_family; }
    bool isLocal() const { return m_isLocal; }
    void detach() { m_family = nullptr; }

private:
    FamilyRec* m_family;
    bool m_isLocal;
};

class FileTypeface : public FamilyTypeface {
public:
    FileTypeface(Style style, FamilyRec* family, const char* directory, const char* fileName)
        : FamilyTypeface(style, true, family)
        , m_path(std::string(directory) + fileName)
        , m_fileName(fileName)
    {
    }

    // Each call opens the file anew and hands the caller the reference. An invalid or empty file
    // gives null, after the stream is released.
    SglFontStream* openStream() const override
    {
        SglFontFileStream* stream = new SglFontFileStream(m_path.c_str());
        if (stream->isValid() && stream->getLength())
            return stream;
        stream->unref();
        return nullptr;
    }
    // The name is kept without its directory because Serialize writes it and Deserialize compares
    // it with the system table's file names.
    const char* fileName() const override { return m_fileName.c_str(); }

private:
    std::string m_path;
    std::string m_fileName;
};

// A face over a stream supplied by the caller. It gets a family of its own that has no entry in
// the name table, so name lookup does not find it, while lookup by unique ID does.
class StreamTypeface : public FamilyTypeface {
public:
    StreamTypeface(Style style, SglFontStream* stream)
        : FamilyTypeface(style, false, nullptr)
        , m_stream(stream)
    {
        m_stream->ref();
    }
    ~StreamTypeface() override { m_stream->unref(); }

    // Callers receive the same stream, rewound to its start and with an added reference that they
    // must release. They therefore share one read position.
    SglFontStream* openStream() const override
    {
        if (!m_stream->getLength() || !m_stream->rewind())
            return nullptr;
        m_stream->ref();
        return m_stream;
    }

private:
    SglFontStream* m_stream;
};

std::string lowerCase(const char* name)
{
    std::string lower(name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which plain char can hold for non-ASCII bytes.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Gives the first entry not less than the name, which may be the end or a different name. Callers
// must compare before using it; addName also uses it as the insertion point that keeps the table
// sorted.
std::vector<NameEntry>::iterator findName(const std::string& name)
{
    std::vector<NameEntry>& names = host().names;
    return std::lower_bound(names.begin(), names.end(), name, [](const NameEntry& e, const std::string& n) { return e.name < n; });
}

// Adds a name for the family; a name already present keeps its family.
void addName(const char* alias, FamilyRec* family)
{
    std::string name = lowerCase(alias);
    auto it = findName(name);
    if (it != host().names.end() && it->name == name)
        return;
    host().names.insert(it, NameEntry { name, family });
}

FamilyRec* familyForName(const char* alias)
{
    std::string name = lowerCase(alias);
    auto it = findName(name);
    if (it == host().names.end() || it->name != name)
        return nullptr;
    return it->family;
}

// The exact style, else italic flipped, else normal, else the first face present.
FamilyTypeface* matchStyle(const FamilyRec* family, int style)
{
    // A null family gives null, so a failed name lookup can be passed straight in. The style
    // indexes the faces and must lie within 0 to 3. A request for bold italic tries bold italic,
    // then bold, then normal.
    if (!family)
        return nullptr;
    if (FamilyTypeface* face = family->faces[style])
        return face;
    if (FamilyTypeface* face = family->faces[style ^ SglTypeface::kItalic])
        return face;
    if (FamilyTypeface* face = family->faces[SglTypeface::kNormal])
        return face;
    for (FamilyTypeface* face : family->faces) {
        if (face)
            return face;
    }
    return nullptr;
}

void addFallbackID(uint32_t uniqueID)
{
    // IDs beyond the array's capacity are dropped, which keeps the extra last slot zero as the end
    // mark.
    FontHostState& s = host();
    if (s.fallbackCount >= QVBAL_FALLBACK_FONT_ID_COUNT)
        return;
    QVBalGetFallbackFontIDs()[s.fallbackCount++] = uniqueID;
}

// Makes the families of the system font table. An entry with aliases starts a family; the
// entries after it add faces to it. Files that cannot be read are skipped; a family whose first
// file is unreadable starts with its first readable face, so its faces never join the family
// before it.
void loadSystemFonts()
{
    FontHostState& s = host();
    // The fonts load once; later calls return here until Sgl_UnLoad_System_Fonts clears the flag.
    if (s.loaded)
        return;
    s.loaded = true;
    s.fallbackCount = 0;
    unsigned int* fallbackIDs = QVBalGetFallbackFontIDs();
    // The extra slot is cleared too, since NextLogicalFont walks the array until it meets a zero.
    std::fill(fallbackIDs, fallbackIDs + QVBAL_FALLBACK_FONT_ID_COUNT + 1, 0u);
    int count = 0;
    const SystemFontEntry* table = QVBalGetSystemFontTable(&count);
    const char* directory = QVBalGetSystemFontDir();
    const char* const* aliases = nullptr;
    FamilyRec* family = nullptr;
    for (int i = 0; i < count; ++i) {
        const SystemFontEntry& entry = table[i];
        if (entry.aliases) {
            aliases = entry.aliases;
            // Clearing the family here makes the next readable file start a new one, even when
            // this entry's own file fails.
            family = nullptr;
        }
        std::string path = std::string(directory) + entry.fileName;
        SglFontFileStream* stream = new SglFontFileStream(path.c_str());
        SglTypeface::Style style = SglTypeface::kNormal;
        bool readable = stream->isValid() && SglFontScaler::readStyle(stream, &style, nullptr);
        stream->unref();
        if (!readable) {
            QVBalDebug(QVBAL_TRACE_DEBUG, "Font host: skipped unreadable font %s", path.c_str());
            continue;
        }
        // The first file of a style wins. A second face would overwrite the slot and leave the
        // first one out of reach of lookup and unloading.
        if (family && family->faces[style])
            continue;
        // This has to be noted before family is assigned below, since names and fallback IDs are
        // recorded only for the face that starts a family.
        bool startsFamily = !family;
        // The reference the face is created with stays with the font host until the fonts are
        // unloaded.
        FileTypeface* face = new FileTypeface(style, family, directory, entry.fileName);
        family = face->family();
        if (!startsFamily || !aliases)
            continue;
        // The comparison is between array addresses, not texts: the table entry must point to the
        // very array the platform returns.
        if (aliases == QVBalGetFallbackFontNames())
            addFallbackID(face->uniqueID());
        if (QVBalIsDefaultFontNames(aliases))
            s.defaultFamily = family;
        for (const char* const* alias = aliases; *alias; ++alias)
            addName(*alias, family);
    }
    if (!s.defaultFamily) {
        // Without the default family's files, the system family loaded first stands in for it.
        for (FamilyRec* f = s.families; f; f = f->next) {
            // The loop runs on after a match because the list is newest first, so the last match
            // is the oldest family. The isLocal test passes over stream faces, which may have been
            // created before the system fonts were loaded.
            FamilyTypeface* face = matchStyle(f, SglTypeface::kNormal);
            if (face && face->isLocal())
                s.defaultFamily = f;
        }
    }
    s.defaultNormal = matchStyle(s.defaultFamily, SglTypeface::kNormal);
}

FamilyTypeface* faceWithID(uint32_t uniqueID)
{
    for (FamilyRec* family = host().families; family; family = family->next) {
        for (FamilyTypeface* face : family->faces) {
            if (face && face->uniqueID() == uniqueID)
                return face;
        }
    }
    return nullptr;
}

} // namespace

// A given face takes precedence over a name, and the default family serves when neither yields a
// match. The result carries a new reference for the caller; it is null only when the default
// family has no face to offer either.
SglTypeface* SglFontHost::FindTypeface(const SglTypeface* familyFace, const char familyName[], SglTypeface::Style style)
{
    QVBalDebug(QVBAL_TRACE_PERF, "The memory Before Font Init THS %d  CAMS %d ", static_cast<int>(QVBalMemGetTotalSize()),
        static_cast<int>(QVBalMemGetUsedSize()));
    loadSystemFonts();
    QVBalDebug(QVBAL_TRACE_PERF, "The memory After Font Init THS %d  CAMS  %d", static_cast<int>(QVBalMemGetTotalSize()),
        static_cast<int>(QVBalMemGetUsedSize()));
    // The mask keeps only the style bits, so the value can index a family's four faces.
    int wanted = style & SglTypeface::kBoldItalic;
    FamilyTypeface* face = nullptr;
    // The cast relies on the typeface being a FamilyTypeface. A detached face has a null family
    // and so falls through to the default.
    if (familyFace)
        face = matchStyle(static_cast<const FamilyTypeface*>(familyFace)->family(), wanted);
    else if (familyName)
        face = matchStyle(familyForName(familyName), wanted);
    if (!face)
        face = matchStyle(host().defaultFamily, wanted);
    if (face)
        face->ref();
    return face;
}

SglTypeface* SglFontHost::CreateTypefaceFromStream(SglFontStream* stream)
{
    if (!stream || !stream->getLength())
        return nullptr;
    SglTypeface::Style style = SglTypeface::kNormal;
    if (!SglFontScaler::readStyle(stream, &style, nullptr))
        return nullptr;
    // The typeface takes its own reference on the stream, so the caller still has to release the
    // one it holds.
    return new StreamTypeface(style, stream);
}

SglTypeface* SglFontHost::CreateTypefaceFromFile(const char path[])
{
    SglFontFileStream* stream = new SglFontFileStream(path);
    SglTypeface* face = stream->isValid() ? CreateTypefaceFromStream(stream) : nullptr;
    // This drops only the local reference; a typeface that was created keeps the stream alive.
    stream->unref();
    return face;
}

bool SglFontHost::ValidFontID(uint32_t uniqueID)
{
    return faceWithID(uniqueID);
}

SglFontStream* SglFontHost::OpenStream(uint32_t uniqueID)
{
    FamilyTypeface* face = faceWithID(uniqueID);
    return face ? face->openStream() : nullptr;
}

// Writes one style byte, four length bytes with the lowest first, then the file name without a
// terminator. A name of 300 bytes has the length bytes 2C 01 00 00. A face without a file name
// gets length zero, which Deserialize answers with null.
void SglFontHost::Serialize(const SglTypeface* face, std::vector<uint8_t>* out)
{
    const char* name = face ? face->fileName() : nullptr;
    uint32_t length = name ? static_cast<uint32_t>(std::strlen(name)) : 0;
    out->push_back(static_cast<uint8_t>(face ? face->style() : SglTypeface::kNormal));
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(length >> shift));
    out->insert(out->end(), name, name + length);
}

SglTypeface* SglFontHost::Deserialize(SglFontStream* stream)
{
    loadSystemFonts();
    uint8_t header[5];
    if (!stream || stream->read(header, sizeof(header)) != sizeof(header))
        return nullptr;
    // The top byte is widened to unsigned before the shift, as shifting it as an int could run
    // into the sign bit.
    uint32_t length = header[1] | header[2] << 8 | header[3] << 16 | static_cast<uint32_t>(header[4]) << 24;
    // The limit is checked before the buffer is allocated, so a damaged length cannot ask for a
    // huge block.
    if (!length || length > 1024)
        return nullptr;
    std::string name(length, '\0');
    if (stream->read(&name[0], length) != length)
        return nullptr;
    int count = 0;
    const SystemFontEntry* table = QVBalGetSystemFontTable(&count);
    for (int i = 0; i < count; ++i) {
        if (name != table[i].fileName)
            continue;
        // The family is named by the nearest entry with aliases at or before this one.
        for (int j = i; j >= 0; --j) {
            // If entry 4 matches and only entries 0 and 3 have aliases, the walk stops at 3 and
            // asks for the family by its first alias. The stored style is cut to two bits to stay
            // within the four faces.
            if (table[j].aliases && table[j].aliases[0])
                return FindTypeface(nullptr, table[j].aliases[0], static_cast<SglTypeface::Style>(header[0] & 3));
        }
        return nullptr;
    }
    return nullptr;
}

// With the IDs 7, 9, 0 in the array, 7 leads to 9, 9 leads to 0, which ends the chain, and an ID
// not in the list leads to 7. An empty list always gives 0.
uint32_t SglFontHost::NextLogicalFont(uint32_t uniqueID)
{
    loadSystemFonts();
    const unsigned int* ids = QVBalGetFallbackFontIDs();
    for (int i = 0; ids[i]; ++i) {
        if (ids[i] == uniqueID)
            return ids[i + 1];
    }
    return ids[0];
}

size_t SglFontHost::ShouldPurgeFontCache(size_t sizeOfCache)
{
    // The budget is 786432 bytes: a cache of 1000000 bytes is asked to give up 213568, one at or
    // below the budget nothing.
    const size_t budget = 0xC0000;
    return sizeOfCache > budget ? sizeOfCache - budget : 0;
}

int SglFontHost::ComputeGammaFlag(const SglPaint& paint)
{
    // With a shader the paint's plain colour does not decide what is drawn, so no choice is made
    // from it.
    if (paint.getShader())
        return 0;
    SglColor color = paint.getColor();
    // The weights 2, 5 and 1 add up to 8, which the shift divides out. Full red gives 510 >> 3 =
    // 63 and counts as dark, full green gives 159 and falls in the middle, white gives 255 and
    // counts as light.
    unsigned luminance = (2 * SglColorGetR(color) + 5 * SglColorGetG(color) + SglColorGetB(color)) >> 3;
    if (luminance <= 64)
        return 4;
    if (luminance >= 192)
        return 8;
    return 0;
}

void Sgl_UnLoad_System_Fonts()
{
    QVBalDebug(QVBAL_TRACE_DEBUG, " Sgl_UnLoad_System_Fonts Enter");
    FontHostState& s = host();
    // Every face is detached before any is released, so that a face kept alive elsewhere never
    // reaches back into a family that is gone.
    std::vector<FamilyTypeface*> faces;
    for (FamilyRec* family = s.families; family;) {
        for (FamilyTypeface* face : family->faces) {
            if (!face)
                continue;
            face->detach();
            // Faces read from streams belong to whoever made them.
            if (face->isLocal())
                faces.push_back(face);
        }
        // The link must be read before the record holding it is deleted.
        FamilyRec* next = family->next;
        delete family;
        family = next;
    }
    s.families = nullptr;
    s.names.clear();
    s.defaultFamily = nullptr;
    s.defaultNormal = nullptr;
    s.fallbackCount = 0;
    unsigned int* fallbackIDs = QVBalGetFallbackFontIDs();
    std::fill(fallbackIDs, fallbackIDs + QVBAL_FALLBACK_FONT_ID_COUNT + 1, 0u);
    s.loaded = false;
    int number = 0;
    for (FamilyTypeface* face : faces) {
        QVBalDebug(QVBAL_TRACE_DEBUG, " Sgl_UnLoad_System_Fonts If Loop Enter and Family face number is %d ", ++number);
        // This may destroy the face. One that is referenced elsewhere lives on, and its destructor
        // later finds no family to update.
        face->unref();
    }
    QVBalDebug(QVBAL_TRACE_DEBUG, " Sgl_UnLoad_System_Fonts Exit");
}

int Sgl_Release_Font_Cache()
{
    // The font library and its open faces live in platform memory: they go in either case (the
    // next draw opens them again), so none outlives the platform it came from.
    if (!SglFontScaler::releaseCache()) {
        // On this path the families, names and fallback IDs stay loaded.
        SglFontScaler::shutdown();
        return 0;
    }
    // The faces are released while the scaler is still up; its shutdown comes last.
    Sgl_UnLoad_System_Fonts();
    SglFontScaler::shutdown();
    return 1;
}

int Sgl_Font_Family_Count()
{
    // Families made for stream faces count as well as system ones.
    int count = 0;
    for (FamilyRec* family = host().families; family; family = family->next)
        ++count;
    return count;
}

bool Sgl_Font_Family_Known(const char* name)
{
    loadSystemFonts();
    return name && familyForName(name);
}

SglTypeface* Sgl_Typeface_For_ID(uint32_t uniqueID)
{
    // The search does not load the fonts, so an ID is found only among faces that exist already.
    FamilyTypeface* face = faceWithID(uniqueID);
    if (!face || !face->isLocal())
        return nullptr;
    face->ref();
    return face;
}
