#pragma once

#include <string>
#include <vector>

namespace WebCore {

// Turns Arabic letters into their contextual presentation forms (isolated, initial, medial,
// final) and joins lam followed by alef into one ligature, so that a font without shaping
// draws connected text. The order of the characters is left as it is.
class ArabicReshaper {
public:
    // The shaped text; when sourceIndex is given it receives, for each shaped character, the
    // index of the source character it came from (a ligature maps to its lam).
    static std::u16string reshape(const char16_t* text, int length, std::vector<int>* sourceIndex = nullptr);
    // Whether the character is one the reshaper shapes (an Arabic letter or Arabic punctuation).
    static bool isArabic(char16_t);
    // The index of the first shaped character that comes from source position `source` or a
    // later one (the shaped length when there is none); source positions are clamped to the text.
    static int shapedOffset(const std::vector<int>& sourceIndex, int source);
};

} // namespace WebCore
