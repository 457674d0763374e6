#pragma once

#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/FastMalloc.h"

namespace WebCore {

class Cursor;
class GraphicsContext;
class ScrollView;

// A zoomed size or coordinate as whole pixels: sizes from the threshold up to 1 stay 1 pixel,
// the rest round half up (towards zero below 0) (port).
int roundZoomedValue(float);
void setRoundZoomedThreshold(float);

// Something with a rectangle in its parent view. The port draws it.
class Widget {
    WTF_MAKE_FAST_ALLOCATED;

public:
    Widget() = default;
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    IntRect frameRect() const { return m_frameRect; }
    virtual void setFrameRect(const IntRect& rect) { m_frameRect = rect; }
    int x() const { return m_frameRect.x(); }
    int y() const { return m_frameRect.y(); }
    int width() const { return m_frameRect.width(); }
    int height() const { return m_frameRect.height(); }
    IntSize size() const { return m_frameRect.size(); }
    void resize(int width, int height) { setFrameRect(IntRect(x(), y(), width, height)); }
    void move(int x, int y) { setFrameRect(IntRect(x, y, width(), height())); }
    ScrollView* parent() const { return m_parent; }
    void setParent(ScrollView* parent) { m_parent = parent; }
    bool isVisible() const { return m_visible; }
    virtual void show() { m_visible = true; }
    virtual void hide() { m_visible = false; }
    virtual bool isFrameView() const { return false; }
    // Makes cursor the one the handset draws (the port keeps a single current cursor).
    void setCursor(const Cursor&);
    // Paints the widget into the context, within damage (parent coordinates).
    virtual void paint(GraphicsContext*, const IntRect& damage)
    {
        (void)damage;
    }
    virtual void invalidate() { invalidateRect(IntRect(0, 0, width(), height())); }
    virtual void invalidateRect(const IntRect&) { }

private:
    IntRect m_frameRect;
    ScrollView* m_parent { nullptr };
    bool m_visible { true };
};

} // namespace WebCore
