#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

// An element kept in the tree but never displayed, nor anything inside it.
class HTMLDummyElement : public HTMLElement {
public:
    HTMLDummyElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }

    bool rendererIsNeeded() const override { return false; }
};

} // namespace WebCore
