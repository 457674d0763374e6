#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// An anchor whose task (go, prev or refresh) is its child: a link while it has one.
class WMLAnchorElement : public HTMLAnchorElement {
public:
    WMLAnchorElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
    // The first go, prev or refresh child.
    Element* task() const;
    void finishParsingChildren() override;
    void childrenChanged(bool changedByParser) override;
    // Activating the link runs its task.
    void defaultEventHandler(Event*) override;
};

} // namespace WebCore
