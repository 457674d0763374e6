#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// Binds an intrinsic event (onenterforward, onenterbackward, ontimer, onpick) to the task inside.
class WMLOneventElement : public WMLElement {
public:
    WMLOneventElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
};

} // namespace WebCore
