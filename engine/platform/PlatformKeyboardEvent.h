#pragma once

#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// A key event as the platform delivers it; the port builds it from its native event.
class PlatformKeyboardEvent {
public:
    enum Type { KeyDown,
        KeyUp,
        Char,
        RawKeyDown };

    PlatformKeyboardEvent(Type type, const String& text, const String& keyIdentifier, int windowsVirtualKeyCode, bool shiftKey = false, bool ctrlKey = false, bool altKey = false, bool metaKey = false, bool isAutoRepeat = false)
        : m_type(type)
        , m_text(text)
        , m_unmodifiedText(text)
        , m_keyIdentifier(keyIdentifier)
        , m_windowsVirtualKeyCode(windowsVirtualKeyCode)
        , m_shiftKey(shiftKey)
        , m_ctrlKey(ctrlKey)
        , m_altKey(altKey)
        , m_metaKey(metaKey)
        , m_autoRepeat(isAutoRepeat)
    {
    }

    // A handset key event (port): texts and virtual key from the handset key code.
    PlatformKeyboardEvent(uint16_t handsetKeyCode, Type);

    // Turns a key-down into a raw key-down (no text) or a character event (no key identifier,
    // no virtual key); in backward-compatibility mode only the type changes (port).
    void disambiguateKeyDownEvent(Type, bool backwardCompatibilityMode = false);
    static bool currentCapsLockState();

    Type type() const { return m_type; }
    const String& text() const { return m_text; }
    const String& unmodifiedText() const { return m_unmodifiedText; }
    const String& keyIdentifier() const { return m_keyIdentifier; }
    int windowsVirtualKeyCode() const { return m_windowsVirtualKeyCode; }
    bool shiftKey() const { return m_shiftKey; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool metaKey() const { return m_metaKey; }
    bool isAutoRepeat() const { return m_autoRepeat; }

private:
    Type m_type;
    String m_text;
    String m_unmodifiedText;
    String m_keyIdentifier;
    int m_windowsVirtualKeyCode;
    bool m_shiftKey;
    bool m_ctrlKey;
    bool m_altKey;
    bool m_metaKey;
    bool m_autoRepeat;
};

} // namespace WebCore
