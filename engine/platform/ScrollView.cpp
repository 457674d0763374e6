/*
 * Keeps a view's scroll position within its contents and converts points between contents and
 * window coordinates. Both setters pass through clamp, so they never store a negative position.
 * The conversions recurse through the parent views, each level applying its own scroll offset and
 * frame origin.
 */
#include "engine/platform/ScrollView.h"

#include <algorithm>

namespace WebCore {

IntPoint ScrollView::maximumScrollPosition() const
{
    return IntPoint(std::max(0, m_contentsSize.width() - width()), std::max(0, m_contentsSize.height() - height()));
}

IntPoint ScrollView::clamp(const IntPoint& position) const
{
    // Before the first layout the contents have no size: keep what was asked so that a
    // restored position survives until there is something to scroll.
    if (m_contentsSize.isEmpty())
        return IntPoint(std::max(0, position.x()), std::max(0, position.y()));
    IntPoint maximum = maximumScrollPosition();
    return IntPoint(std::max(0, std::min(position.x(), maximum.x())), std::max(0, std::min(position.y(), maximum.y())));
}

void ScrollView::setContentsSize(const IntSize& size)
{
    m_contentsSize = size;
    // Shrinking contents pull the position back: in a view 400 high, contents of 1000 allow y up
    // to 600, contents of 700 only 300.
    m_scrollPosition = clamp(m_scrollPosition);
}

void ScrollView::setScrollPosition(const IntPoint& position) { m_scrollPosition = clamp(position); }

IntPoint ScrollView::contentsToWindow(const IntPoint& point) const
{
    IntPoint result = point - scrollOffset() + IntSize(x(), y());
    return parent() ? parent()->contentsToWindow(result) : result;
}

IntPoint ScrollView::windowToContents(const IntPoint& point) const
{
    IntPoint inParent = parent() ? parent()->windowToContents(point) : point;
    // Undoes contentsToWindow in reverse order: the parent's conversion comes first, then this
    // view's origin and scroll offset.
    return inParent - IntSize(x(), y()) + scrollOffset();
}

IntRect ScrollView::contentsToWindow(const IntRect& rect) const { return IntRect(contentsToWindow(rect.location()), rect.size()); }

IntRect ScrollView::windowToContents(const IntRect& rect) const { return IntRect(windowToContents(rect.location()), rect.size()); }

} // namespace WebCore
