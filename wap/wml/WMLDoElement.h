#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// A do element: a softkey whose task is its child.
class WMLDoElement : public WMLElement {
public:
    WMLDoElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    String name() const { return getAttribute(String("name")); }
    String type() const { return getAttribute(String("type")); }
    // The label attribute (variables substituted), else a label for the type.
    String label() const;
    bool containsNoop() const;
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;

    // Offers the do elements below root as softkeys, in document order.
    static void registerSoftkeysBelow(WMLDocument*, Node* root);
};

} // namespace WebCore
