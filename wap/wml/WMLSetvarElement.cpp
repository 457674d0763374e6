/*
 * Declares the variable while the name attribute is parsed and assigns its value when an event
 * reaches the element.
 */
#include "wap/wml/WMLSetvarElement.h"

#include "engine/dom/Attribute.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"

namespace WebCore {

void WMLSetvarElement::parseMappedAttribute(MappedAttribute* attribute)
{
    WMLElement::parseMappedAttribute(attribute);
    if (!attribute->name().matches(HTMLNames::nameAttr))
        return;
    WMLDocument* document = wmlDocument();
    WMLBrowserContext* context = document ? document->browserContext() : nullptr;
    String variable = name();
    // A variable that exists already is left alone, so parsing a deck does not wipe its content.
    if (context && WMLBrowserContext::isValidVariableName(variable) && !context->hasVariable(variable))
        context->addVariable(variable, "", WMLBrowserContext::NoEscape);
}

bool WMLSetvarElement::handleWMLEvent(int, bool, bool*)
{
    WMLDocument* document = wmlDocument();
    WMLBrowserContext* context = document ? document->browserContext() : nullptr;
    String variable = name();
    if (!context || variable.isEmpty())
        return false;
    context->addVariable(variable, "", WMLBrowserContext::NoEscape);
    // The kind of event is not examined: whichever one arrives performs the assignment, and false
    // is returned even so.
    context->setVariable(variable, value());
    document->setVariablesChanged(true);
    return false;
}

} // namespace WebCore
