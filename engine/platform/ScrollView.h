#pragma once

#include "engine/platform/Widget.h"
#include "engine/platform/graphics/IntPoint.h"

namespace WebCore {

// A widget showing part of larger contents: the geometry of scrolling. Drawing and scroll
// bars are the port's.
class ScrollView : public Widget {
public:
    IntSize contentsSize() const { return m_contentsSize; }
    virtual void setContentsSize(const IntSize&);
    IntPoint scrollPosition() const { return m_scrollPosition; }
    int scrollX() const { return m_scrollPosition.x(); }
    int scrollY() const { return m_scrollPosition.y(); }
    IntSize scrollOffset() const { return m_scrollPosition.toSize(); }
    // The largest scroll position the contents allow.
    IntPoint maximumScrollPosition() const;
    // Moves to position, kept inside the contents once their size is known.
    virtual void setScrollPosition(const IntPoint&);
    // Scrolls by delta, stopping at the end of the contents and at the origin (port).
    void scrollBy(const IntSize& delta);
    // Asks the page's control to repaint the view's frame rectangle (port).
    void postExposeEvent();
    IntRect visibleContentRect() const { return IntRect(m_scrollPosition, size()); }
    int visibleWidth() const { return width(); }
    int visibleHeight() const { return height(); }

    IntPoint contentsToWindow(const IntPoint&) const;
    IntPoint windowToContents(const IntPoint&) const;
    IntRect contentsToWindow(const IntRect&) const;
    IntRect windowToContents(const IntRect&) const;

    void setScrollbarsSuppressed(bool suppressed) { m_scrollbarsSuppressed = suppressed; }
    bool scrollbarsSuppressed() const { return m_scrollbarsSuppressed; }
    void setCanHaveScrollbars(bool can) { m_canHaveScrollbars = can; }
    bool canHaveScrollbars() const { return m_canHaveScrollbars; }

private:
    IntPoint clamp(const IntPoint&) const;

    IntSize m_contentsSize;
    IntPoint m_scrollPosition;
    bool m_scrollbarsSuppressed { false };
    bool m_canHaveScrollbars { true };
};

} // namespace WebCore
