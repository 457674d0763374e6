#pragma once

#include "engine/html/HTMLOptionElement.h"

namespace WebCore {

// The option element of WML documents.
class WMLOptionElement : public HTMLOptionElement {
public:
    WMLOptionElement(const QualifiedName& name, Document* document)
        : HTMLOptionElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
