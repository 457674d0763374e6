/*
 * Defines the event for key input: a UIEvent that adds the key's identifier, its key and character
 * codes and the state of four modifier keys. The values are set at construction and have no
 * setters, so listeners along the path read the same ones.
 */
#pragma once

#include "engine/dom/UIEvent.h"
#include "engine/wtf/String.h"

namespace WebCore {

class KeyboardEvent : public UIEvent {
public:
    // The modifiers default to not pressed, so a caller with a plain key can stop after charCode.
    static PassRefPtr<KeyboardEvent> create(const AtomicString& type, bool canBubble, bool cancelable, const String& keyIdentifier, int keyCode, int charCode, bool ctrlKey = false, bool altKey = false, bool shiftKey = false, bool metaKey = false)
    {
        return adoptRef(new KeyboardEvent(type, canBubble, cancelable, keyIdentifier, keyCode, charCode, ctrlKey, altKey, shiftKey, metaKey));
    }

    // "Up", "Enter", "U+0041" ...
    const String& keyIdentifier() const { return m_keyIdentifier; }
    int keyCode() const { return m_keyCode; }
    int charCode() const { return m_charCode; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool shiftKey() const { return m_shiftKey; }
    bool metaKey() const { return m_metaKey; }
    // Lets code holding a plain Event* check the kind before casting down to KeyboardEvent.
    bool isKeyboardEvent() const override { return true; }

private:
    // Passes 0 as the UIEvent detail, since a key press has no click count to carry.
    KeyboardEvent(const AtomicString& type, bool canBubble, bool cancelable, const String& keyIdentifier, int keyCode, int charCode, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey)
        : UIEvent(type, canBubble, cancelable, 0)
        , m_keyIdentifier(keyIdentifier)
        , m_keyCode(keyCode)
        , m_charCode(charCode)
        , m_ctrlKey(ctrlKey)
        , m_altKey(altKey)
        , m_shiftKey(shiftKey)
        , m_metaKey(metaKey)
    {
    }

    String m_keyIdentifier;
    int m_keyCode;
    int m_charCode;
    bool m_ctrlKey;
    bool m_altKey;
    bool m_shiftKey;
    bool m_metaKey;
};

} // namespace WebCore
