#pragma once

#include "engine/html/HTMLSelectElement.h"

namespace WebCore {

// The select element of WML documents.
class WMLSelectElement : public HTMLSelectElement {
public:
    WMLSelectElement(const QualifiedName& name, Document* document, HTMLFormElement* form = nullptr)
        : HTMLSelectElement(name, document, form)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
