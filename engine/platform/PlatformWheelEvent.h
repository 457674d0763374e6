#pragma once

#include "engine/platform/graphics/IntPoint.h"
#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

enum PlatformWheelEventGranularity { ScrollByLineWheelEvent = 1,
    ScrollByPixelWheelEvent = 2 };

// A wheel (scroll) event; on the handset the port makes it from a scroll delta.
class PlatformWheelEvent {
public:
    // A vertical scroll by pixels: delta y is three times minus the delta's height (port).
    PlatformWheelEvent(const IntSize& scrollDelta, const IntPoint& position);

    const IntPoint& pos() const { return m_position; }
    const IntPoint& globalPos() const { return m_globalPosition; }
    float deltaX() const { return m_deltaX; }
    float deltaY() const { return m_deltaY; }
    PlatformWheelEventGranularity granularity() const { return m_granularity; }
    bool isAccepted() const { return m_isAccepted; }
    void accept() { m_isAccepted = true; }
    void ignore() { m_isAccepted = false; }
    bool shiftKey() const { return m_shiftKey; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool metaKey() const { return m_metaKey; }

private:
    IntPoint m_position;
    IntPoint m_globalPosition;
    float m_deltaX;
    float m_deltaY;
    PlatformWheelEventGranularity m_granularity;
    bool m_isAccepted;
    bool m_shiftKey;
    bool m_ctrlKey;
    bool m_altKey;
    bool m_metaKey;
};

} // namespace WebCore
