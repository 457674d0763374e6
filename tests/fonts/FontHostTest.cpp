// The font host over the simulated system fonts: families and styles, fallbacks, unreadable
// files, FreeType's memory on the platform heap, unloading with faces still in use.
#include "port/platform/sgl/FontHostQVB.h"
#include "sgl/SglFontHost.h"
#include "sgl/SglFontScaler.h"
#include "sgl/SglFontStream.h"
#include "sgl/SglPaint.h"
#include "sgl/SglTypeface.h"
#include "sim/Platform.h"
#include "sim/SimFileSystem.h"
#include "tests/support/GlobalModuleSession.h"

#include "platform/QVBalUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One platform for the whole program: the font caches live as long as the module.
const bool s_session = qvbtest::useGlobalModuleSession();

// A reference that is dropped at the end of the scope.
struct FaceRef {
    // Takes over the reference the caller received and adds none of its own. The face may be null,
    // since lookups that fail are wrapped too. Keep one FaceRef per reference, because each one
    // drops a reference when it ends.
    explicit FaceRef(SglTypeface* face)
        : face(face)
    {
    }
    ~FaceRef() { SglSafeUnref(face); }
    SglTypeface* operator->() const { return face; }
    SglTypeface* face;
};

uint16_t glyphOf(const SglTypeface* face, char16_t c)
{
    uint16_t unit = c, glyph = 0;
    SglFontScaler::charsToGlyphs(face, &unit, 1, &glyph);
    return glyph;
}

// Returns a string of its own, because the name belongs to the face and the reference is dropped
// on return. The string is built before the FaceRef is destroyed. No face and no file name both
// give an empty string.
std::string fileOf(const char* family, SglTypeface::Style style)
{
    FaceRef face(SglTypeface::CreateFromName(family, style));
    return face.face && face->fileName() ? face->fileName() : "";
}

struct StyleCase {
    const char* family;
    SglTypeface::Style style;
    const char* file;
};

class FamilyStyles : public ::testing::TestWithParam<StyleCase> { };

TEST_P(FamilyStyles, FindTheFaceOfTheFamilyAndStyle)
{
    const StyleCase& c = GetParam();
    EXPECT_EQ(fileOf(c.family, c.style), c.file);
}

// Names match whatever their case, as COURIER shows. The default sans family mixes files: its
// regular face is HelveM_EUCJK.ttf, while its bold and italic faces come from DejaVu Sans.
INSTANTIATE_TEST_SUITE_P(SystemFonts, FamilyStyles,
    ::testing::Values(StyleCase { "serif", SglTypeface::kNormal, "DejaVuSerif.ttf" },
        StyleCase { "sans-serif", SglTypeface::kNormal, "HelveM_EUCJK.ttf" },
        StyleCase { "monospace", SglTypeface::kNormal, "DejaVuSansMono.ttf" },
        StyleCase { "Times New Roman", SglTypeface::kBold, "DejaVuSerif-Bold.ttf" },
        StyleCase { "COURIER", SglTypeface::kBoldItalic, "DejaVuSansMono-BoldOblique.ttf" },
        StyleCase { "helvetica", SglTypeface::kItalic, "DejaVuSans-Oblique.ttf" },
        // A family without italics answers with the upright face of the same weight.
        StyleCase { "kacstone", SglTypeface::kBoldItalic, "KacstOne-Bold.ttf" },
        StyleCase { "kacstone", SglTypeface::kItalic, "KacstOne.ttf" },
        // Unknown names and no name give the default family.
        StyleCase { "no such family", SglTypeface::kBold, "DejaVuSans-Bold.ttf" },
        StyleCase { nullptr, SglTypeface::kNormal, "HelveM_EUCJK.ttf" }));

TEST(FontHost, FaceStylesComeFromTheFontFiles)
{
    FaceRef bold(SglTypeface::CreateFromName("serif", SglTypeface::kBold));
    FaceRef italic(SglTypeface::CreateFromName("serif", SglTypeface::kItalic));
    ASSERT_TRUE(bold.face && italic.face);
    EXPECT_EQ(bold->style(), SglTypeface::kBold);
    EXPECT_EQ(italic->style(), SglTypeface::kItalic);
    // Asking from the bold face for the normal style must stay within the serif family and not
    // fall back to the default one.
    FaceRef sameFamily(SglTypeface::CreateFromTypeface(bold.face, SglTypeface::kNormal));
    EXPECT_STREQ(sameFamily->fileName(), "DejaVuSerif.ttf");
    EXPECT_TRUE(SglFontHost::ValidFontID(bold->uniqueID()));
    EXPECT_FALSE(SglFontHost::ValidFontID(0));
}

TEST(FontHost, SerialisedFacesComeBackAsTheirSystemFamily)
{
    FaceRef italic(SglTypeface::CreateFromName("monospace", SglTypeface::kBoldItalic));
    std::vector<uint8_t> bytes;
    SglFontHost::Serialize(italic.face, &bytes);
    // The layout is one leading byte, a four-byte length and the file name without a terminator:
    // here 1 + 4 + 30 = 35 bytes. The hand-made record below shows the length's byte order, low
    // byte first, with 3, 0, 0, 0 for "xyz".
    ASSERT_EQ(bytes.size(), 1 + 4 + std::string("DejaVuSansMono-BoldOblique.ttf").size());
    SglFontMemoryStream stream(bytes.data(), bytes.size());
    FaceRef back(SglFontHost::Deserialize(&stream));
    ASSERT_TRUE(back.face);
    // The same id means that the face already loaded was found again by its file name, and no
    // second one was made.
    EXPECT_EQ(back->uniqueID(), italic->uniqueID());

    // A file no system entry has, a face without a file, and truncated bytes give nothing.
    std::vector<uint8_t> unknown = { 0, 3, 0, 0, 0, 'x', 'y', 'z' };
    SglFontMemoryStream unknownStream(unknown.data(), unknown.size());
    EXPECT_EQ(SglFontHost::Deserialize(&unknownStream), nullptr);
    std::vector<uint8_t> noFile;
    SglFontHost::Serialize(nullptr, &noFile);
    SglFontMemoryStream noFileStream(noFile.data(), noFile.size());
    EXPECT_EQ(SglFontHost::Deserialize(&noFileStream), nullptr);
    // Seven bytes hold the five before the name and two of its 30 characters, so the stated length
    // runs past the end of the stream.
    SglFontMemoryStream truncated(bytes.data(), 7);
    EXPECT_EQ(SglFontHost::Deserialize(&truncated), nullptr);
}

TEST(FontHost, NextLogicalFontWalksTheFallbackList)
{
    FaceRef arabic(SglTypeface::CreateFromName("kacstone", SglTypeface::kNormal));
    const unsigned int* ids = QVBalGetFallbackFontIDs();
    ASSERT_EQ(ids[0], arabic->uniqueID());
    EXPECT_EQ(ids[1], 0u);
    // The list ends with 0, and 0 is also the answer after its last font, so a caller can walk
    // until it gets 0. An id that is not in the list starts the walk at the first fallback.
    EXPECT_EQ(SglFontHost::NextLogicalFont(ids[0]), 0u);
    EXPECT_EQ(SglFontHost::NextLogicalFont(123456), ids[0]);
}

TEST(FontHost, PurgeBudgetAndGammaFlags)
{
    EXPECT_EQ(SglFontHost::ShouldPurgeFontCache(786432), 0u);
    // The answer is the number of bytes to free, which is the excess over 786432: at the budget
    // nothing, 100 bytes above it exactly 100.
    EXPECT_EQ(SglFontHost::ShouldPurgeFontCache(786432 + 100), 100u);
    // Dark and light text get different flags and a middle grey gets none. The last row shows that
    // a color need not be pure black to count as dark.
    struct {
        SglColor color;
        int flag;
    } cases[] = { { SGL_ColorBLACK, 4 }, { SGL_ColorWHITE, 8 }, { SglColorSetARGB(255, 128, 128, 128), 0 },
        { SglColorSetARGB(255, 40, 60, 40), 4 } };
    for (auto& c : cases) {
        SglPaint paint;
        paint.setColor(c.color);
        EXPECT_EQ(SglFontHost::ComputeGammaFlag(paint), c.flag) << std::hex << c.color;
    }
}

TEST(FontHost, FreeTypeAllocatesOnlyFromThePlatformHeap)
{
    krtsim::Heap& heap = krtsim::Platform::current()->heap();
    // Loading a face and looking up a glyph first puts allocations that outlast a single face into
    // the baseline. Without this the count after the inner block could not return to its starting
    // value.
    FaceRef keepLibrary(SglTypeface::CreateFromName(nullptr, SglTypeface::kNormal));
    ASSERT_NE(glyphOf(keepLibrary.face, 'a'), 0);
    size_t before = heap.blockCount();
    {
        FaceRef face(SglFontHost::CreateTypefaceFromFile("/System/Font/DejaVuSerif-Italic.ttf"));
        ASSERT_TRUE(face.face);
        SglScalerRec rec;
        rec.fTypeface = face.face;
        rec.fTextSize = 20;
        ASSERT_NE(SglFontScaler::glyph(rec, glyphOf(face.face, 'g')), nullptr);
        EXPECT_GT(heap.blockCount(), before);
    }
    // The inner FaceRef held the only reference the test had, so closing its face must give back
    // every block taken since the baseline.
    EXPECT_EQ(heap.blockCount(), before);
    // When the platform heap refuses, FreeType cannot open the face: it has no other memory.
    heap.failNext(1000000);
    FaceRef refused(SglFontHost::CreateTypefaceFromFile("/System/Font/DejaVuSerif-Italic.ttf"));
    // Switched off right after the attempt, since the heap belongs to the one platform that all
    // tests here share and later allocations must succeed.
    heap.failNext(0);
    EXPECT_EQ(refused.face, nullptr);
}

TEST(FontHost, StreamsThatHoldNoFontGiveNoTypeface)
{
    EXPECT_EQ(SglFontHost::CreateTypefaceFromFile("/System/Font/NoSuchFile.ttf"), nullptr);
    EXPECT_EQ(SglFontHost::CreateTypefaceFromStream(nullptr), nullptr);
}

// A font directory with an unreadable regular serif file: the file is skipped, and the serif
// faces that can be read still form the serif family (they do not join the family before it).
class UnreadableFontFile : public ::testing::Test {
protected:
    // Fonts loaded by earlier tests would go on answering from the usual directory, so they are
    // unloaded before the switch. The next lookup then loads from the prepared directory. The
    // DejaVu files copied here must be installed on the host.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char templ[] = "/tmp/qvbfontsXXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        m_dir = templ;
        const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
        for (const char* name : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf" })
            std::ofstream(m_dir + "/" + name, std::ios::binary) << std::ifstream(dejavu + name, std::ios::binary).rdbuf();
        std::ofstream(m_dir + "/DejaVuSerif.ttf") << "not a font";
        Sgl_UnLoad_System_Fonts();
        files()->setFontDirectory(m_dir);
    }
    void TearDown() override
    {
        // Later tests share the platform, so the fonts of the temporary directory are dropped and
        // the usual directory is set again. The files go before the directory because rmdir
        // removes only an empty one.
        Sgl_UnLoad_System_Fonts();
        files()->setFontDirectory("/usr/share/fonts/truetype/dejavu");
        for (const char* name : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif.ttf" })
            std::remove((m_dir + "/" + name).c_str());
        rmdir(m_dir.c_str());
    }
    static krtsim::SimFileSystem* files() { return krtsim::Platform::current()->find<krtsim::SimFileSystem>(); }

    std::string m_dir;
};

TEST_F(UnreadableFontFile, IsSkipped)
{
    // The regular face cannot be read and no italic was copied, so both serif requests end at the
    // one readable serif file. Monospace has no file here at all and gets the default family's
    // regular face.
    EXPECT_EQ(fileOf("serif", SglTypeface::kNormal), "DejaVuSerif-Bold.ttf");
    EXPECT_EQ(fileOf("serif", SglTypeface::kBoldItalic), "DejaVuSerif-Bold.ttf");
    EXPECT_EQ(fileOf("sans-serif", SglTypeface::kBold), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(fileOf("monospace", SglTypeface::kNormal), "HelveM_EUCJK.ttf");
    // Default sans, serif, and the Arabic family (served from its own package directory).
    EXPECT_EQ(Sgl_Font_Family_Count(), 3);
}

TEST(FontHost, UnloadingKeepsFacesInUseWorking)
{
    SglTypeface* face = SglTypeface::CreateFromName("monospace", SglTypeface::kBold);
    ASSERT_NE(face, nullptr);
    uint32_t id = face->uniqueID();
    Sgl_UnLoad_System_Fonts();
    // Counting families does not load them again; otherwise this could not be 0. The id is no
    // longer valid either, although the face itself lives on through the test's reference.
    EXPECT_EQ(Sgl_Font_Family_Count(), 0);
    EXPECT_FALSE(SglFontHost::ValidFontID(id));
    // Still drawable, and its family questions now go to the reloaded default family.
    SglScalerRec rec;
    rec.fTypeface = face;
    uint16_t glyph = glyphOf(face, 'M');
    EXPECT_NE(glyph, 0);
    EXPECT_NE(SglFontScaler::glyph(rec, glyph), nullptr);
    FaceRef sibling(SglTypeface::CreateFromTypeface(face, SglTypeface::kNormal));
    EXPECT_STREQ(sibling->fileName(), "HelveM_EUCJK.ttf");
    face->unref();
    // The sibling request had to load the system fonts again. More than three families also shows
    // that the full font directory is in use, not the small one of the fixture above.
    EXPECT_GT(Sgl_Font_Family_Count(), 3);
}

TEST(FontHost, TheGlyphCacheStaysWithinItsBudget)
{
    FaceRef face(SglTypeface::CreateFromName("serif", SglTypeface::kBold));
    SglScalerRec rec;
    rec.fTypeface = face.face;
    // The large text size makes the 397 glyphs big enough to overrun the budget, so that the cache
    // has to drop some. The check for an image above 4000 bytes guards against a run with only
    // tiny images.
    rec.fTextSize = 150;
    size_t largest = 0;
    for (uint16_t glyph = 3; glyph < 400; ++glyph) {
        // The image size is read at once, because a later call may push this glyph out of the
        // cache.
        const SglGlyph* rendered = SglFontScaler::glyph(rec, glyph);
        ASSERT_NE(rendered, nullptr);
        largest = std::max(largest, rendered->fImage.size());
    }
    EXPECT_GT(largest, 4000u);
    // 0xC0000 is the 786432 bytes of the purge budget. The bound allows the cache to stand above
    // it by one largest image and 256 bytes more.
    EXPECT_LE(SglFontScaler::cacheUsed(), 0xC0000 + largest + 256);
}

TEST(FontHost, ReleasingTheFontCacheUnloadsOnlyWhenItFreedGlyphs)
{
    FaceRef face(SglTypeface::CreateFromName("serif", SglTypeface::kNormal));
    SglScalerRec rec;
    rec.fTypeface = face.face;
    // Puts at least one glyph into the cache, so the first release has something to free, answers
    // 1 and unloads the families. The second finds the cache empty and answers 0.
    ASSERT_NE(SglFontScaler::glyph(rec, 5), nullptr);
    EXPECT_EQ(Sgl_Release_Font_Cache(), 1);
    EXPECT_EQ(Sgl_Font_Family_Count(), 0);
    EXPECT_EQ(Sgl_Release_Font_Cache(), 0);
}

} // namespace
