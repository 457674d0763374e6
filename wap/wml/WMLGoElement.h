#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// The go task: goes to its href (variables substituted and escaped), a card of this deck or another URL.
class WMLGoElement : public HTMLAnchorElement {
public:
    WMLGoElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
    bool rendererIsNeeded() const override { return false; }
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
};

} // namespace WebCore
