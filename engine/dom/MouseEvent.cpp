/*
 * Builds mouse events, either from full input data or as simulated ones that stand in for a click
 * made without a mouse.
 */
#include "engine/dom/MouseEvent.h"

#include "engine/dom/Node.h"

namespace WebCore {

MouseEvent::MouseEvent(const AtomicString& type, bool canBubble, bool cancelable, int detail, int screenX, int screenY, int clientX, int clientY, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey, unsigned short button, Node* relatedTarget)
    : UIEvent(type, canBubble, cancelable, detail)
    , m_screenX(screenX)
    , m_screenY(screenY)
    , m_clientX(clientX)
    , m_clientY(clientY)
    , m_ctrlKey(ctrlKey)
    , m_altKey(altKey)
    , m_shiftKey(shiftKey)
    , m_metaKey(metaKey)
    , m_button(button)
    , m_relatedTarget(relatedTarget)
{
}

// The event bubbles, can be cancelled and has a detail of 1, like a single click; coordinates,
// button and modifiers are zero or false.
PassRefPtr<MouseEvent> MouseEvent::createSimulated(const AtomicString& type, PassRefPtr<Event> underlying)
{
    RefPtr<MouseEvent> event = adoptRef(new MouseEvent(type, true, true, 1, 0, 0, 0, 0, false, false, false, false, 0, nullptr));
    // Set afterwards because the constructor takes no such argument.
    event->m_isSimulated = true;
    event->setUnderlyingEvent(underlying);
    return event.release();
}

} // namespace WebCore
