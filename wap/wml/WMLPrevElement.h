#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// The prev task: one step back in the history.
class WMLPrevElement : public HTMLAnchorElement {
public:
    WMLPrevElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
    bool rendererIsNeeded() const override { return false; }
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
};

} // namespace WebCore
