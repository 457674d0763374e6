#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// The refresh task: runs its setvar children, then shows the current card again with the
// variables as they are now.
class WMLRefreshElement : public WMLElement {
public:
    WMLRefreshElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    bool handleWMLEvent(int kind, bool flag, bool* handled) override;

private:
    bool m_busy { false };
};

} // namespace WebCore
