/*
 * Makes an anchor a link only while it has a task child, and turns activation into running that
 * task. The link state is recomputed when parsing ends and after changes made outside the parser,
 * whereas activation looks the task up afresh.
 */
#include "wap/wml/WMLAnchorElement.h"

#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

Element* WMLAnchorElement::task() const
{
    for (Node* child = firstChild(); child; child = child->nextSibling()) {
        if (!child->isElementNode())
            continue;
        const String& name = static_cast<Element*>(child)->localName();
        if (name == "go" || name == "prev" || name == "refresh")
            return static_cast<Element*>(child);
    }
    return nullptr;
}

void WMLAnchorElement::finishParsingChildren()
{
    HTMLAnchorElement::finishParsingChildren();
    setIsLink(task());
    setChanged();
}

void WMLAnchorElement::childrenChanged(bool changedByParser)
{
    HTMLAnchorElement::childrenChanged(changedByParser);
    if (!changedByParser)
        setIsLink(task());
}

void WMLAnchorElement::defaultEventHandler(Event* event)
{
    // The reference keeps the task alive even if running it takes the element out of the tree.
    RefPtr<Element> task = this->task();
    bool activate = event->type() == eventNames().DOMActivateEvent;
    if (event->type() == eventNames().keydownEvent && event->isKeyboardEvent())
        activate = static_cast<KeyboardEvent*>(event)->keyIdentifier() == "Enter";
    // Without a task or an activation the event goes straight to HTMLElement, bypassing
    // HTMLAnchorElement's own handler.
    if (!task || !activate) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    event->setDefaultHandled();
    bool handled = false;
    task->handleWMLEvent(WMLSoftkeyEvent, true, &handled);
}

} // namespace WebCore
