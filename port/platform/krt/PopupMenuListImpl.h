#pragma once

#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

#include <cstdint>

namespace WebCore {

class FrameView;
class PopupMenu;

// The platform's full-screen list window for one popup: at most one is current in the module.
class PopupMenuListImpl {
    WTF_MAKE_FAST_ALLOCATED;

public:
    // Becomes the current list; a list still shown is hidden through its client first.
    PopupMenuListImpl(PopupMenu*, bool multipleSelection);
    ~PopupMenuListImpl();

    static PopupMenuListImpl* current() { return s_current; }

    // Answers the main window, or -1 when a window cannot be made.
    int32_t createMainWindow();
    void show(const IntRect&, FrameView*, int index);
    // Adds the item at a client list index as the next row.
    void appendItem(const String& text, int listIndex, bool selected);
    void setItemDisabled(bool disabled, int row);

    PopupMenu* popup() const { return m_popup; }
    int32_t mainWindow() const { return m_mainWindow; }
    int32_t listControl() const { return m_listControl; }
    bool multipleSelection() const { return m_multipleSelection; }
    int rowCount() const { return static_cast<int>(m_rowItems.size()); }
    // The client's list index shown at a row, or -1.
    int listIndexOfRow(int row) const;

    // The list control's keys; answers 1 when the key was taken.
    int handleKey(int32_t key);

private:
    int32_t createSelfWindow(int32_t window, int width, int height);
    void closeWindows();
    void chooseCurrentRow();
    void chooseCheckedRows(bool checkAll);

    static PopupMenuListImpl* s_current;

    PopupMenu* m_popup;
    int32_t m_mainWindow { -1 };
    int32_t m_listControl { -1 };
    int32_t m_unused { -1 };
    bool m_multipleSelection;
    Vector<int> m_rowItems;
};

} // namespace WebCore
