#pragma once

#include "engine/platform/Scrollbar.h"
#include "engine/platform/Timer.h"

#include <cstdint>

namespace WebCore {

class ScrollView;

// The port's self-painting scroll bar (the backing store's touch scroll bars): a track with
// a thumb sized from the visible and total sizes, never shorter than five pixels.
class PlatformScrollbar : public Scrollbar {
public:
    PlatformScrollbar(ScrollbarClient*, ScrollbarOrientation, ScrollbarControlSize);
    ~PlatformScrollbar() override;

    // Thickness of vertical and horizontal bars, and the smallest view extent that shows one.
    static int verticalScrollbarWidth() { return 5; }
    static int horizontalScrollbarHeight() { return 5; }
    static int minimumViewExtent() { return 5; }

    void paint(GraphicsContext*, const IntRect& damage) override;
    void setParentView(ScrollView*);
    void removeFromParent();
    void setEnabled(bool);
    int width() const { return frameRect().width(); }
    int height() const { return frameRect().height(); }
    // Stores rect (a zero thickness becomes 5) and recomputes the thumb when it changed.
    void setRect(const IntRect&);
    bool handleMouseMoveEvent();
    bool handleMouseOutEvent();
    bool handleMousePressEvent();
    bool handleMouseReleaseEvent();
    IntRect windowClipRect();

    IntRect thumbRect() const { return m_thumbRect; }
    IntRect trackRect() const;
    // The platform graphics context the bar is painted into (kept by the owner).
    void setGraphicsContextHandle(int32_t gc) { m_gc = gc; }
    int32_t graphicsContextHandle() const { return m_gc; }

protected:
    void updateThumb() override;

private:
    void autoscrollTimerFired(Timer<PlatformScrollbar>*);
    // rect clipped to damage and moved by the origin of a bitmap context.
    IntRect paintRect(const IntRect&, const IntRect& damage) const;

    IntRect m_thumbRect;
    int32_t m_gc { -1 };
    ScrollView* m_parentView { nullptr };
    Timer<PlatformScrollbar> m_autoscrollTimer;
};

} // namespace WebCore
