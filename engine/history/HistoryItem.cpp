/*
 * Implements creating and deep-copying a history entry and looking up its child-frame entries.
 * Children form a tree keyed by target name, and adding one under a name already present replaces
 * the earlier entry.
 */
#include "engine/history/HistoryItem.h"

namespace WebCore {

HistoryItem::HistoryItem(const String& urlString, const String& title, double time)
    : m_urlString(urlString)
    , m_originalURLString(urlString)
    , m_title(title)
    , m_lastVisitedTime(time)
{
}

PassRefPtr<HistoryItem> HistoryItem::copy() const
{
    // create() covers just three fields, so a new member must also be copied here by hand. The
    // form data is shared by reference, while the view state has a single owner and is cloned.
    RefPtr<HistoryItem> item = create(m_urlString, m_title, m_lastVisitedTime);
    item->m_originalURLString = m_originalURLString;
    item->m_iconURL = m_iconURL;
    item->m_target = m_target;
    item->m_scrollPoint = m_scrollPoint;
    item->m_zoomFactor = m_zoomFactor;
    item->m_formData = m_formData;
    item->m_formContentType = m_formContentType;
    if (m_viewState)
        item->m_viewState = m_viewState->clone();
    // Recurses, so the copy gets its own items for the whole frame tree.
    for (const RefPtr<HistoryItem>& child : m_children)
        item->m_children.push_back(child->copy());
    return item.release();
}

void HistoryItem::addChildItem(PassRefPtr<HistoryItem> passedChild)
{
    RefPtr<HistoryItem> child = passedChild;
    for (RefPtr<HistoryItem>& existing : m_children) {
        if (existing->target() == child->target()) {
            // Replaces in place, keeping the child's position in the list.
            existing = child;
            return;
        }
    }
    m_children.push_back(child);
}

HistoryItem* HistoryItem::childItemWithName(const String& target) const
{
    for (const RefPtr<HistoryItem>& child : m_children) {
        if (child->target() == target)
            return child.get();
    }
    return nullptr;
}

} // namespace WebCore
