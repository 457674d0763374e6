// The platform list window of a popup: rows are the client's items without separators, and
// the row-to-item map turns the row the user chose back into the client's list index.
#include "port/platform/krt/PopupMenuListImpl.h"

#include "engine/platform/PopupMenu.h"
#include "engine/platform/PopupMenuClient.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalUiControl.h"
#include "port/platform/krt/ListBoxWindowMgr.h"

#include <string>

namespace WebCore {

namespace {

    const uint32_t mainWindowStyle = 0x400041;
    const uint32_t singleListStyle = 0x480004;
    const uint32_t multipleListStyle = 0x480002;
    const int listRows = 8;
    const int32_t keyEnd = 212;
    const int32_t keyConfirm = 1226;
    const int32_t keyBack = 1227;
    const int32_t keySoftLeft = 1482;
    const int32_t keySoftRight = 1483;
    const char emptyListText[] = "-----NO ITEMS IN LIST-----";
    const char defaultTitle[] = "Select Item From List";

    std::u16string zeroTerminated(const String& text)
    {
        return text.toU16();
    }

} // namespace

PopupMenuListImpl* PopupMenuListImpl::s_current = nullptr;

PopupMenuListImpl::PopupMenuListImpl(PopupMenu* popup, bool multipleSelection)
    : m_popup(popup)
    , m_multipleSelection(multipleSelection)
{
    if (s_current && s_current->m_popup->client())
        s_current->m_popup->client()->hidePopup();
    // Tested again because the client's hidePopup() may already have deleted the old list, whose
    // destructor clears s_current. If it did not, or there is no client, the popup is hidden
    // directly.
    if (s_current)
        s_current->m_popup->hide();
    s_current = this;
}

PopupMenuListImpl::~PopupMenuListImpl()
{
    if (s_current == this)
        s_current = nullptr;
    closeWindows();
}

void PopupMenuListImpl::closeWindows()
{
    // The list control is closed before the main window that holds it.
    if (QVBalIsWindowValid(m_listControl))
        QVBalCloseWindow(m_listControl, __FILE__, __LINE__);
    if (QVBalIsWindowValid(m_mainWindow))
        QVBalCloseWindow(m_mainWindow, __FILE__, __LINE__);
    m_listControl = -1;
    m_mainWindow = -1;
}

int32_t PopupMenuListImpl::createMainWindow()
{
    int width = 0;
    int height = 0;
    QVBalGetScreenSize(&width, &height);
    int32_t window = QVBalCreateListMainWindow(width, height, mainWindowStyle, ListBoxWindowMgr::mainWindowHandlers());
    if (window == -1) {
        QVBalDebug(QVBAL_TRACE_ERROR, "popup menu list impl createMainWindow:Window creation failed \n");
        return -1;
    }
    PopupMenuClient* client = m_popup->client();
    String title = client ? client->popupTitle() : String();
    // The temporary string lives until the whole call ends, so the pointer into it stays valid for
    // the platform.
    QVBalSetMainWindowTitle(window, reinterpret_cast<const uint16_t*>(zeroTerminated(title.isEmpty() ? String(defaultTitle) : title).c_str()));
    int32_t list = createSelfWindow(window, width, height);
    if (list == -1) {
        QVBalCloseWindow(window, __FILE__, __LINE__);
        return -1;
    }
    // The members are set only once both windows exist; a failure before this leaves them as they
    // were, with the new main window closed again.
    m_mainWindow = window;
    m_listControl = list;
    m_rowItems.clear();
    return window;
}

int32_t PopupMenuListImpl::createSelfWindow(int32_t window, int width, int height)
{
    uint32_t style = m_multipleSelection ? multipleListStyle : singleListStyle;
    int32_t list = QVBalCreateList(window, style, listRows, 0, 0, width, height, ListBoxWindowMgr::listControlHandlers());
    if (list == -1)
        QVBalDebug(QVBAL_TRACE_ERROR, "popup menu list impl createSelfWindow:Window creation failed \n");
    return list;
}

void PopupMenuListImpl::appendItem(const String& text, int listIndex, bool selected)
{
    if (!QVBalIsWindowValid(m_listControl))
        return;
    // An empty text is shown as a single space, so the item still gets its row.
    std::u16string shown = zeroTerminated(text.isEmpty() ? String(" ") : text);
    int row = QVBalListAppendItem(m_listControl, reinterpret_cast<const uint16_t*>(shown.c_str()));
    // An item is recorded only when the platform put it at the next expected row, which keeps rows
    // and map in step. Items 0 and 2 around a separator give the map {0, 2}, so row 1 answers item
    // 2.
    if (row != rowCount())
        return;
    m_rowItems.push_back(listIndex);
    if (m_multipleSelection)
        QVBalListSetItemCheck(m_listControl, selected, row);
}

void PopupMenuListImpl::setItemDisabled(bool disabled, int row)
{
    // Works one way only: a call with false changes nothing.
    if (!disabled)
        return;
    QVBalListSetItemSelectable(m_listControl, 0, row);
}

int PopupMenuListImpl::listIndexOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return m_rowItems[row];
}

void PopupMenuListImpl::show(const IntRect&, FrameView*, int index)
{
    if (m_mainWindow == -1 || m_listControl == -1)
        return;
    if (m_rowItems.empty())
        QVBalListSetEmptyText(m_listControl, reinterpret_cast<const uint16_t*>(zeroTerminated(emptyListText).c_str()));
    else if (!m_multipleSelection) {
        // The index is the client's, so its row has to be searched for: with the map {0, 2}, index
        // 2 selects row 1. An index without a row, such as a separator's, selects row 0. Multiple
        // lists skip this, as appendItem has set their checks.
        int row = 0;
        for (int r = 0; r < rowCount(); ++r) {
            if (m_rowItems[r] == index)
                row = r;
        }
        QVBalListSelectItem(m_listControl, row);
    }
    QVBalSetTopWindow(m_listControl);
    QVBalInvalidateWindow(m_mainWindow);
    QVBalUpdateWindow(m_mainWindow);
    QVBalInvalidateWindow(m_listControl);
    QVBalUpdateWindow(m_listControl);
}

void PopupMenuListImpl::chooseCurrentRow()
{
    PopupMenuClient* client = m_popup->client();
    int row = QVBalListCurrentItem(m_listControl);
    // A negative current row counts as row 0. A disabled item or a label chooses nothing, though
    // handleKey still closes the list.
    int listIndex = listIndexOfRow(row < 0 ? 0 : row);
    if (!client || listIndex < 0 || !client->itemIsEnabled(listIndex) || client->itemIsLabel(listIndex))
        return;
    client->setTextFromItem(listIndex);
    client->valueChanged(listIndex, true);
}

void PopupMenuListImpl::chooseCheckedRows(bool checkAll)
{
    PopupMenuClient* client = m_popup->client();
    if (!client || m_rowItems.empty())
        return;
    Vector<int> chosen;
    for (int row = 0; row < rowCount(); ++row) {
        int listIndex = m_rowItems[row];
        if (!client->itemIsEnabled(listIndex) || client->itemIsLabel(listIndex))
            continue;
        // Checking the row first lets the test below collect it like a row the user checked;
        // disabled items and labels were skipped above.
        if (checkAll)
            QVBalListSetItemCheck(m_listControl, 1, row);
        if (QVBalListItemChecked(m_listControl, row))
            chosen.push_back(listIndex);
    }
    if (chosen.empty()) {
        // An index of -1 tells the client that nothing is chosen.
        client->valueChanged(-1, true);
        return;
    }
    // Change handlers may delete this list, so the loop uses only the local vector and client, and
    // the rows are read beforehand.
    for (int listIndex : chosen)
        client->valueChanged(listIndex, true);
}

// Back and end close without a choice; confirm and left soft key choose, then close. The right
// soft key checks all rows of a multiple list before choosing, and is taken without effect in a
// single one. Other keys answer 0.
int PopupMenuListImpl::handleKey(int32_t key)
{
    bool confirm = key == keyConfirm || key == keySoftLeft;
    bool selectAll = key == keySoftRight && m_multipleSelection;
    if (key == keyBack || key == keyEnd) {
        if (PopupMenuClient* client = m_popup->client())
            client->hidePopup();
        return 1;
    }
    if (!confirm && !selectAll)
        return key == keySoftRight ? 1 : 0;

    // On an empty list a confirm key reports no change and just closes the popup.
    bool empty = m_rowItems.empty();
    if (!empty && m_multipleSelection)
        chooseCheckedRows(selectAll);
    else if (!empty)
        chooseCurrentRow();
    // The client's change handlers may have hidden this list already.
    if (s_current != this)
        return 1;
    // The test above compares only the pointer; members may be read from here on, once this list
    // is known to be still current.
    if (!QVBalIsWindowValid(m_listControl) || !QVBalIsWindowShown(m_listControl))
        return 1;
    if (PopupMenuClient* client = m_popup->client())
        client->hidePopup();
    return 1;
}

} // namespace WebCore
