#pragma once

#include "engine/history/HistoryItem.h"

namespace WebCore {

class Page;

// The session history of a page: items before and after the current one.
class BackForwardList : public RefCounted<BackForwardList> {
public:
    static const int defaultCapacity = 100;
    static PassRefPtr<BackForwardList> create(Page* page) { return adoptRef(new BackForwardList(page)); }

    // Adds after the current item, dropping the forward items and, past the capacity, the oldest.
    void addItem(PassRefPtr<HistoryItem>);
    void goBack();
    void goForward();
    void goToItem(HistoryItem*);

    HistoryItem* backItem() const { return itemAtIndex(-1); }
    HistoryItem* currentItem() const { return itemAtIndex(0); }
    HistoryItem* forwardItem() const { return itemAtIndex(1); }
    // The item offset from the current one (negative: back); null outside the list.
    HistoryItem* itemAtIndex(int offset) const;
    int backListCount() const { return m_current < 0 ? 0 : m_current; }
    int forwardListCount() const { return m_current < 0 ? 0 : static_cast<int>(m_entries.size()) - m_current - 1; }
    bool containsItem(HistoryItem*) const;
    int capacity() const { return m_capacity; }
    void setCapacity(int);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    void clear();
    void close();
    const Vector<RefPtr<HistoryItem>>& entries() const { return m_entries; }

private:
    explicit BackForwardList(Page* page)
        : m_page(page)
    {
    }

    Page* m_page;
    Vector<RefPtr<HistoryItem>> m_entries;
    int m_current { -1 };
    int m_capacity { defaultCapacity };
    bool m_enabled { true };
};

} // namespace WebCore
