#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// The deck-level template: its do elements are offered on every card (a card's own do of the
// same name or type replaces one), and its event targets apply when the card has none.
class WMLTemplateElement : public WMLElement {
public:
    WMLTemplateElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    void attach() override;
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
};

} // namespace WebCore
