#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// One card of a deck. Only the current card is shown; it offers its do elements as softkeys
// and reacts to enter and timer events through its onenterforward, onenterbackward and
// ontimer targets.
class WmlCardElement : public WMLElement {
public:
    WmlCardElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    String title() const override { return substitutedAttribute("title"); }
    bool isCurrentCard() const;
    bool rendererIsNeeded() const override { return isCurrentCard(); }
    void attach() override;
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
    void clearBusyState();

private:
    bool m_busy { false };
    bool m_enteredForward { false };
    bool m_enteredBackward { false };
};

} // namespace WebCore
