/*
 * Builds a timer that owns its action and passes its firing to the window, which runs the action.
 */
#include "engine/page/DOMTimer.h"

#include "engine/page/DOMWindow.h"

namespace WebCore {

DOMTimer::DOMTimer(DOMWindow* window, int timeoutId, int nestingLevel, OwnPtr<ScheduledAction> action)
    : m_window(window)
    , m_timeoutId(timeoutId)
    , m_nestingLevel(nestingLevel)
    , m_action(std::move(action))
{
}

void DOMTimer::fired() { m_window->timerFired(this); }

} // namespace WebCore
