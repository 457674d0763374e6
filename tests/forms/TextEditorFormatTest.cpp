// The native editor's attributes: what a field's input-format mask makes of its length, mode
// letter, input mode and case, and the limits and platform values the edit control is given.
#include "engine/platform/PlatformTextEditor.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

// Runs a mask the way a field would. The defaults come first because they set maxLength themselves
// and would undo the element's own limit if applied later.
PlatformTextEditorAttributes attributesWith(const char* mask, int32_t maxLength = PlatformTextEditor::defaultMaxLength)
{
    PlatformTextEditorAttributes attributes;
    PlatformTextEditor::defaultAttributes(attributes, 1);
    attributes.maxLength = maxLength;
    attributes.inputFormatMask = mask;
    PlatformTextEditor::applyInputFormat(attributes, 0);
    return attributes;
}

TEST(TextEditorFormat, DefaultsBeforeAnyMask)
{
    PlatformTextEditorAttributes attributes;
    // The second argument is the input language, which comes back unchanged in inputLanguage.
    PlatformTextEditor::defaultAttributes(attributes, 7);
    EXPECT_EQ(1024, attributes.maxLength);
    EXPECT_EQ('M', attributes.modeLetter);
    EXPECT_EQ(8, attributes.characterSet);
    EXPECT_EQ(7, attributes.inputLanguage);
    EXPECT_EQ(1, attributes.inputMode);
    EXPECT_EQ(1, attributes.letterCase);
    EXPECT_EQ(-1, attributes.inlineWindow);
    EXPECT_EQ(-1, attributes.hostWindow);
    EXPECT_EQ(0, attributes.isInline);
}

TEST(TextEditorFormat, MaskGivesLengthLetterModeAndCase)
{
    struct Case {
        const char* mask;
        // The limit the element brings along. A mask with "*" keeps it, while a counted mask
        // replaces it: "*N" with 20 stays 20, "NNN" with 1024 becomes 3.
        int32_t elementMaxLength;
        int32_t maxLength;
        // Letters of different kinds, as in "NNAA", fall back to 'M' with mode 1, although the
        // length is still counted.
        char letter;
        int inputMode;
        // For the A letters, the capital alone gives 2, the small one alone gives 1, and "A*a",
        // which starts with a capital and goes on in small letters, gives 0.
        int letterCase;
    } cases[] = {
        { "NNN", 1024, 3, 'N', 0, 1 },
        { "*N", 20, 20, 'N', 0, 1 },
        { "*N", 1024, 1024, 'N', 0, 1 },
        { "3N", 1024, 3, 'N', 0, 1 },
        { "12n", 1024, 12, 'n', 7, 1 },
        { "*n", 1024, 1024, 'n', 7, 1 },
        { "NN-NN", 1024, 5, 'N', 0, 1 },
        { "\\(NNN\\)", 1024, 5, 'N', 0, 1 },
        { "A*a", 30, 30, 'A', 6, 0 },
        { "NNAA", 1024, 4, 'M', 1, 1 },
        { "AAA", 1024, 3, 'A', 6, 2 },
        { "*X", 50, 50, 'X', 8, 2 },
        { "M*M", 50, 50, 'M', 8, 2 },
        { "4x", 1024, 4, 'x', 8, 1 },
        { "aa", 1024, 2, 'a', 6, 1 },
        { "*m", 9, 9, 'm', 8, 1 },
        { "", 40, 40, 'M', 1, 1 },
        { "0N", 40, 1024, 'N', 0, 1 },
    };
    // Literals count towards the length: "NN-NN" is 5, and "\\(NNN\\)" is also 5 because the
    // backslashes are dropped first. A count of zero, as in "0N", gives the default 1024 and not
    // the element's 40, whereas an empty mask keeps the 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        PlatformTextEditorAttributes attributes = attributesWith(c.mask, c.elementMaxLength);
        EXPECT_EQ(c.maxLength, attributes.maxLength);
        EXPECT_EQ(c.letter, attributes.modeLetter);
        EXPECT_EQ(c.inputMode, attributes.inputMode);
        EXPECT_EQ(c.letterCase, attributes.letterCase);
    }
}

TEST(TextEditorFormat, EscapedLettersAreLiterals)
{
    // The mask itself is \N\-NN. Each backslash goes and the character after it stays, which
    // leaves four characters.
    PlatformTextEditorAttributes attributes = attributesWith("\\N\\-NN");
    EXPECT_EQ("N-NN", attributes.unescapedMask);
    EXPECT_EQ(4, attributes.maxLength);
    // A backslash at the very end has nothing to escape and is kept.
    EXPECT_EQ(String("a\\"), PlatformTextEditor::unescapeMask("a\\"));
}

TEST(TextEditorFormat, ControlLengthIsBoundedByFieldKind)
{
    // The control gets the smaller of the requested length and the limit for its kind: 1023 for a
    // password, 2048 for several lines, 1837 otherwise. Negative lengths become 0.
    struct Case {
        int32_t maxLength;
        bool password;
        bool multiLine;
        int32_t controlLength;
    } cases[] = {
        { 5000, true, false, 1023 },
        { 12, true, false, 12 },
        { 5000, false, true, 2048 },
        { 5000, false, false, 1837 },
        { 1837, false, false, 1837 },
        { 0, false, false, 0 },
        { -3, true, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        PlatformTextEditorAttributes attributes;
        PlatformTextEditor::defaultAttributes(attributes, 0);
        attributes.maxLength = c.maxLength;
        attributes.isPassword = c.password;
        attributes.isMultiLine = c.multiLine;
        EXPECT_EQ(c.controlLength, PlatformTextEditor::controlMaxLength(attributes));
    }
}

TEST(TextEditorFormat, PlatformValuesAndFamilies)
{
    // Pairs of the engine's value and the platform's. The modes 1 and 7 both map to 0.
    const int modes[][2] = { { 0, 5 }, { 3, 6 }, { 2, 1 }, { 1, 0 }, { 7, 0 } };
    for (const auto& m : modes)
        EXPECT_EQ(m[1], PlatformTextEditor::platformInputMode(m[0])) << m[0];
    // The value 9 is outside the range the masks produce and gets the same result as 0.
    const int cases[][2] = { { 0, 1 }, { 1, 0 }, { 2, 2 }, { 9, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], PlatformTextEditor::platformLetterCase(c[0])) << c[0];
    // The mask depends on mode and family together: mode 8 gives 3183 for a plain control but 97
    // for a secret one.
    EXPECT_EQ(32, PlatformTextEditor::allowedCharacterMask(0, EditControlFamilyPlain));
    EXPECT_EQ(96, PlatformTextEditor::allowedCharacterMask(7, EditControlFamilySecret));
    EXPECT_EQ(3183, PlatformTextEditor::allowedCharacterMask(8, EditControlFamilyPlain));
    EXPECT_EQ(97, PlatformTextEditor::allowedCharacterMask(8, EditControlFamilySecret));

    PlatformTextEditorAttributes attributes;
    PlatformTextEditor::defaultAttributes(attributes, 0);
    EXPECT_EQ(EditControlFamilyPlain, PlatformTextEditor::controlFamily(attributes));
    attributes.isPassword = 1;
    EXPECT_EQ(EditControlFamilySecret, PlatformTextEditor::controlFamily(attributes));
    // The password flag is taken back before the other two are set, to show that neither inline
    // nor multi-line editing changes the family.
    attributes.isPassword = 0;
    attributes.isInline = 1;
    attributes.isMultiLine = 1;
    EXPECT_EQ(EditControlFamilyPlain, PlatformTextEditor::controlFamily(attributes));
}

} // namespace
