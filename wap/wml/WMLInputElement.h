#pragma once

#include "engine/html/HTMLInputElement.h"

namespace WebCore {

// The input element of WML documents.
class WMLInputElement : public HTMLInputElement {
public:
    WMLInputElement(const QualifiedName& name, Document* document, HTMLFormElement* form = nullptr)
        : HTMLInputElement(name, document, form)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
