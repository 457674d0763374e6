// FreeType behind the typefaces: faces opened over font streams, glyphs rendered into cached
// coverage masks.
#include "sgl/SglFontScaler.h"

#include "sgl/SglFontHost.h"
#include "sgl/SglFontStream.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>

namespace {

// FreeType keeps a pointer to the stream member while the face is open, so a record must not move;
// it lives on the heap and is passed by pointer. source is a counted reference that closeFace
// drops. size is the last size set on the face, 0 before the first.
struct FaceRec {
    FT_StreamRec stream;
    SglFontStream* source { nullptr };
    FT_Face face { nullptr };
    FT_F26Dot6 size { 0 };
};

// Size and skew are kept as float bit patterns, so only exactly equal values share a cached glyph
// and the hash agrees with the comparison.
struct GlyphKey {
    uint32_t typeface;
    uint32_t size;
    uint32_t skew;
    uint16_t glyph;
    bool fakeBold;
    bool operator==(const GlyphKey& o) const
    {
        return typeface == o.typeface && size == o.size && skew == o.skew && glyph == o.glyph && fakeBold == o.fakeBold;
    }
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        size_t h = k.typeface;
        h = h * 31 + k.size;
        h = h * 31 + k.skew;
        h = h * 31 + k.glyph;
        return h * 2 + k.fakeBold;
    }
};

// The key is stored beside the glyph so that evict can find the index entry from the list position
// alone.
struct CacheEntry {
    GlyphKey key;
    SglGlyph glyph;
};

typedef std::list<CacheEntry> GlyphList;

// glyphs and glyphIndex must change together: each index value is an iterator into the list. used
// is the sum of glyphBytes over the list. A null in faces marks a typeface that could not be
// opened.
struct ScalerState {
    FT_Memory memory { nullptr };
    FT_Library library { nullptr };
    std::unordered_map<uint32_t, FaceRec*> faces;
    GlyphList glyphs; // most recently used first
    std::unordered_map<GlyphKey, GlyphList::iterator, GlyphKeyHash> glyphIndex;
    size_t used { 0 };
};

ScalerState& state()
{
    // Never deleted, so it can still be reached while static objects are being destroyed; shutdown
    // empties it instead.
    static ScalerState* s_state = new ScalerState;
    return *s_state;
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The entry itself is counted too, so glyphs without pixels also use up budget. An image must not
// change size once cached, or evict would subtract a different amount than was added.
size_t glyphBytes(const SglGlyph& glyph)
{
    return sizeof(CacheEntry) + glyph.fImage.size();
}

FT_Library library()
{
    ScalerState& s = state();
    if (s.library)
        return s.library;
    s.memory = SglFontHost::NewFTMemory();
    if (!s.memory)
        return nullptr;
    // FT_New_Library is used to pass in the host's memory record. Unlike FT_Init_FreeType it
    // registers no modules, hence the separate call below. A failure resets both pointers, so the
    // next call tries again.
    if (FT_New_Library(s.memory, &s.library)) {
        SglFontHost::DoneFTMemory(s.memory);
        s.memory = nullptr;
        s.library = nullptr;
        return nullptr;
    }
    FT_Add_Default_Modules(s.library);
    return s.library;
}

// FreeType's read callback has two meanings. With a count of 0 it is a plain seek, where nonzero
// means failure; otherwise it returns the number of bytes read, where 0 means failure.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    SglFontStream* source = static_cast<SglFontStream*>(stream->descriptor.pointer);
    if (!source->seek(offset))
        return count ? 0 : 1;
    if (!count)
        return 0;
    return source->read(buffer, count);
}

// Nothing to close: the reference to the font stream belongs to the FaceRec, and closeFace drops
// it.
void closeStream(FT_Stream) { }

void closeFace(FaceRec* rec)
{
    // The face goes first because FreeType may still use the stream while closing it; the stream
    // record is part of rec and goes last.
    if (rec->face)
        FT_Done_Face(rec->face);
    SglSafeUnref(rec->source);
    delete rec;
}

// Opens a FreeType face over the stream (which gets referenced); null when it holds no font.
FaceRec* openFace(SglFontStream* source)
{
    FT_Library lib = library();
    if (!lib || !source)
        return nullptr;
    size_t length = source->getLength();
    if (!length || !source->rewind())
        return nullptr;
    FaceRec* rec = new FaceRec;
    // Zeroing leaves the stream's base pointer null, which makes FreeType go through the read
    // callback rather than memory.
    std::memset(&rec->stream, 0, sizeof(rec->stream));
    source->ref();
    rec->source = source;
    rec->stream.size = static_cast<unsigned long>(length);
    rec->stream.descriptor.pointer = source;
    rec->stream.read = readStream;
    rec->stream.close = closeStream;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof(args));
    args.flags = FT_OPEN_STREAM;
    args.stream = &rec->stream;
    if (FT_Open_Face(lib, &args, 0, &rec->face)) {
        // Cleared so that closeFace skips FT_Done_Face and only drops the reference and the
        // record.
        rec->face = nullptr;
        closeFace(rec);
        return nullptr;
    }
    // The result is ignored: a face without a Unicode charmap stays open, since its glyphs can
    // still be rendered by index.
    FT_Select_Charmap(rec->face, FT_ENCODING_UNICODE);
    return rec;
}

FaceRec* faceFor(const SglTypeface* typeface)
{
    if (!typeface)
        return nullptr;
    ScalerState& s = state();
    auto it = s.faces.find(typeface->uniqueID());
    if (it != s.faces.end())
        return it->second;
    SglFontStream* source = typeface->openStream();
    FaceRec* rec = openFace(source);
    // openFace took its own reference, so the one from openStream is released whether or not the
    // face opened.
    SglSafeUnref(source);
    // A face that cannot be read is remembered as such, so it is not read again for every glyph.
    s.faces[typeface->uniqueID()] = rec;
    return rec;
}

bool setSize(FaceRec* rec, SglScalar textSize)
{
    // FreeType sizes are in 1/64 units: 12.5 becomes 800. A size that rounds to 0 or below is
    // refused.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(textSize * 64));
    if (size <= 0)
        return false;
    if (rec->size == size)
        return true;
    // At 72 dpi one point is one pixel, so text sizes are pixel sizes. rec->size is updated only
    // on success, so a failed size is not mistaken for the current one.
    if (FT_Set_Char_Size(rec->face, 0, size, 72, 72))
        return false;
    rec->size = size;
    return true;
}

// One twenty-fourth of the text size in 1/64 pixels: size 24 gives 64, one pixel. render and
// advance both use it, so drawn and measured widths grow alike.
FT_Pos emboldenStrength(SglScalar textSize)
{
    return static_cast<FT_Pos>(textSize * 64 / 24);
}

// Returns true with an empty image when there is an advance but no grey bitmap to copy; glyph()
// caches that result. A false return is not cached, so the glyph is tried again on the next
// request.
bool render(FaceRec* rec, const SglScalerRec& scaler, uint16_t glyphID, SglGlyph* glyph)
{
    if (!setSize(rec, scaler.fTextSize))
        return false;
    // Embedded bitmaps are refused because the emboldening and skew below work on outlines.
    if (FT_Load_Glyph(rec->face, glyphID, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT))
        return false;
    FT_GlyphSlot slot = rec->face->glyph;
    // The linear advance is 16.16 fixed point and unhinted: 0x98000 is 9.5 pixels.
    glyph->fAdvance = slot->linearHoriAdvance / 65536.0f;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    if (scaler.fFakeBold) {
        FT_Pos strength = emboldenStrength(scaler.fTextSize);
        FT_Outline_Embolden(&slot->outline, strength);
        glyph->fAdvance += strength / 64.0f;
    }
    // A fSkewX of -0.25 gives a shear of 0.25, so a point 20 units above the baseline moves 5 to
    // the right.
    if (scaler.fSkewX) {
        // The skew leans the tops of glyphs sideways; FreeType's y axis points up.
        FT_Matrix shear = { 0x10000, static_cast<FT_Fixed>(-scaler.fSkewX * 0x10000), 0, 0x10000 };
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return true;
    glyph->fLeft = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline while device y grows downwards: 12 becomes -12,
    // and the mask starts 12 rows above the origin.
    glyph->fTop = -slot->bitmap_top;
    glyph->fWidth = static_cast<int>(bitmap.width);
    glyph->fHeight = static_cast<int>(bitmap.rows);
    glyph->fImage.resize(static_cast<size_t>(glyph->fWidth) * static_cast<size_t>(glyph->fHeight));
    // Rows are packed to exactly fWidth bytes, without the padding pitch may include; drawGlyphRun
    // steps through the image by fWidth.
    for (int y = 0; y < glyph->fHeight; ++y) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        if (bitmap.pitch < 0)
            row = bitmap.buffer + static_cast<ptrdiff_t>(glyph->fHeight - 1 - y) * -bitmap.pitch;
        std::memcpy(glyph->fImage.data() + static_cast<size_t>(y) * glyph->fWidth, row, glyph->fWidth);
    }
    return true;
}

void evict(GlyphList::iterator it)
{
    ScalerState& s = state();
    // The size and key are read from the entry, so the list node has to be erased last. The
    // iterator is invalid afterwards.
    s.used -= glyphBytes(it->glyph);
    s.glyphIndex.erase(it->key);
    s.glyphs.erase(it);
}

void purgeOverBudget()
{
    ScalerState& s = state();
    // The host is asked once and the result becomes a target: 1000 bytes used and 200 over means
    // evicting from the least recently used end until at most 800 remain.
    size_t over = SglFontHost::ShouldPurgeFontCache(s.used);
    size_t target = over < s.used ? s.used - over : 0;
    // The newest glyph stays: the caller is about to draw it.
    while (s.used > target && s.glyphs.size() > 1)
        evict(std::prev(s.glyphs.end()));
}

} // namespace

namespace SglFontScaler {

// Opens a temporary face that never enters the face cache. Either output may be null, and both are
// left untouched on failure.
bool readStyle(SglFontStream* source, SglTypeface::Style* style, std::string* familyName)
{
    FaceRec* rec = openFace(source);
    if (!rec)
        return false;
    int bits = SglTypeface::kNormal;
    if (rec->face->style_flags & FT_STYLE_FLAG_BOLD)
        bits |= SglTypeface::kBold;
    if (rec->face->style_flags & FT_STYLE_FLAG_ITALIC)
        bits |= SglTypeface::kItalic;
    if (style)
        *style = static_cast<SglTypeface::Style>(bits);
    if (familyName)
        *familyName = rec->face->family_name ? rec->face->family_name : "";
    closeFace(rec);
    return true;
}

// glyphs needs room for count entries, though fewer are written when surrogate pairs occur. The
// pair D83D DE00 becomes 0x1F600 and yields one glyph. An unpaired surrogate is looked up as it
// stands, and without a face every glyph is 0.
int charsToGlyphs(const SglTypeface* typeface, const uint16_t* utf16, int count, uint16_t glyphs[])
{
    FaceRec* rec = faceFor(typeface);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        glyphs[n++] = rec ? static_cast<uint16_t>(FT_Get_Char_Index(rec->face, c)) : 0;
    }
    return n;
}

SglScalar advance(const SglScalerRec& scaler, uint16_t glyph)
{
    FaceRec* rec = faceFor(scaler.fTypeface);
    if (!rec || !setSize(rec, scaler.fTextSize))
        return 0;
    // Asks FreeType for the advance alone, so measuring text neither renders glyphs nor touches
    // the glyph cache. Any failure counts as width 0.
    FT_Fixed value = 0;
    if (FT_Get_Advance(rec->face, glyph, FT_LOAD_NO_HINTING, &value))
        return 0;
    SglScalar width = value / 65536.0f;
    if (scaler.fFakeBold)
        width += emboldenStrength(scaler.fTextSize) / 64.0f;
    return width;
}

bool metrics(const SglScalerRec& scaler, SglFontMetrics* metrics)
{
    std::memset(metrics, 0, sizeof(*metrics));
    FaceRec* rec = faceFor(scaler.fTypeface);
    if (!rec || !rec->face->units_per_EM)
        return false;
    FT_Face face = rec->face;
    // Font units point up and the metrics point down, hence the minus signs. At size 16 with 1024
    // units per em the scale is 1/64: ascender 960 gives -15, descender -256 gives 4, and height
    // 1280 leaves a leading of 1.
    SglScalar scale = scaler.fTextSize / face->units_per_EM;
    metrics->fAscent = -face->ascender * scale;
    metrics->fDescent = -face->descender * scale;
    metrics->fTop = -face->bbox.yMax * scale;
    metrics->fBottom = -face->bbox.yMin * scale;
    metrics->fLeading = (face->height - (face->ascender - face->descender)) * scale;
    if (metrics->fLeading < 0)
        metrics->fLeading = 0;
    if (TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF, and sxHeight exists only from
        // version 2 on. Otherwise fXHeight stays 0.
        if (os2->version != 0xFFFF && os2->version >= 2)
            metrics->fXHeight = os2->sxHeight * scale;
    }
    return true;
}

// The returned pointer belongs to the cache and may be gone after the next call, which can evict
// it; callers look the glyph up again rather than keep it.
const SglGlyph* glyph(const SglScalerRec& scaler, uint16_t glyphID)
{
    ScalerState& s = state();
    if (!scaler.fTypeface)
        return nullptr;
    GlyphKey key = { scaler.fTypeface->uniqueID(), bitsOf(scaler.fTextSize), bitsOf(scaler.fSkewX), glyphID, scaler.fFakeBold };
    auto found = s.glyphIndex.find(key);
    if (found != s.glyphIndex.end()) {
        // Splicing moves the node to the front without copying it, so the iterator in the index
        // stays valid.
        s.glyphs.splice(s.glyphs.begin(), s.glyphs, found->second);
        return &found->second->glyph;
    }
    FaceRec* rec = faceFor(scaler.fTypeface);
    if (!rec)
        return nullptr;
    CacheEntry entry;
    entry.key = key;
    if (!render(rec, scaler, glyphID, &entry.glyph))
        return nullptr;
    s.glyphs.push_front(std::move(entry));
    s.glyphIndex[key] = s.glyphs.begin();
    // The new glyph has to be counted before the purge, or the host would judge the cache without
    // it.
    s.used += glyphBytes(s.glyphs.front().glyph);
    purgeOverBudget();
    return &s.glyphs.front().glyph;
}

size_t cacheUsed()
{
    return state().used;
}

// Drops every cached glyph, making pointers from glyph() invalid, but leaves the faces open for
// rendering again. Returns the bytes that were counted.
size_t releaseCache()
{
    ScalerState& s = state();
    size_t freed = s.used;
    s.glyphs.clear();
    s.glyphIndex.clear();
    s.used = 0;
    return freed;
}

void forgetTypeface(uint32_t uniqueID)
{
    ScalerState& s = state();
    for (auto it = s.glyphs.begin(); it != s.glyphs.end();) {
        // The next position is taken first because evict invalidates the current one.
        auto next = std::next(it);
        if (it->key.typeface == uniqueID)
            evict(it);
        it = next;
    }
    auto face = s.faces.find(uniqueID);
    if (face == s.faces.end())
        return;
    if (face->second)
        closeFace(face->second);
    // This also forgets a failed opening, so the same id would be tried afresh.
    s.faces.erase(face);
}

void shutdown()
{
    ScalerState& s = state();
    // The order matters: faces are closed while their library exists, since FT_Done_Library would
    // destroy those still open, and the memory record goes last because the library frees through
    // it. The null pointers let library() start again later.
    releaseCache();
    for (auto& face : s.faces) {
        if (face.second)
            closeFace(face.second);
    }
    s.faces.clear();
    if (s.library)
        FT_Done_Library(s.library);
    s.library = nullptr;
    if (s.memory)
        SglFontHost::DoneFTMemory(s.memory);
    s.memory = nullptr;
}

} // namespace SglFontScaler
