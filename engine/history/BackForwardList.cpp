/*
 * Keeps a page's history as one vector, oldest first, with an index marking the current item.
 * Moving back or forward changes only the index, while adding an item cuts off what lies ahead of
 * it. The index is -1 exactly when the list is empty, and methods that remove entries must restore
 * that.
 */
#include "engine/history/BackForwardList.h"

namespace WebCore {

void BackForwardList::addItem(PassRefPtr<HistoryItem> passedItem)
{
    RefPtr<HistoryItem> item = passedItem;
    if (!m_capacity || !m_enabled || !item)
        return;
    if (m_current >= 0)
        m_entries.erase(m_entries.begin() + m_current + 1, m_entries.end());
    else
        m_entries.clear();
    // Removing one entry is enough, since setCapacity keeps the size within the limit. With 100
    // entries and the last one current, the oldest goes and the new item lands at index 99.
    if (static_cast<int>(m_entries.size()) >= m_capacity)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(item);
    m_current = static_cast<int>(m_entries.size()) - 1;
}

void BackForwardList::goBack()
{
    if (m_current > 0)
        --m_current;
}

void BackForwardList::goForward()
{
    if (m_current >= 0 && m_current + 1 < static_cast<int>(m_entries.size()))
        ++m_current;
}

void BackForwardList::goToItem(HistoryItem* item)
{
    // Matches by identity, not by URL; an item outside the list leaves the position unchanged.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] == item) {
            m_current = static_cast<int>(i);
            return;
        }
    }
}

HistoryItem* BackForwardList::itemAtIndex(int offset) const
{
    if (m_current < 0)
        return nullptr;
    // With five entries and index 2, offset 2 gives the last entry and offset 3 gives null.
    long index = static_cast<long>(m_current) + offset;
    if (index < 0 || index >= static_cast<long>(m_entries.size()))
        return nullptr;
    return m_entries[index].get();
}

bool BackForwardList::containsItem(HistoryItem* item) const
{
    for (const RefPtr<HistoryItem>& entry : m_entries) {
        if (entry == item)
            return true;
    }
    return false;
}

void BackForwardList::setCapacity(int capacity)
{
    if (capacity < 0)
        capacity = 0;
    while (static_cast<int>(m_entries.size()) > capacity) {
        // Drop from the far end first, keeping the current item while possible.
        if (m_current > 0 && m_current >= static_cast<int>(m_entries.size()) - m_current - 1) {
            // Removing the front shifts everything down, so the index follows. Shrinking five
            // entries with index 2 to three drops the oldest, then the newest, leaving the current
            // item at index 1.
            m_entries.erase(m_entries.begin());
            --m_current;
        } else
            m_entries.pop_back();
    }
    if (m_entries.empty())
        m_current = -1;
    else if (m_current >= static_cast<int>(m_entries.size()))
        m_current = static_cast<int>(m_entries.size()) - 1;
    m_capacity = capacity;
}

void BackForwardList::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        // setCapacity(0) empties the list but also overwrites the limit, so it is put back for
        // when the list is enabled again.
        int capacity = m_capacity;
        setCapacity(0);
        m_capacity = capacity;
    }
}

void BackForwardList::clear()
{
    m_entries.clear();
    m_current = -1;
}

void BackForwardList::close()
{
    clear();
    m_page = nullptr;
}

} // namespace WebCore
