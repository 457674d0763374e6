/*
 * Gives a group's label and disabled state straight from its attributes; disabled counts by
 * presence, whatever its value.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class HTMLOptGroupElement : public HTMLElement {
public:
    HTMLOptGroupElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String label() const { return getAttribute(HTMLNames::labelAttr); }
    bool disabled() const { return hasAttribute(HTMLNames::disabledAttr); }
};

} // namespace WebCore
