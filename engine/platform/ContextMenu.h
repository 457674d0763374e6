#pragma once

#include "engine/dom/Element.h"
#include "engine/platform/ContextMenuItem.h"
#include "engine/rendering/HitTestResult.h"

namespace WebCore {

// The menu of actions for what lies under a point; the port decides what it shows
// (implemented by the port).
class ContextMenu {
public:
    ContextMenu(const HitTestResult&);
    ContextMenu(const HitTestResult&, const PlatformMenuDescription);
    ~ContextMenu();

    const HitTestResult& hitTestResult() const { return m_hitTestResult; }
    PlatformMenuDescription platformDescription() const { return m_platformDescription; }
    void appendItem(ContextMenuItem&);

private:
    HitTestResult m_hitTestResult;
    PlatformMenuDescription m_platformDescription { nullptr };
};

} // namespace WebCore
