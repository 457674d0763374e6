/*
 * Resolves, tracks and follows hyperlinks. Attribute parsing sets the link flag from href, and
 * both focus and event handling depend on that flag: an anchor without href behaves like a plain
 * element. Activation resolves the address against the document and hands it with a target to the
 * frame's loader.
 */
#include "engine/html/HTMLAnchorElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "engine/dom/MouseEvent.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

using namespace HTMLNames;

KURL HTMLAnchorElement::href() const
{
    const AtomicString& value = getAttribute(hrefAttr);
    if (value.isNull())
        return KURL();
    return document()->completeURL(value.string().stripWhiteSpace());
}

void HTMLAnchorElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(hrefAttr)) {
        // Only a missing href ends the link; an empty one, href="", still counts.
        setIsLink(!attribute->isNull());
        setChanged();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

bool HTMLAnchorElement::isURLAttribute(Attribute* attribute) const { return attribute->name().matches(hrefAttr); }

bool HTMLAnchorElement::isFocusable() const
{
    if (isLink())
        return true;
    return HTMLElement::isFocusable();
}

void HTMLAnchorElement::defaultEventHandler(Event* event)
{
    if (!isLink()) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    bool activate = event->type() == eventNames().DOMActivateEvent;
    if (event->type() == eventNames().keydownEvent && event->isKeyboardEvent())
        activate = static_cast<KeyboardEvent*>(event)->keyIdentifier() == "Enter";
    if (!activate) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    // The event is consumed before the frame is checked, so a document without a frame swallows
    // the activation and loads nothing.
    event->setDefaultHandled();
    Frame* frame = document()->frame();
    if (!frame)
        return;
    String url = getAttribute(hrefAttr).string().stripWhiteSpace();
    String frameTarget = target();
    // The anchor's own target wins over the document's default.
    if (frameTarget.isEmpty())
        frameTarget = document()->baseTarget();
    frame->loader()->urlSelected(document()->completeURL(url), frameTarget, event, true);
}

void HTMLAnchorElement::accessKeyAction(bool) { dispatchSimulatedClick(nullptr); }

} // namespace WebCore
