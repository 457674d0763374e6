/*
 * Carries one mouse event from the port to the engine as a record without setters: everything is
 * fixed in the constructor and read through inline accessors.
 */
#pragma once

#include "engine/platform/graphics/IntPoint.h"

namespace WebCore {

// The left button is 0 and none is -1, so compare with NoButton; a plain truth test would treat
// the left button as no button.
enum MouseButton { NoButton = -1,
    LeftButton = 0,
    MiddleButton = 1,
    RightButton = 2 };
enum MouseEventType { MouseEventMoved,
    MouseEventPressed,
    MouseEventReleased,
    MouseEventScroll };

// A pointer event as the platform delivers it, in window coordinates; the port builds it from
// its native event.
class PlatformMouseEvent {
public:
    // The last five arguments may be left out: modifiers then read as not pressed and the time as
    // 0.
    PlatformMouseEvent(const IntPoint& position, const IntPoint& globalPosition, MouseButton button, MouseEventType type, int clickCount, bool shiftKey = false, bool ctrlKey = false, bool altKey = false, bool metaKey = false, double timestamp = 0)
        : m_position(position)
        , m_globalPosition(globalPosition)
        , m_button(button)
        , m_eventType(type)
        , m_clickCount(clickCount)
        , m_shiftKey(shiftKey)
        , m_ctrlKey(ctrlKey)
        , m_altKey(altKey)
        , m_metaKey(metaKey)
        , m_timestamp(timestamp)
    {
    }

    // Refers to a point inside the event, so copy it if it must outlive the event.
    const IntPoint& pos() const { return m_position; }
    int x() const { return m_position.x(); }
    int y() const { return m_position.y(); }
    const IntPoint& globalPos() const { return m_globalPosition; }
    MouseButton button() const { return m_button; }
    MouseEventType eventType() const { return m_eventType; }
    int clickCount() const { return m_clickCount; }
    bool shiftKey() const { return m_shiftKey; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool metaKey() const { return m_metaKey; }
    double timestamp() const { return m_timestamp; }

private:
    IntPoint m_position;
    IntPoint m_globalPosition;
    MouseButton m_button;
    MouseEventType m_eventType;
    int m_clickCount;
    bool m_shiftKey;
    bool m_ctrlKey;
    bool m_altKey;
    bool m_metaKey;
    double m_timestamp;
};

} // namespace WebCore
