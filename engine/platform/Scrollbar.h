#pragma once

#include "engine/platform/Widget.h"

namespace WebCore {

class GraphicsContext;
class Scrollbar;

enum ScrollbarOrientation { HorizontalScrollbar,
    VerticalScrollbar };
enum ScrollbarControlSize { RegularScrollbar,
    SmallScrollbar };

// Told when the user moves a scroll bar.
class ScrollbarClient {
public:
    virtual ~ScrollbarClient() = default;
    virtual void valueChanged(Scrollbar*) = 0;
};

// A scroll bar: how much of a total is visible and where. Its theme (or the port's own bar)
// paints it.
class Scrollbar : public Widget {
public:
    Scrollbar(ScrollbarClient*, ScrollbarOrientation, ScrollbarControlSize);

    ScrollbarClient* client() const { return m_client; }
    ScrollbarOrientation orientation() const { return m_orientation; }
    bool isVertical() const { return m_orientation == VerticalScrollbar; }
    ScrollbarControlSize controlSize() const { return m_controlSize; }
    int visibleSize() const { return m_visibleSize; }
    int totalSize() const { return m_totalSize; }
    float currentPos() const { return m_currentPos; }
    int value() const { return static_cast<int>(m_currentPos); }
    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }

    // Moves to value, kept within the scrollable range; false when nothing changed.
    virtual bool setValue(int value);
    virtual void setProportion(int visibleSize, int totalSize);
    void setSteps(int lineStep, int pageStep);
    // Paints the bar into the context, within damage (the bar's parent coordinates).
    virtual void paint(GraphicsContext*, const IntRect& damage);

protected:
    // The value or the steps changed.
    virtual void updateThumb() { }

private:
    ScrollbarClient* m_client;
    ScrollbarOrientation m_orientation;
    ScrollbarControlSize m_controlSize;
    int m_visibleSize { 0 };
    int m_totalSize { 0 };
    float m_currentPos { 0 };
    int m_lineStep { 0 };
    int m_pageStep { 0 };
};

} // namespace WebCore
