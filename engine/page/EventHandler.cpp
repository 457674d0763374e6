#include "engine/page/EventHandler.h"

#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "engine/html/HTMLElement.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/PlatformKeyboardEvent.h"

namespace WebCore {

EventHandler::EventHandler(Frame* frame)
    : m_frame(frame)
{
}

Node* EventHandler::eventTargetNodeForKeyboard() const
{
    Document* document = m_frame->document();
    if (!document)
        return nullptr;
    if (Node* focused = document->focusedNode())
        return focused;
    if (Node* body = document->body())
        return body;
    return document->documentElement();
}

bool EventHandler::keyEvent(const PlatformKeyboardEvent& platformEvent)
{
    RefPtr<Node> target = eventTargetNodeForKeyboard();
    if (!target)
        return false;
    bool down = platformEvent.type() != PlatformKeyboardEvent::KeyUp;
    const AtomicString& type = down ? eventNames().keydownEvent : eventNames().keyupEvent;
    RefPtr<KeyboardEvent> event = KeyboardEvent::create(type, true, true, platformEvent.keyIdentifier(), platformEvent.windowsVirtualKeyCode(), 0, platformEvent.ctrlKey(), platformEvent.altKey(), platformEvent.shiftKey(), platformEvent.metaKey());
    target->dispatchEvent(event);
    bool handled = event->defaultPrevented() || event->defaultHandled();
    if (!down)
        return handled;
    if (!handled && !platformEvent.text().isEmpty()) {
        RefPtr<KeyboardEvent> press = KeyboardEvent::create(eventNames().keypressEvent, true, true, platformEvent.keyIdentifier(), platformEvent.windowsVirtualKeyCode(), platformEvent.text()[0], platformEvent.ctrlKey(), platformEvent.altKey(), platformEvent.shiftKey(), platformEvent.metaKey());
        target->dispatchEvent(press);
        handled = press->defaultPrevented() || press->defaultHandled();
    }
    if (!handled && platformEvent.keyIdentifier() == "U+0009" && m_frame->page()) {
        m_frame->page()->focusController()->setFocusedFrame(m_frame);
        return m_frame->page()->focusController()->advanceFocus(platformEvent.shiftKey() ? FocusDirectionBackward : FocusDirectionForward, event.get());
    }
    return handled;
}

} // namespace WebCore
