/*
 * Describes a menu entry by type, action number, title and optional submenu, with the platform's
 * own data passed as untyped pointers.
 */
#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

class ContextMenu;

enum ContextMenuItemType { ActionType,
    SeparatorType,
    SubmenuType };
typedef int ContextMenuAction;
typedef void* PlatformMenuItemDescription;
// Both descriptions are void*, so the compiler cannot catch one passed for the other.
typedef void* PlatformMenuDescription;

// One entry of a context menu; the port keeps what it shows (implemented by the port).
class ContextMenuItem {
public:
    // A ContextMenu* picks the constructor below, and a literal nullptr is ambiguous between the
    // two.
    ContextMenuItem(PlatformMenuItemDescription);
    ContextMenuItem(ContextMenu* subMenu = nullptr);
    ContextMenuItem(ContextMenuItemType, ContextMenuAction, const String& title, ContextMenu* subMenu = nullptr);
    ~ContextMenuItem();

    PlatformMenuItemDescription releasePlatformDescription();
    ContextMenuItemType type() const;
    void setType(ContextMenuItemType);
    ContextMenuAction action() const;
    void setAction(ContextMenuAction);
    String title() const;
    void setTitle(const String&);
    PlatformMenuDescription platformSubMenu() const;
    void setSubMenu(ContextMenu*);
    void setChecked(bool = true);
    void setEnabled(bool = true);
};

} // namespace WebCore
