// Arabic shaping: contextual forms, lam-alef ligatures, Persian letters and punctuation, and
// the map from shaped characters back to source positions.
#include "port/platform/graphics/Sgl/ArabicReshaper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using WebCore::ArabicReshaper;

namespace {

struct ShapeCase {
    const char* name;
    std::u16string text;
    std::u16string shaped;
    std::vector<int> sources;
};

const char16_t beh = 0x0628, alef = 0x0627, lam = 0x0644, meem = 0x0645, hamza = 0x0621, yehHamza = 0x0626;

class Shaping : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(Shaping, GivesFormsAndSourcePositions)
{
    const ShapeCase& c = GetParam();
    std::vector<int> sources;
    std::u16string shaped = ArabicReshaper::reshape(c.text.data(), static_cast<int>(c.text.size()), &sources);
    EXPECT_EQ(shaped, c.shaped);
    EXPECT_EQ(sources, c.sources);
}

INSTANTIATE_TEST_SUITE_P(Words, Shaping,
    ::testing::Values(
        // A lone character is left as it is.
        ShapeCase { "single", { beh }, { beh }, { 0 } },
        ShapeCase { "isolatedInText", { beh, u' ', beh }, { 0xFE8F, u' ', 0xFE8F }, { 0, 1, 2 } },
        ShapeCase { "initialFinal", { beh, beh }, { 0xFE91, 0xFE90 }, { 0, 1 } },
        ShapeCase { "medial", { beh, beh, beh }, { 0xFE91, 0xFE92, 0xFE90 }, { 0, 1, 2 } },
        // Alef does not join the letter after it.
        ShapeCase { "rightJoining", { beh, alef, beh }, { 0xFE91, 0xFE8E, 0xFE8F }, { 0, 1, 2 } },
        ShapeCase { "lamAlefIsolated", { lam, alef }, { 0xFEFB }, { 0 } },
        ShapeCase { "lamAlefFinal", { beh, lam, alef }, { 0xFE91, 0xFEFC }, { 0, 1 } },
        ShapeCase { "lamAlefThenLetter", { lam, alef, meem, beh }, { 0xFEFB, 0xFEE3, 0xFE90 }, { 0, 2, 3 } },
        ShapeCase { "lamAlefHamzaBelow", { lam, 0x0625 }, { 0xFEF9 }, { 0 } },
        // Latin text comes back unchanged, with nothing added.
        ShapeCase { "latin", u"abc de", u"abc de", { 0, 1, 2, 3, 4, 5 } },
        ShapeCase { "digitsSplitRuns", { beh, u'1', beh, beh }, { 0xFE8F, u'1', 0xFE91, 0xFE90 }, { 0, 1, 2, 3 } },
        // Hamza joins nothing; yeh with hamza joins on both sides.
        ShapeCase { "hamza", { beh, hamza, beh }, { 0xFE8F, 0xFE80, 0xFE8F }, { 0, 1, 2 } },
        ShapeCase { "yehHamza", { beh, yehHamza, beh }, { 0xFE91, 0xFE8C, 0xFE90 }, { 0, 1, 2 } },
        // Persian and Urdu letters take their own presentation forms.
        ShapeCase { "peh", { 0x067E, 0x067E, 0x067E }, { 0xFB58, 0xFB59, 0xFB57 }, { 0, 1, 2 } },
        ShapeCase { "tcheh", { 0x0686, beh }, { 0xFB7C, 0xFE90 }, { 0, 1 } },
        ShapeCase { "tteh", { beh, 0x0679 }, { 0xFE91, 0xFB67 }, { 0, 1 } },
        ShapeCase { "kehehGaf", { 0x06A9, 0x06AF }, { 0xFB90, 0xFB93 }, { 0, 1 } },
        ShapeCase { "jehDdal", { beh, 0x0698, beh, 0x0688 }, { 0xFE91, 0xFB8B, 0xFE91, 0xFB89 }, { 0, 1, 2, 3 } },
        ShapeCase { "yehBarree", { beh, 0x06D2 }, { 0xFE91, 0xFBAF }, { 0, 1 } },
        // Punctuation stays as it is and ends the joining.
        ShapeCase { "comma", { beh, beh, 0x060C, beh }, { 0xFE91, 0xFE90, 0x060C, 0xFE8F }, { 0, 1, 2, 3 } },
        ShapeCase { "semicolonFullStop", { beh, 0x061B, beh, 0x06D4 }, { 0xFE8F, 0x061B, 0xFE8F, 0x06D4 }, { 0, 1, 2, 3 } },
        // Vowel marks sit between letters without breaking the join.
        ShapeCase { "vowelMark", { beh, 0x064E, beh }, { 0xFE91, 0x064E, 0xFE90 }, { 0, 1, 2 } }),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ArabicReshaper, ShapedOffsetsClampToTheShapedText)
{
    // beh lam alef beh: the ligature takes source positions 1 and 2.
    std::u16string text = { beh, lam, alef, beh };
    std::vector<int> sources;
    std::u16string shaped = ArabicReshaper::reshape(text.data(), 4, &sources);
    ASSERT_EQ(shaped.size(), 3u);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 0), 0);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 1), 1);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 2), 2); // inside the ligature: the next shaped character
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 3), 2);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 4), 3);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, 99), 3);
    EXPECT_EQ(ArabicReshaper::shapedOffset(sources, -5), 0);
}

TEST(ArabicReshaper, EmptyAndNullText)
{
    std::vector<int> sources = { 7 };
    EXPECT_TRUE(ArabicReshaper::reshape(nullptr, 3, &sources).empty());
    EXPECT_TRUE(sources.empty());
    EXPECT_TRUE(ArabicReshaper::reshape(u"x", 0).empty());
}

} // namespace
