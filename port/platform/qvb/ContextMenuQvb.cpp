#include "engine/platform/ContextMenu.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// The handset shows no context menus: a menu only remembers what it was made for.

ContextMenu::ContextMenu(const HitTestResult& result)
    : m_hitTestResult(result)
{
    notImplemented();
}

ContextMenu::ContextMenu(const HitTestResult& result, const PlatformMenuDescription menu)
    : m_hitTestResult(result)
    , m_platformDescription(menu)
{
    notImplemented();
}

ContextMenu::~ContextMenu() { notImplemented(); }

void ContextMenu::appendItem(ContextMenuItem&) { notImplemented(); }

} // namespace WebCore
