#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// An anchor whose task (go, prev or refresh) is its child.
class WMLAnchorElement : public HTMLAnchorElement {
public:
    WMLAnchorElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
};

} // namespace WebCore
