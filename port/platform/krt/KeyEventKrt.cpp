/*
 * Turns handset key codes into the engine's keyboard events. The constructor derives the typed
 * text and the virtual key from one code, and disambiguateKeyDownEvent later strips the half that
 * does not belong to the requested event type.
 */
#include "port/platform/krt/KeyEventKrt.h"

#include "engine/platform/PlatformKeyboardEvent.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

struct KeyMapping {
    uint16_t keyCode;
    int virtualKey;
};

// Handset keys with a virtual key of their own ("0" to "9" and "A" to "Z" are ranges).
static const KeyMapping s_keyMap[] = {
    { 8, 8 }, // backspace
    { 32, 32 }, // space
    { 42, 106 }, // "*": multiply
    { HandsetKeyLeft, 37 },
    { HandsetKeyUp, 38 },
    { HandsetKeyDown, 40 },
    { HandsetKeyRight, 39 },
    { 199, 20 }, // caps lock
    { 201, 18 }, // alt
    { 202, 41 }, // select
    { 204, 8 }, // the clear key: backspace
    { 212, 35 }, // end
    { 1112, 36 }, // home
    { 1231, 144 }, // num lock
    { HandsetKeySelect, 41 },
};

// Digits and capital letters are handled by range before the table is searched. "5" is 53 and
// gives 96 + 5 = 101, "A" stays 65, and "a" (97) is in neither, so it gives 0.
int windowsKeyCodeForKeyCode(uint16_t keyCode)
{
    if (keyCode >= '0' && keyCode <= '9')
        return 96 + (keyCode - '0');
    if (keyCode >= 'A' && keyCode <= 'Z')
        return keyCode;
    for (const KeyMapping& mapping : s_keyMap) {
        if (mapping.keyCode == keyCode)
            return mapping.virtualKey;
    }
    return 0;
}

String keyTextForKeyCode(uint16_t keyCode)
{
    switch (keyCode) {
    case HandsetKeyLeft:
    case HandsetKeyUp:
    case HandsetKeyDown:
    case HandsetKeyRight:
    case HandsetKeySelect:
        return String("");
    default:
        break;
    }
    // Other codes are taken directly as one UTF-16 unit, so 65 becomes "A".
    UChar character = keyCode;
    return String(&character, 1);
}

PlatformKeyboardEvent::PlatformKeyboardEvent(uint16_t handsetKeyCode, Type type)
    : m_type(type)
    , m_text(keyTextForKeyCode(handsetKeyCode))
    , m_unmodifiedText(m_text)
    , m_keyIdentifier(m_text)
    , m_windowsVirtualKeyCode(windowsKeyCodeForKeyCode(handsetKeyCode))
    , m_shiftKey(false)
    , m_ctrlKey(false)
    , m_altKey(false)
    , m_metaKey(false)
    , m_autoRepeat(false)
{
}

// A raw key down keeps its virtual key but loses its text; a character event keeps its text but
// loses identifier and virtual key. In backward compatibility mode only the type changes and both
// halves stay.
void PlatformKeyboardEvent::disambiguateKeyDownEvent(Type type, bool backwardCompatibilityMode)
{
    m_type = type;
    if (backwardCompatibilityMode)
        return;
    if (type == RawKeyDown) {
        m_text = String("");
        m_unmodifiedText = String("");
        return;
    }
    if (type == Char) {
        m_keyIdentifier = String("");
        m_windowsVirtualKeyCode = 0;
    }
}

bool PlatformKeyboardEvent::currentCapsLockState()
{
    notImplemented();
    return false;
}

} // namespace WebCore
