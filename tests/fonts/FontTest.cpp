// Fonts as the engine sees them: descriptions to faces, metrics and widths, text drawn into an
// off-screen graphics context, complex (Arabic, right-to-left) runs and web fonts.
#include "engine/platform/graphics/Font.h"
#include "engine/platform/SharedBuffer.h"
#include "engine/platform/graphics/FontCache.h"
#include "engine/platform/graphics/GlyphPage.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/SimpleFontData.h"
#include "port/platform/graphics/Sgl/FontCustomPlatformData.h"
#include "port/platform/sgl/FontHostQVB.h"
#include "sgl/SglCanvas.h"
#include "sgl/SglTypeface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace WebCore;

namespace {

// Exercises the font stack from description to pixels. Strings become TextRuns that are either
// measured through a Font or painted into a Canvas, whose bitmap is then scanned for dark pixels,
// so most expectations compare an ink box with a computed width or baseline. The font cache and
// the font language are shared by the tests: those that change them use sizes of their own to
// force a new lookup, and leave the language at 0. Face names are checked by file, so the results
// depend on the fonts installed on the machine.
std::u16string text(const char* ascii)
{
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The run is built from the string's own pointer and length, so s has to live until width()
// returns; a temporary passed as the argument does.
float widthOf(const Font& font, const std::u16string& s, bool rtl = false)
{
    return font.width(TextRun(s.data(), static_cast<int>(s.size()), rtl));
}

// The answer is a reference into the font data, not into the Font. Some tests pass a temporary
// Font and read the reference afterwards, which relies on the data outliving that Font.
const FontPlatformData& platformDataOf(const Font& font)
{
    return font.primaryFont()->platformData();
}

// An off-screen white canvas and the extent of the dark pixels drawn into it.
class Canvas {
public:
    // The canvas is cleared to white and the fill set to black, because the scans below count a
    // pixel as ink when its green channel is under 128.
    Canvas(int width, int height)
        : m_context(GraphicsContext::createOffscreenContext(width, height))
    {
        m_context->canvas()->drawColor(SGL_ColorWHITE, SglPorterDuff::kSrc_Mode);
        m_context->setFillColor(Color(makeRGB(0, 0, 0)));
    }
    GraphicsContext* gc() { return m_context.get(); }
    // The point is the left end of the baseline, for right-to-left runs too. from and to are
    // source character indices with to exclusive; the default of -1 draws up to the end of the
    // run.
    void draw(const Font& font, const std::u16string& s, float x, float y, int from = 0, int to = -1, bool rtl = false)
    {
        font.drawText(gc(), TextRun(s.data(), static_cast<int>(s.size()), rtl), FloatPoint(x, y), from, to);
    }
    // The bounding box of pixels darker than mid grey (empty when none).
    IntRect ink() const
    {
        const SglBitmap& bitmap = m_context->canvas()->getDevice();
        // The box starts inside out, so the first dark pixel sets all four edges. If none is
        // found, right stays at -1 and marks the canvas as empty.
        int left = bitmap.width(), top = bitmap.height(), right = -1, bottom = -1;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (SglColorGetG(bitmap.getPMColor(x, y)) >= 128)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // right and bottom are the last dark column and row, hence the + 1. Ink in columns 10 to
        // 14 gives a width of 5 and a maxX() of 15, one past the last dark pixel.
        return right < 0 ? IntRect() : IntRect(left, top, right - left + 1, bottom - top + 1);
    }
    // How far right the ink's top rows start compared with its bottom rows.
    int lean() const
    {
        // Compares the left edge of the top three ink rows with that of the bottom three: 17 above
        // and 12 below gives 5, a lean to the right. Something must have been drawn first, since
        // an empty box has no rows to compare.
        IntRect box = ink();
        return leftmostDark(box.y(), box.y() + 3) - leftmostDark(box.maxY() - 3, box.maxY());
    }
    int darkPixels() const
    {
        const SglBitmap& bitmap = m_context->canvas()->getDevice();
        int count = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x)
                count += SglColorGetG(bitmap.getPMColor(x, y)) < 128;
        }
        return count;
    }

private:
    // Scans rows y0 up to but not including y1 and answers the bitmap's width when they hold no
    // ink.
    int leftmostDark(int y0, int y1) const
    {
        const SglBitmap& bitmap = m_context->canvas()->getDevice();
        int left = bitmap.width();
        for (int y = y0; y < y1; ++y) {
            // The bound is the best column so far, so a hit ends its row and later rows are
            // searched only to the left of it.
            for (int x = 0; x < left; ++x) {
                if (SglColorGetG(bitmap.getPMColor(x, y)) < 128)
                    left = x;
            }
        }
        return left;
    }

    std::unique_ptr<GraphicsContext> m_context;
};

// One description and the face it should reach. The two fake flags say which styles are expected
// to be synthesised because the family has no file for them.
struct DescriptionCase {
    const char* family;
    int weight;
    bool italic;
    const char* file;
    bool fakeBold;
    bool fakeItalic;
};

class Descriptions : public ::testing::TestWithParam<DescriptionCase> { };

TEST_P(Descriptions, ResolveToFacesOfTheirFamilyAndWeight)
{
    const DescriptionCase& c = GetParam();
    Font font(FontDescription(c.family, 16, c.weight, c.italic));
    const FontPlatformData& data = platformDataOf(font);
    // An assertion rather than an expectation, as the next line reads through the pointer.
    ASSERT_NE(data.typeface(), nullptr);
    EXPECT_STREQ(data.typeface()->fileName(), c.file);
    EXPECT_EQ(data.fakeBold(), c.fakeBold);
    EXPECT_EQ(data.fakeItalic(), c.fakeItalic);
    EXPECT_EQ(data.size(), 16);
}

// Weight 600 still gets the regular serif file and 700 the bold one, so the switch lies between
// them. An empty family and an unknown one both fall back to a default, but the italic default
// comes from another family than the upright one. KacstOne has a bold file and no italic, so only
// its slant is faked.
INSTANTIATE_TEST_SUITE_P(Fonts, Descriptions,
    ::testing::Values(DescriptionCase { "serif", 400, false, "DejaVuSerif.ttf", false, false },
        DescriptionCase { "sans-serif", 400, false, "HelveM_EUCJK.ttf", false, false },
        DescriptionCase { "monospace", 400, false, "DejaVuSansMono.ttf", false, false },
        DescriptionCase { "serif", 600, false, "DejaVuSerif.ttf", false, false },
        DescriptionCase { "serif", 700, false, "DejaVuSerif-Bold.ttf", false, false },
        DescriptionCase { "monospace", 900, true, "DejaVuSansMono-BoldOblique.ttf", false, false },
        DescriptionCase { "", 400, true, "DejaVuSans-Oblique.ttf", false, false },
        DescriptionCase { "Nonexistent Family", 400, false, "HelveM_EUCJK.ttf", false, false },
        // A CSS family list takes the first family there is.
        DescriptionCase { "'Nonexistent', Courier New, serif", 700, false, "DejaVuSansMono-Bold.ttf", false, false },
        // Styles the family lacks are faked.
        DescriptionCase { "KacstOne", 700, true, "KacstOne-Bold.ttf", false, true }));

TEST(Font, MetricsAndWidths)
{
    Font sans(FontDescription("sans-serif", 20));
    EXPECT_GT(sans.ascent(), 14);
    EXPECT_GT(sans.descent(), 2);
    // The line gap is a fixed 2 pixels at this size, on top of ascent and descent.
    EXPECT_EQ(sans.lineSpacing(), sans.ascent() + sans.descent() + 2);
    EXPECT_GT(sans.xHeight(), 8);
    EXPECT_LT(sans.xHeight(), sans.ascent());
    // A proportional face gives i and W different advances; the monospace face below must give
    // them the same.
    EXPECT_LT(widthOf(sans, text("iii")), widthOf(sans, text("WWW")));
    Font mono(FontDescription("monospace", 20));
    EXPECT_FLOAT_EQ(widthOf(mono, text("iii")), widthOf(mono, text("WWW")));
    // Twice the size, twice the width.
    Font big(FontDescription("sans-serif", 40));
    // The half pixel of tolerance leaves room for advances that do not scale exactly with the
    // size.
    EXPECT_NEAR(widthOf(big, text("Hello")), 2 * widthOf(sans, text("Hello")), 0.5);
    // A size of 0 measures at 12.
    EXPECT_FLOAT_EQ(widthOf(Font(FontDescription("serif", 0)), text("abc")), widthOf(Font(FontDescription("serif", 12)), text("abc")));
    Font bold(FontDescription("serif", 20, 700));
    EXPECT_GT(widthOf(bold, text("Hello")), widthOf(Font(FontDescription("serif", 20)), text("Hello")));
}

TEST(Font, SpacingWidthsAndOffsets)
{
    Font plain(FontDescription("serif", 16));
    Font spaced(FontDescription("serif", 16), 2, 5);
    std::u16string s = text("ab cd");
    // Letter spacing follows all five characters, the space and the last one included, and word
    // spacing is added once for the single space: 5 * 2 + 5 makes the run 15 wider.
    EXPECT_FLOAT_EQ(widthOf(spaced, s), widthOf(plain, s) + 5 * 2 + 5);
    TextRun run(s.data(), static_cast<int>(s.size()));
    float a = widthOf(plain, text("a"));
    EXPECT_EQ(plain.offsetForPosition(run, 0), 0);
    // By default a position is rounded to the nearer character boundary. With an advance of 10,
    // position 7 is past the middle of the a and answers 1.
    EXPECT_EQ(plain.offsetForPosition(run, static_cast<int>(a * 0.75f)), 1);
    // With the last argument false the character under the position is answered instead, so the
    // same point gives 0.
    EXPECT_EQ(plain.offsetForPosition(run, static_cast<int>(a * 0.75f), false), 0);
    // A position beyond the text is held to the run's length, 5.
    EXPECT_EQ(plain.offsetForPosition(run, 1000), 5);
    // Characters 1 and 2, the b and the space, are selected. The rectangle starts after the a,
    // counted from the given point, and takes the height passed in.
    FloatRect selection = plain.selectionRectForText(run, IntPoint(10, 20), 18, 1, 3);
    EXPECT_FLOAT_EQ(selection.x(), 10 + a);
    EXPECT_FLOAT_EQ(selection.width(), widthOf(plain, text("b ")));
    EXPECT_EQ(selection.y(), 20);
    EXPECT_EQ(selection.height(), 18);
}

TEST(Font, DrawsGlyphsWhereTheTextIs)
{
    Canvas canvas(240, 60);
    Font font(FontDescription("sans-serif", 20));
    std::u16string s = text("Hello world");
    canvas.draw(font, s, 10, 40);
    IntRect ink = canvas.ink();
    ASSERT_FALSE(ink.isEmpty());
    float width = widthOf(font, s);
    EXPECT_GE(ink.x(), 10);
    // Side bearings leave a few blank pixels between the origin and the first ink, and likewise
    // before the end of the last advance.
    EXPECT_LE(ink.x(), 13);
    EXPECT_LE(ink.maxX(), 10 + width + 1);
    EXPECT_GE(ink.maxX(), 10 + width - 4);
    EXPECT_GE(ink.y(), 40 - font.ascent());
    EXPECT_LE(ink.maxY(), 40 + font.descent() + 1);
    // Capital H stands on the baseline.
    EXPECT_EQ(ink.maxY(), 40);
}

TEST(Font, TextStaysInsideTheClip)
{
    Canvas canvas(240, 60);
    canvas.gc()->save();
    canvas.gc()->clip(FloatRect(0, 0, 60, 60));
    canvas.draw(Font(FontDescription("serif", 20)), text("Clipped text runs on"), 10, 40);
    canvas.gc()->restore();
    IntRect ink = canvas.ink();
    // Without this check the limit below would also hold for a canvas on which nothing was drawn.
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.maxX(), 60);
}

// A partial draw gets the same origin as the whole run, and the advances of the skipped characters
// must still be added. With an advance of 12, characters 2 and 3 cover x 34 to 58.
TEST(Font, DrawsARangeOfTheRunInPlace)
{
    Font font(FontDescription("monospace", 20));
    std::u16string s = text("abcdef");
    Canvas whole(240, 60), part(240, 60);
    whole.draw(font, s, 10, 40);
    part.draw(font, s, 10, 40, 2, 4);
    float advance = widthOf(font, text("a"));
    EXPECT_GE(part.ink().x(), 10 + 2 * advance - 1);
    EXPECT_LE(part.ink().maxX(), 10 + 4 * advance + 1);
    EXPECT_LT(part.darkPixels(), whole.darkPixels());
}

TEST(Font, BoldAndFakeItalicChangeTheInk)
{
    Canvas regular(240, 60), bold(240, 60);
    regular.draw(Font(FontDescription("serif", 20)), text("Ink"), 10, 40);
    bold.draw(Font(FontDescription("serif", 20, 700)), text("Ink"), 10, 40);
    // Bold has to add more than a quarter to the ink: 100 regular pixels need at least 126 bold
    // ones.
    EXPECT_GT(bold.darkPixels(), regular.darkPixels() * 5 / 4);
    // The Arabic face has no italic: a slanted alef is wider than an upright one.
    std::u16string alef = { 0xFE8D, 0xFE8D };
    Canvas upright(240, 60), slanted(240, 60);
    upright.draw(Font(FontDescription("kacstone", 30)), alef, 10, 45);
    slanted.draw(Font(FontDescription("kacstone", 30, 400, true)), alef, 10, 45);
    // Fake italic leans the tops of the strokes to the right.
    EXPECT_GE(slanted.lean() - upright.lean(), 3);
}

TEST(Font, LetterSpacingScalesWithTheTransform)
{
    // Three glyphs with 2 units of spacing at a scale of 1.5: the last one moves 2 x 3 pixels.
    Canvas plain(240, 60), spaced(240, 60);
    plain.gc()->scale(FloatSize(1.5f, 1.5f));
    spaced.gc()->scale(FloatSize(1.5f, 1.5f));
    plain.draw(Font(FontDescription("monospace", 12)), text("lll"), 10, 30);
    spaced.draw(Font(FontDescription("monospace", 12), 2), text("lll"), 10, 30);
    EXPECT_EQ(spaced.ink().maxX() - plain.ink().maxX(), 6);
    // Spacing goes after a glyph, so the first one stays where it was.
    EXPECT_EQ(spaced.ink().x(), plain.ink().x());
}

TEST(Font, RightToLeftArabicRunsAreShapedAndReversed)
{
    Font font(FontDescription("kacstone", 24));
    // beh beh beh: shaped into initial, medial and final forms, which join into one stroke.
    std::u16string word = { 0x0628, 0x0628, 0x0628 };
    std::u16string forms = { 0xFE91, 0xFE92, 0xFE90 };
    // The source letters must measure like the presentation forms they are shaped into. The forms
    // are passed as a left-to-right run, which is fine here because order does not change the sum
    // of the advances.
    EXPECT_FLOAT_EQ(widthOf(font, word, true), widthOf(font, forms));
    Canvas all(240, 60), first(240, 60);
    all.draw(font, word, 20, 40, 0, -1, true);
    // Only source character 0 is drawn, yet it must appear in its joined initial form at its place
    // within the whole word.
    first.draw(font, word, 20, 40, 0, 1, true);
    IntRect whole = all.ink();
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_GE(whole.x(), 19);
    EXPECT_LE(whole.maxX(), 20 + widthOf(font, word, true) + 2);
    // The first character of a right-to-left run is its rightmost.
    IntRect initial = first.ink();
    ASSERT_FALSE(initial.isEmpty());
    EXPECT_GT(initial.x(), whole.x() + whole.width() / 2);
    EXPECT_EQ(initial.maxX(), whole.maxX());
    // Positions count source characters: the right half of the word is character 0.
    TextRun run(word.data(), 3, true);
    int width = static_cast<int>(widthOf(font, word, true));
    // x is measured from the left edge while characters count from the right, so one pixel inside
    // the right edge answers offset 0.
    EXPECT_EQ(font.offsetForPosition(run, width - 1), 0);
    // Without rounding, the leftmost pixel belongs to the last character, index 2.
    EXPECT_EQ(font.offsetForPosition(run, 1, false), 2);
    EXPECT_EQ(font.offsetForPosition(run, 1), 3); // past the middle of the leftmost, last, character
    FloatRect rect = font.selectionRectForText(run, IntPoint(20, 10), 30, 0, 1);
    // The rectangle of character 0 ends at the right edge of the word: the origin of 20 plus the
    // full width.
    EXPECT_NEAR(rect.maxX(), 20 + widthOf(font, word, true), 1);
}

TEST(Font, LamAlefKeepsCharacterIndices)
{
    Font font(FontDescription("kacstone", 24));
    // beh lam alef beh: the ligature covers characters 1 and 2.
    std::u16string word = { 0x0628, 0x0644, 0x0627, 0x0628 };
    // The run is left to right here, so offsets grow with x.
    TextRun run(word.data(), 4);
    Canvas tail(240, 60);
    // Shaping turns the four characters into three glyphs, so 3 would be past the end as a glyph
    // index. Ink appears only if the range is mapped from source characters to glyphs.
    tail.draw(font, word, 10, 40, 3, 4);
    EXPECT_FALSE(tail.ink().isEmpty());
    // Every offset answered is a source position, never past the run.
    for (int x = -5; x < 200; x += 3) {
        int offset = font.offsetForPosition(run, x);
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, 4);
        EXPECT_NE(offset, 2) << "inside the ligature at x " << x;
    }
}

TEST(FontData, GlyphPagesAndCoverage)
{
    // The Font is a temporary and only its data is kept, so this pointer relies on the data
    // outliving the Font.
    const SimpleFontData* arabic = Font(FontDescription("kacstone", 16)).primaryFont();
    const SimpleFontData* sans = Font(FontDescription("sans-serif", 16)).primaryFont();
    std::u16string latin = text("Hello");
    EXPECT_TRUE(sans->containsCharacters(latin.data(), 5));
    EXPECT_FALSE(arabic->containsCharacters(latin.data(), 5));
    // A joined form of beh and a lam-alef ligature: the face has to cover the shaped code points,
    // not just the basic letters.
    std::u16string forms = { 0xFE91, 0xFEFC };
    EXPECT_TRUE(arabic->containsCharacters(forms.data(), 2));
    EXPECT_NE(sans->glyphForCharacter('A'), 0);
    // Glyph 0 stands for a character the face does not have.
    EXPECT_EQ(sans->glyphForCharacter(0x10FFFF), 0);
    GlyphPage page;
    UChar buffer[2] = { 'a', 0xD800 };
    // 0xD800 is a high surrogate with no low one after it. The fill answers false even though the
    // a before it has a glyph.
    EXPECT_FALSE(page.fill(0, 2, buffer, 2, sans));
    UChar plain[2] = { 'a', 'b' };
    // The same page is filled again, and its entries must now name both the glyph and the face
    // that supplies it.
    EXPECT_TRUE(page.fill(0, 2, plain, 2, sans));
    EXPECT_EQ(page.glyphDataForIndex(0).glyph, sans->glyphForCharacter('a'));
    EXPECT_EQ(page.glyphDataForIndex(1).fontData, sans);
}

TEST(FontData, SmallCapsUseASmallerFaceForLowerCase)
{
    FontDescription description("serif", 20);
    description.setSmallCaps(true);
    Font smallCaps(description);
    Font upper(FontDescription("serif", 20));
    // Lower case is measured with the smaller face and so comes out narrower than real capitals,
    // while upper case keeps the full size.
    EXPECT_LT(widthOf(smallCaps, text("abc")), widthOf(upper, text("ABC")));
    EXPECT_FLOAT_EQ(widthOf(smallCaps, text("ABC")), widthOf(upper, text("ABC")));
    const SimpleFontData* small = smallCaps.primaryFont()->smallCapsFontData(description);
    // The small face is 0.7 of the described size: 20 gives 14.
    EXPECT_FLOAT_EQ(small->platformData().size(), 14);
}

TEST(FontCache, SharesFontDataAndReleasesSystemFonts)
{
    // The pointers are compared, not the contents: two family names that reach the same face at
    // one size must share one object, while another size gets its own.
    EXPECT_EQ(FontCache::fontData(FontDescription("serif", 13)), FontCache::fontData(FontDescription("Times", 13)));
    EXPECT_NE(FontCache::fontData(FontDescription("serif", 13)), FontCache::fontData(FontDescription("serif", 14)));
    Font font(FontDescription("monospace", 18));
    Canvas before(120, 40);
    before.draw(font, text("abc"), 5, 30);
    // Drawing filled the glyph cache: releasing empties it and unloads the system fonts, and
    // the font still draws.
    EXPECT_TRUE(FontCache::releaseSystemFonts());
    Canvas after(120, 40);
    after.draw(font, text("abc"), 5, 30);
    // Equal ink shows that the existing Font found its face again and rasterised the same glyphs
    // after the release.
    EXPECT_EQ(after.darkPixels(), before.darkPixels());
    // Size 19 is used nowhere else here, so this description has to be looked up anew after the
    // unload.
    EXPECT_STREQ(platformDataOf(Font(FontDescription("monospace", 19))).typeface()->fileName(), "DejaVuSansMono.ttf");
}

TEST(FontCache, LanguageIndexesOutsideTheVariantsSelectTheDefault)
{
    FontCache::setFontLanguage(2, true);
    EXPECT_EQ(FontCache::fontLanguage(), 2);
    // The default face has no variants below it here: it is used as found.
    EXPECT_STREQ(platformDataOf(Font(FontDescription("", 21))).typeface()->fileName(), "HelveM_EUCJK.ttf");
    // An index outside the range is stored as 0, which also leaves the default language in place
    // for the tests that follow.
    FontCache::setFontLanguage(7, true);
    EXPECT_EQ(FontCache::fontLanguage(), 0);
}

// Reads the whole file and hands its bytes over in a SharedBuffer that is released on return. The
// caller owns the result and must check it for null.
std::unique_ptr<FontCustomPlatformData> webFont(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    RefPtr<SharedBuffer> buffer = SharedBuffer::create(bytes.data(), bytes.size());
    return std::unique_ptr<FontCustomPlatformData>(createFontCustomPlatformData(buffer.get()));
}

TEST(FontCache, LanguageVariantsAreSystemFacesOnly)
{
    // A web font read just before the system fonts load has the id one below the default face.
    FontCache::releaseSystemFonts();
    Sgl_UnLoad_System_Fonts();
    std::unique_ptr<FontCustomPlatformData> custom = webFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
    ASSERT_TRUE(custom);
    FontCache::setFontLanguage(1, true);
    const FontPlatformData& data = platformDataOf(Font(FontDescription("", 23)));
    // Confirms the setup: with language 1 the neighbouring id really is the web font's. The file
    // name below then shows that the web font was not taken as a language variant.
    EXPECT_EQ(data.typeface()->uniqueID(), custom->typeface()->uniqueID() + 1);
    EXPECT_STREQ(data.typeface()->fileName(), "HelveM_EUCJK.ttf");
    // The language is shared state, so it is put back for the other tests.
    FontCache::setFontLanguage(0, true);
}

TEST(WebFont, ReadFromDownloadedBytes)
{
    // The loader's buffer is gone by now: the font keeps its own bytes.
    std::unique_ptr<FontCustomPlatformData> custom = webFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE(custom);
    // Bold is asked for and italic is not; the downloaded font is a single face, so the bold has
    // to be faked.
    FontPlatformData data = custom->fontPlatformData(16, true, false);
    EXPECT_TRUE(data.fakeBold());
    EXPECT_FALSE(data.fakeItalic());
    SimpleFontData fontData(data);
    EXPECT_NE(fontData.glyphForCharacter('Q'), 0);
    EXPECT_GT(fontData.widthForGlyph(fontData.glyphForCharacter('Q')), 5);

    // The 17 bytes are the text without its terminator. Bytes that are no font give a null result,
    // as does a null buffer.
    RefPtr<SharedBuffer> garbage = SharedBuffer::create("not a font at all", 17);
    EXPECT_EQ(createFontCustomPlatformData(garbage.get()), nullptr);
    EXPECT_EQ(createFontCustomPlatformData(nullptr), nullptr);
}

} // namespace
