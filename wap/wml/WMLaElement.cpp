/*
 * Prefetches a script unit when the href is parsed and follows the link on activation, either by
 * calling the script function or by going to the target. Variables are substituted at both
 * moments, since they may change in between.
 */
#include "wap/wml/WMLaElement.h"

#include "engine/dom/Attribute.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLGoElement.h"

namespace WebCore {

void WMLaElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (!attribute->name().matches(HTMLNames::hrefAttr)) {
        HTMLElement::parseMappedAttribute(attribute);
        return;
    }
    WMLDocument* document = WMLDocument::from(this->document());
    if (!document || attribute->isNull())
        return;
    KURL url = document->completeURL(substituteVariables(document->frame(), attribute->value(), WMLBrowserContext::Escape));
    // The part after '#' carries the call, so a script URL without one is not fetched ahead.
    if (isWMLScriptURL(url) && url.hasRef())
        document->prefetchScript(url);
}

void WMLaElement::defaultEventHandler(Event* event)
{
    bool activate = event->type() == eventNames().DOMActivateEvent;
    // Among key presses only Enter activates the link; other events go on to the base handler.
    if (event->type() == eventNames().keydownEvent && event->isKeyboardEvent())
        activate = static_cast<KeyboardEvent*>(event)->keyIdentifier() == "Enter";
    WMLDocument* document = WMLDocument::from(this->document());
    if (!activate || !document) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    // An activation is consumed here even when the href turns out empty.
    event->setDefaultHandled();
    String href = substituteVariables(document->frame(), getAttribute(HTMLNames::hrefAttr), WMLBrowserContext::Escape).stripWhiteSpace();
    if (href.isEmpty())
        return;
    KURL url = document->completeURL(href);
    if (href.find('#') >= 0 && isWMLScriptURL(url)) {
        document->callScript(url, false);
        return;
    }
    // The target is passed as written after substitution, not as the completed URL that a script
    // call gets.
    document->goToTarget(href, true, false);
}

} // namespace WebCore
