#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// A name and value sent with the request of the enclosing go task.
class WMLPostfieldElement : public WMLElement {
public:
    WMLPostfieldElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    String name() const { return substitutedAttribute("name"); }
    String value() const { return substitutedAttribute("value"); }
};

} // namespace WebCore
