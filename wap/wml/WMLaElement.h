#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// The a element of WML documents: a link whose href may hold variables, name a card of the
// deck or call a WMLScript function.
class WMLaElement : public HTMLAnchorElement {
public:
    WMLaElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
        setIsLink(true);
    }

    bool isWMLElement() const override { return true; }
    void parseMappedAttribute(MappedAttribute*) override;
    void defaultEventHandler(Event*) override;
};

} // namespace WebCore
