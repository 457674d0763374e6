#pragma once

#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// What a text control hands the native editor: its value, the format rules and the window.
struct PlatformTextEditorAttributes {
    int32_t maxLength;
    String text;
    String inputFormatMask;
    String unescapedMask;
    char modeLetter;
    uint8_t characterSet;
    int32_t inputLanguage;
    uint16_t colors[3];
    float fontSize;
    uint8_t isInline;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t inlineWindow;
    uint8_t isPassword;
    uint8_t isMultiLine;
    uint8_t inputMode;
    uint8_t letterCase;
    uint8_t prediction;
    int32_t hostWindow;
};

// The two families of native edit controls: family 2 serves password fields.
enum EditControlFamily : uint8_t {
    EditControlFamilyPlain = 1,
    EditControlFamilySecret = 2,
};

class PlatformTextEditor {
public:
    static const int32_t defaultMaxLength = 1024;

    // Fills the defaults, with the given platform language as input language.
    static void defaultAttributes(PlatformTextEditorAttributes&, int32_t platformLanguage);
    // Phase 0 derives length, mode letter, input mode and case from the mask.
    static void applyInputFormat(PlatformTextEditorAttributes&, int phase);

    // The platform's input mode and letter case for the attribute values.
    static int platformInputMode(uint8_t inputMode);
    static int platformLetterCase(uint8_t letterCase);
    // The platform's allowed-character mask for a character-set selector.
    static int allowedCharacterMask(uint8_t characterSet, EditControlFamily);
    // The family of the edit control that edits a field.
    static EditControlFamily controlFamily(const PlatformTextEditorAttributes&);
    // The maximum length given to the edit control: 0 when none is set.
    static int32_t controlMaxLength(const PlatformTextEditorAttributes&);
    // The mask without its escaping backslashes.
    static String unescapeMask(const String& mask);
};

} // namespace WebCore
