/*
 * Builds a wheel event from a scroll offset, using only its height, tripled and negated: a height
 * of 10 gives a vertical delta of -30 pixels.
 */
#include "engine/platform/PlatformWheelEvent.h"

namespace WebCore {

PlatformWheelEvent::PlatformWheelEvent(const IntSize& scrollDelta, const IntPoint& position)
    : m_position(position)
    , m_globalPosition(position)
    , m_deltaX(0)
    , m_deltaY(3.0f * -scrollDelta.height())
    , m_granularity(ScrollByPixelWheelEvent)
    , m_isAccepted(false)
    , m_shiftKey(false)
    , m_ctrlKey(false)
    , m_altKey(false)
    , m_metaKey(false)
{
}

} // namespace WebCore
