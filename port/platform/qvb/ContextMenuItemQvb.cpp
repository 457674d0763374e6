/*
 * Gives every context menu item operation a body that calls notImplemented() and drops its
 * arguments. Setters therefore have no effect on getters, which answer fixed values: a null
 * description or submenu, an empty title and action 0. Code that builds a menu can run through
 * these calls, but must not expect to read back what it set.
 */
#include "engine/platform/ContextMenuItem.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// The handset shows no context menus: an item keeps nothing.

ContextMenuItem::ContextMenuItem(PlatformMenuItemDescription) { notImplemented(); }

ContextMenuItem::ContextMenuItem(ContextMenu*) { notImplemented(); }

ContextMenuItem::ContextMenuItem(ContextMenuItemType, ContextMenuAction, const String&, ContextMenu*) { notImplemented(); }

ContextMenuItem::~ContextMenuItem() { notImplemented(); }

PlatformMenuItemDescription ContextMenuItem::releasePlatformDescription()
{
    notImplemented();
    return nullptr;
}

ContextMenuItemType ContextMenuItem::type() const
{
    notImplemented();
    // The answer is the same for items constructed or set with another type.
    return ActionType;
}

void ContextMenuItem::setType(ContextMenuItemType) { notImplemented(); }

ContextMenuAction ContextMenuItem::action() const
{
    notImplemented();
    return 0;
}

void ContextMenuItem::setAction(ContextMenuAction) { notImplemented(); }

String ContextMenuItem::title() const
{
    notImplemented();
    return String("");
}

void ContextMenuItem::setTitle(const String&) { notImplemented(); }

PlatformMenuDescription ContextMenuItem::platformSubMenu() const
{
    notImplemented();
    return nullptr;
}

void ContextMenuItem::setSubMenu(ContextMenu*) { notImplemented(); }

void ContextMenuItem::setChecked(bool) { notImplemented(); }

void ContextMenuItem::setEnabled(bool) { notImplemented(); }

} // namespace WebCore
