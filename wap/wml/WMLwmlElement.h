#pragma once

#include "engine/html/HTMLHtmlElement.h"

namespace WebCore {

// The root of a deck.
class WMLwmlElement : public HTMLHtmlElement {
public:
    WMLwmlElement(const QualifiedName& name, Document* document)
        : HTMLHtmlElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
