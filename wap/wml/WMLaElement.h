#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// The a element of WML documents: a link whose href may hold variables.
class WMLaElement : public HTMLAnchorElement {
public:
    WMLaElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
