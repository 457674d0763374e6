// Arabic contextual shaping with the presentation forms of Unicode (Forms-B for the Arabic
// letters, Forms-A for the Persian and Urdu ones).
#include "port/platform/graphics/Sgl/ArabicReshaper.h"

#include <algorithm>

namespace WebCore {

namespace {

    // How a character joins: dual-joining letters join on both sides, right-joining letters only
    // to the letter before them, non-joining characters not at all. Transparent marks are skipped
    // when looking for neighbours.
    enum Joining { NonJoining,
        RightJoining,
        DualJoining,
        Transparent };

    // One row of the shaping table. Right-joining letters repeat the isolated form as initial and
    // the final form as medial, and non-joining ones repeat a single code, so each of the four
    // fields can be used without checking the joining class.
    struct ArabicForms {
        char16_t letter;
        char16_t isolated;
        char16_t initial;
        char16_t medial;
        char16_t final;
        Joining joining;
    };

    // Sorted by letter. Letters without presentation forms, and punctuation, keep their own code.
    const ArabicForms kForms[] = {
        { 0x060C, 0x060C, 0x060C, 0x060C, 0x060C, NonJoining }, // comma
        { 0x061B, 0x061B, 0x061B, 0x061B, 0x061B, NonJoining }, // semicolon
        { 0x0621, 0xFE80, 0xFE80, 0xFE80, 0xFE80, NonJoining }, // hamza
        { 0x0622, 0xFE81, 0xFE81, 0xFE82, 0xFE82, RightJoining },
        { 0x0623, 0xFE83, 0xFE83, 0xFE84, 0xFE84, RightJoining },
        { 0x0624, 0xFE85, 0xFE85, 0xFE86, 0xFE86, RightJoining },
        { 0x0625, 0xFE87, 0xFE87, 0xFE88, 0xFE88, RightJoining },
        { 0x0626, 0xFE89, 0xFE8B, 0xFE8C, 0xFE8A, DualJoining }, // yeh with hamza
        { 0x0627, 0xFE8D, 0xFE8D, 0xFE8E, 0xFE8E, RightJoining },
        { 0x0628, 0xFE8F, 0xFE91, 0xFE92, 0xFE90, DualJoining },
        { 0x0629, 0xFE93, 0xFE93, 0xFE94, 0xFE94, RightJoining },
        { 0x062A, 0xFE95, 0xFE97, 0xFE98, 0xFE96, DualJoining },
        { 0x062B, 0xFE99, 0xFE9B, 0xFE9C, 0xFE9A, DualJoining },
        { 0x062C, 0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E, DualJoining },
        { 0x062D, 0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2, DualJoining },
        { 0x062E, 0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6, DualJoining },
        { 0x062F, 0xFEA9, 0xFEA9, 0xFEAA, 0xFEAA, RightJoining },
        { 0x0630, 0xFEAB, 0xFEAB, 0xFEAC, 0xFEAC, RightJoining },
        { 0x0631, 0xFEAD, 0xFEAD, 0xFEAE, 0xFEAE, RightJoining },
        { 0x0632, 0xFEAF, 0xFEAF, 0xFEB0, 0xFEB0, RightJoining },
        { 0x0633, 0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2, DualJoining },
        { 0x0634, 0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6, DualJoining },
        { 0x0635, 0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA, DualJoining },
        { 0x0636, 0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE, DualJoining },
        { 0x0637, 0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2, DualJoining },
        { 0x0638, 0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6, DualJoining },
        { 0x0639, 0xFEC9, 0xFECB, 0xFECC, 0xFECA, DualJoining },
        { 0x063A, 0xFECD, 0xFECF, 0xFED0, 0xFECE, DualJoining },
        { 0x0641, 0xFED1, 0xFED3, 0xFED4, 0xFED2, DualJoining },
        { 0x0642, 0xFED5, 0xFED7, 0xFED8, 0xFED6, DualJoining },
        { 0x0643, 0xFED9, 0xFEDB, 0xFEDC, 0xFEDA, DualJoining },
        { 0x0644, 0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE, DualJoining },
        { 0x0645, 0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2, DualJoining },
        { 0x0646, 0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6, DualJoining },
        { 0x0647, 0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA, DualJoining },
        { 0x0648, 0xFEED, 0xFEED, 0xFEEE, 0xFEEE, RightJoining },
        { 0x0649, 0xFEEF, 0xFEEF, 0xFEF0, 0xFEF0, RightJoining },
        { 0x064A, 0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2, DualJoining },
        { 0x0679, 0xFB66, 0xFB68, 0xFB69, 0xFB67, DualJoining }, // tteh
        { 0x067E, 0xFB56, 0xFB58, 0xFB59, 0xFB57, DualJoining }, // peh
        { 0x0686, 0xFB7A, 0xFB7C, 0xFB7D, 0xFB7B, DualJoining }, // tcheh
        { 0x0687, 0xFB7E, 0xFB80, 0xFB81, 0xFB7F, DualJoining }, // tcheheh
        { 0x0688, 0xFB88, 0xFB88, 0xFB89, 0xFB89, RightJoining }, // ddal
        { 0x068E, 0xFB86, 0xFB86, 0xFB87, 0xFB87, RightJoining }, // dul
        { 0x0698, 0xFB8A, 0xFB8A, 0xFB8B, 0xFB8B, RightJoining }, // jeh
        { 0x06A9, 0xFB8E, 0xFB90, 0xFB91, 0xFB8F, DualJoining }, // keheh
        { 0x06AF, 0xFB92, 0xFB94, 0xFB95, 0xFB93, DualJoining }, // gaf
        { 0x06C0, 0xFBA4, 0xFBA4, 0xFBA5, 0xFBA5, RightJoining }, // heh with yeh above
        { 0x06D2, 0xFBAE, 0xFBAE, 0xFBAF, 0xFBAF, RightJoining }, // yeh barree
        { 0x06D4, 0x06D4, 0x06D4, 0x06D4, 0x06D4, NonJoining }, // full stop
        { 0x06D5, 0x06D5, 0x06D5, 0x06D5, 0x06D5, NonJoining }, // ae
        { 0x06EC, 0x06EC, 0x06EC, 0x06EC, 0x06EC, NonJoining },
    };

    const char16_t kLam = 0x0644;

    // An alef never joins the letter after it, so the ligature needs only two forms: isolated, and
    // final for when the lam joins the letter before.
    struct LamAlef {
        char16_t alef;
        char16_t final;
        char16_t isolated;
    };

    const LamAlef kLamAlef[] = {
        { 0x0622, 0xFEF6, 0xFEF5 },
        { 0x0623, 0xFEF8, 0xFEF7 },
        { 0x0625, 0xFEFA, 0xFEF9 },
        { 0x0627, 0xFEFC, 0xFEFB },
    };

    // Binary search, so a row added to kForms out of order could make letters impossible to find.
    // Returns null for a character without a row, which reshape then copies unchanged.
    const ArabicForms* formsOf(char16_t c)
    {
        const ArabicForms* end = kForms + sizeof(kForms) / sizeof(kForms[0]);
        const ArabicForms* it = std::lower_bound(kForms, end, c, [](const ArabicForms& f, char16_t v) { return f.letter < v; });
        return it != end && it->letter == c ? it : nullptr;
    }

    const LamAlef* lamAlefOf(char16_t alef)
    {
        for (const LamAlef& l : kLamAlef) {
            if (l.alef == alef)
                return &l;
        }
        return nullptr;
    }

    // Vowel signs and other combining marks of the Arabic block.
    bool isTransparent(char16_t c)
    {
        // 0x06EC is left out of the last range because kForms lists it as non-joining.
        return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4)
            || c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED && c != 0x06EC);
    }

    // The table decides first; a character in neither the table nor the mark ranges, such as a
    // space or a Latin letter, counts as non-joining and so breaks the connection between its
    // neighbours.
    Joining joiningOf(char16_t c)
    {
        if (const ArabicForms* forms = formsOf(c))
            return forms->joining;
        return isTransparent(c) ? Transparent : NonJoining;
    }

    // The nearest character before i (or after it, with step 1) that is not a transparent mark; -1
    // when there is none.
    int neighbour(const char16_t* text, int length, int i, int step)
    {
        // Both bounds are tested because step may be -1 or 1. The marks skipped here let a letter
        // with a vowel sign still connect to the next letter.
        for (int j = i + step; j >= 0 && j < length; j += step) {
            if (joiningOf(text[j]) != Transparent)
                return j;
        }
        return -1;
    }

    // Forward means towards the following character in text order. Right-joining letters fail this
    // test, so the letter after an alef starts a new connected group.
    bool joinsForward(char16_t c)
    {
        return joiningOf(c) == DualJoining;
    }

    bool joinsBackward(char16_t c)
    {
        Joining joining = joiningOf(c);
        return joining == DualJoining || joining == RightJoining;
    }

} // namespace

// True exactly for characters with a row in kForms. The combining marks accepted by isTransparent
// have none, so they give false.
bool ArabicReshaper::isArabic(char16_t c)
{
    return formsOf(c);
}

// Chooses each form from the neighbours in the source text, never from the shaped output. For
// 0x0628 0x0627 the first letter joins only forward and becomes 0xFE91, the second joins only
// backward and becomes 0xFE8E. The result is never longer than the input, and sourceIndex gets one
// strictly increasing entry per shaped character, which shapedOffset relies on.
std::u16string ArabicReshaper::reshape(const char16_t* text, int length, std::vector<int>* sourceIndex)
{
    std::u16string shaped;
    // Cleared before the early return, so that empty or null text does not leave the caller with
    // entries from an earlier call.
    if (sourceIndex)
        sourceIndex->clear();
    if (!text || length <= 0)
        return shaped;
    shaped.reserve(static_cast<size_t>(length));
    if (sourceIndex)
        sourceIndex->reserve(static_cast<size_t>(length));
    // A lone character is drawn as it is.
    if (length == 1) {
        // The table is bypassed here: 0x0628 alone stays 0x0628, while the same letter followed by
        // a space becomes its isolated form 0xFE8F.
        shaped.push_back(text[0]);
        if (sourceIndex)
            sourceIndex->push_back(0);
        return shaped;
    }
    for (int i = 0; i < length; ++i) {
        char16_t c = text[i];
        const ArabicForms* forms = formsOf(c);
        char16_t out = c;
        // Remembered before the ligature branch moves i, so that a ligature is recorded under its
        // lam and not its alef.
        int from = i;
        if (forms) {
            int before = neighbour(text, length, i, -1);
            // A connection needs both sides: the earlier letter must join forward and this one
            // backward.
            bool joinsPrevious = before >= 0 && joinsForward(text[before]) && joinsBackward(c);
            // Only an alef directly after the lam forms a ligature; a mark between them leaves
            // both to be shaped as separate letters. The length test keeps the look-ahead inside
            // the text.
            const LamAlef* ligature = c == kLam && i + 1 < length ? lamAlefOf(text[i + 1]) : nullptr;
            if (ligature) {
                out = joinsPrevious ? ligature->final : ligature->isolated;
                // Skips the alef, which the ligature already contains. For 0x0628 0x0644 0x0627
                // the output is 0xFE91 0xFEFC with source indices 0 and 1. A letter that follows
                // still finds the alef as its predecessor in the source and so does not join to
                // it.
                ++i;
            } else {
                int after = neighbour(text, length, i, 1);
                bool joinsNext = after >= 0 && joinsForward(c) && joinsBackward(text[after]);
                // Joined on both sides is medial, only to the previous letter final, only to the
                // next initial. A right-joining letter never has joinsNext set, so it ends up
                // final or isolated.
                if (joinsPrevious && joinsNext)
                    out = forms->medial;
                else if (joinsPrevious)
                    out = forms->final;
                else if (joinsNext)
                    out = forms->initial;
                else
                    out = forms->isolated;
            }
        }
        shaped.push_back(out);
        if (sourceIndex)
            sourceIndex->push_back(from);
    }
    return shaped;
}

int ArabicReshaper::shapedOffset(const std::vector<int>& sourceIndex, int source)
{
    // Binary search over the ascending indices. For lam, alef, beh the indices are 0 and 2, so
    // source position 1, inside the ligature, gives shaped offset 1, just after it. A negative
    // position gives 0.
    auto it = std::lower_bound(sourceIndex.begin(), sourceIndex.end(), source);
    return static_cast<int>(it - sourceIndex.begin());
}

} // namespace WebCore
