// The engine's popup over the platform's list window.
#include "engine/platform/PopupMenu.h"

#include "engine/platform/PopupMenuClient.h"
#include "port/platform/krt/PopupMenuListImpl.h"

#include <algorithm>

namespace WebCore {

namespace {

    const int maxListItems = 1000;

} // namespace

PassRefPtr<PopupMenu> PopupMenu::create(PopupMenuClient* client, bool multipleSelection)
{
    return adoptRef(new PopupMenu(client, multipleSelection));
}

PopupMenu::PopupMenu(PopupMenuClient* client, bool multipleSelection)
    : m_client(client)
    , m_multipleSelection(multipleSelection)
{
}

PopupMenu::~PopupMenu()
{
    hide();
}

void PopupMenu::disconnectClient()
{
    // Cleared before hiding, so that taking the list down cannot reach the client through this
    // popup.
    m_client = nullptr;
    hide();
}

void PopupMenu::show(const IntRect& rect, FrameView* view, int index)
{
    if (!m_client || (m_list && m_list->mainWindow() != -1))
        return;
    if (!m_list)
        m_list = new PopupMenuListImpl(this, m_multipleSelection);
    if (m_list->createMainWindow() == -1) {
        hide();
        return;
    }
    // Rows can be added only now: createMainWindow makes the list control and empties the row map.
    populate();
    m_list->show(rect, view, index);
}

void PopupMenu::hide()
{
    // The member is cleared before the delete, so a nested hide() finds null and does not delete
    // twice.
    PopupMenuListImpl* list = m_list;
    m_list = nullptr;
    delete list;
}

void PopupMenu::populate()
{
    // The limit counts client items, not rows: of 1200 items, 0 to 999 are read, and separators
    // among them leave fewer rows.
    int size = std::min(m_client->listSize(), maxListItems);
    for (int i = 0; i < size; ++i) {
        if (m_client->itemIsSeparator(i))
            continue;
        m_list->appendItem(m_client->itemText(i), i, m_client->itemIsSelected(i));
        // The row just added is the last one, which differs from i once a separator was skipped.
        if (m_client->itemIsLabel(i) || !m_client->itemIsEnabled(i))
            m_list->setItemDisabled(true, m_list->rowCount() - 1);
    }
}

void PopupMenu::updateFromElement()
{
}

bool PopupMenu::itemWritingDirectionIsNatural()
{
    return true;
}

} // namespace WebCore
