#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// The noop task: does nothing (inside a do it hides the template's do of the same name or type).
class WMLNoopElement : public WMLElement {
public:
    WMLNoopElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }
};

} // namespace WebCore
