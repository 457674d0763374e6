/*
 * Connects a button to its form: activation submits or resets the form according to type(), and on
 * submission only the button that was activated contributes its name and value.
 */
#include "engine/html/HTMLButtonElement.h"

#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/FormDataList.h"
#include "engine/html/HTMLFormElement.h"

namespace WebCore {

HTMLButtonElement::HTMLButtonElement(const QualifiedName& name, Document* document, HTMLFormElement* form)
    : HTMLFormControlElement(name, document, form)
{
}

String HTMLButtonElement::type() const
{
    // Case does not matter and unknown types submit: "RESET" gives "reset", while "foo" or no
    // attribute gives "submit".
    String type = getAttribute(HTMLNames::typeAttr).string().lower();
    if (type == "reset" || type == "button")
        return type;
    return "submit";
}

bool HTMLButtonElement::appendFormData(FormDataList& list, bool)
{
    if (type() != "submit" || name().isEmpty() || !isActivatedSubmit())
        return false;
    list.appendData(name(), value());
    return true;
}

void HTMLButtonElement::defaultEventHandler(Event* event)
{
    if (event->type() == eventNames().DOMActivateEvent && form() && !disabled()) {
        // Consumed for type "button" too, although nothing else happens then.
        event->setDefaultHandled();
        if (type() == "submit")
            form()->prepareSubmit(event, this);
        else if (type() == "reset")
            form()->reset();
        return;
    }
    HTMLFormControlElement::defaultEventHandler(event);
}

} // namespace WebCore
