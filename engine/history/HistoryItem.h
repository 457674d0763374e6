/*
 * Holds the record of one visited page: its addresses, title, visit time, scroll position, zoom,
 * posted form and view state, plus the same for its child frames. Entries are reference-counted
 * and own their children, so a whole frame tree lives as long as its root entry. Most members are
 * plain stored values; the copying and child lookup are defined out of line.
 */
#pragma once

#include "engine/history/HistoryItemViewState.h"
#include "engine/platform/KURL.h"
#include "engine/platform/graphics/IntPoint.h"
#include "engine/platform/network/FormData.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// One visited page with what is needed to show it again as it was: the view state.
class HistoryItem : public RefCounted<HistoryItem> {
public:
    // adoptRef takes over the reference a new object starts with; the private constructor makes
    // this the way to obtain an item.
    static PassRefPtr<HistoryItem> create(const String& urlString, const String& title, double time = 0)
    {
        return adoptRef(new HistoryItem(urlString, title, time));
    }
    PassRefPtr<HistoryItem> copy() const;

    const String& urlString() const { return m_urlString; }
    KURL url() const { return KURL(m_urlString); }
    // Changes the current address only. The original one keeps the value given at construction
    // until setOriginalURLString is called.
    void setURLString(const String& url) { m_urlString = url; }
    void setURL(const KURL& url) { m_urlString = url.string(); }
    const String& originalURLString() const { return m_originalURLString; }
    KURL originalURL() const { return KURL(m_originalURLString); }
    void setOriginalURLString(const String& url) { m_originalURLString = url; }
    const String& title() const { return m_title; }
    void setTitle(const String& title) { m_title = title; }
    const String& iconURL() const { return m_iconURL; }
    void setIconURL(const String& url) { m_iconURL = url; }
    const String& target() const { return m_target; }
    void setTarget(const String& target) { m_target = target; }
    double lastVisitedTime() const { return m_lastVisitedTime; }
    void setLastVisitedTime(double time) { m_lastVisitedTime = time; }

    // View state.
    HistoryItemViewState* viewState() const { return m_viewState.get(); }
    // Takes ownership and destroys any earlier state, so pointers obtained from viewState() before
    // this call are no longer valid.
    void setViewState(std::unique_ptr<HistoryItemViewState> state) { m_viewState = std::move(state); }
    const IntPoint& scrollPoint() const { return m_scrollPoint; }
    void setScrollPoint(const IntPoint& point) { m_scrollPoint = point; }
    void clearScrollPoint() { m_scrollPoint = IntPoint(); }
    int zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(int percent) { m_zoomFactor = percent; }

    // A page that came from a form post keeps its body, so that going back can post again.
    FormData* formData() const { return m_formData.get(); }
    const String& formContentType() const { return m_formContentType; }
    // Body and content type are replaced together so that they keep describing the same post; null
    // data clears the body.
    void setFormInfo(PassRefPtr<FormData> data, const String& contentType)
    {
        m_formData = data;
        m_formContentType = contentType;
    }

    // Items of the child frames, by frame name.
    void addChildItem(PassRefPtr<HistoryItem>);
    // The result is owned by this item; a caller that keeps it past a change to the children needs
    // its own reference.
    HistoryItem* childItemWithName(const String& target) const;
    const Vector<RefPtr<HistoryItem>>& children() const { return m_children; }
    void clearChildren() { m_children.clear(); }

private:
    HistoryItem(const String& urlString, const String& title, double time);

    String m_urlString;
    String m_originalURLString;
    String m_title;
    String m_iconURL;
    // The key by which a parent item finds this one among its children.
    String m_target;
    double m_lastVisitedTime;
    IntPoint m_scrollPoint;
    // In percent, so 100 is normal size.
    int m_zoomFactor { 100 };
    RefPtr<FormData> m_formData;
    String m_formContentType;
    Vector<RefPtr<HistoryItem>> m_children;
    std::unique_ptr<HistoryItemViewState> m_viewState;
};

} // namespace WebCore
