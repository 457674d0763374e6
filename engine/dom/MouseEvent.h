/*
 * Defines the mouse event: a UIEvent with screen and client positions, modifier keys, the button
 * and an optional second node. Node::dispatchMouseEvent builds real ones through create, passing
 * the click count as detail, and Node::dispatchSimulatedClick uses createSimulated. The input
 * values have no setters.
 */
#pragma once

#include "engine/dom/UIEvent.h"

namespace WebCore {

class MouseEvent : public UIEvent {
public:
    static PassRefPtr<MouseEvent> create(const AtomicString& type, bool canBubble, bool cancelable, int detail, int screenX, int screenY, int clientX, int clientY, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey, unsigned short button, Node* relatedTarget = nullptr)
    {
        return adoptRef(new MouseEvent(type, canBubble, cancelable, detail, screenX, screenY, clientX, clientY, ctrlKey, altKey, shiftKey, metaKey, button, relatedTarget));
    }
    // Keeps the underlying event, which may be a key press, so that a handler can trace the click
    // back to its cause.
    static PassRefPtr<MouseEvent> createSimulated(const AtomicString& type, PassRefPtr<Event> underlying);

    int screenX() const { return m_screenX; }
    int screenY() const { return m_screenY; }
    int clientX() const { return m_clientX; }
    int clientY() const { return m_clientY; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool shiftKey() const { return m_shiftKey; }
    bool metaKey() const { return m_metaKey; }
    unsigned short button() const { return m_button; }
    // Null when the event involves no second node, as for simulated events.
    Node* relatedTarget() const { return m_relatedTarget.get(); }
    bool isSimulated() const { return m_isSimulated; }
    bool isMouseEvent() const override { return true; }

private:
    MouseEvent(const AtomicString& type, bool canBubble, bool cancelable, int detail, int screenX, int screenY, int clientX, int clientY, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey, unsigned short button, Node* relatedTarget);

    int m_screenX;
    int m_screenY;
    int m_clientX;
    int m_clientY;
    bool m_ctrlKey;
    bool m_altKey;
    bool m_shiftKey;
    bool m_metaKey;
    unsigned short m_button;
    // False unless createSimulated made the event; handlers can use it to tell that the zero
    // coordinates are not a real position.
    bool m_isSimulated { false };
    // Owned, so the node stays valid even if a listener takes it out of the tree.
    RefPtr<Node> m_relatedTarget;
};

} // namespace WebCore
