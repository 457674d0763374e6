/*
 * Turns arrow keys and pans into scrolls of the frame's view and passes other keys and pen input
 * to the page. Both scroll paths end in moveBy, which scales by the zoom taken in refresh, so
 * setFrame has to come first.
 */
#include "navigation/CScrollNavigation.h"

#include "engine/dom/Element.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/PlatformKeyboardEvent.h"

namespace WebCore {

CScrollNavigation::CScrollNavigation(Page* page)
    : CNavigation(page)
{
    m_zoom = 1;
    m_step = initialStep();
    m_maxStep = 100;
}

void CScrollNavigation::setFrame(Frame* frame)
{
    if (!frame)
        return;
    m_frame = frame;
    refresh(true);
}

void CScrollNavigation::reset()
{
    if (!m_frame)
        return;
    m_point = IntPoint();
    m_node = nullptr;
    setFrame(m_frame);
}

int CScrollNavigation::handleKey(int key, bool released)
{
    if (!m_frame || !m_frame->view())
        return 0;
    if (released) {
        accelerate(true);
        return 0;
    }
    accelerate(false);
    // Rounds the step down to a multiple of 5: 13 gives 2 lines and a move of 10, and a step below
    // 5 moves nothing. accelerate runs before this so that its change counts for the same press.
    int lines = m_step / 5;
    switch (key) {
    case NavigationKeyUp:
        return moveBy(0, -lines * 5);
    case NavigationKeyDown:
        return moveBy(0, lines * 5);
    case NavigationKeyLeft:
        return moveBy(-lines * 5, 0);
    case NavigationKeyRight:
        return moveBy(lines * 5, 0);
    case NavigationKeySelect:
        return 0;
    }
    if (!m_frame->eventHandler())
        return 0;
    PlatformKeyboardEvent down(static_cast<uint16_t>(key), PlatformKeyboardEvent::KeyDown);
    return m_frame->eventHandler()->keyEvent(down);
}

void CScrollNavigation::panBy(int dx, int dy)
{
    // The point follows the pan by the full distance, even where the view can't scroll that far;
    // moveBy alone leaves it in place.
    m_point = IntPoint(m_point.x() + dx, m_point.y() + dy);
    moveBy(dx, dy);
}

int CScrollNavigation::moveBy(int dx, int dy)
{
    if (!m_frame || !m_frame->view())
        return 0;
    // Comparing positions before and after makes the answer 0 at the page's edge. The scaled
    // distance is cut towards zero: 5 at zoom 0.5 scrolls by 2.
    IntPoint before = m_frame->view()->scrollPosition();
    scrollBackingStoreBy(static_cast<int>(dx * m_zoom), static_cast<int>(dy * m_zoom));
    updateVisibleRect();
    return m_frame->view()->scrollPosition() != before;
}

void CScrollNavigation::pointerEvent(int x, int y, MouseAction action)
{
    if (!m_frame)
        return;
    m_point = IntPoint(x, y);
    sendMouseEvent(action);
}

void CScrollNavigation::pointerPressed(int x, int y) { pointerEvent(x, y, MousePress); }

void CScrollNavigation::pointerMoved(int x, int y) { pointerEvent(x, y, MouseMove); }

void CScrollNavigation::pointerReleased(int x, int y) { pointerEvent(x, y, MouseRelease); }

void CScrollNavigation::refresh(bool)
{
    if (!m_frame)
        return;
    m_zoom = chromeZoomFactor();
    updateVisibleRect();
}

} // namespace WebCore
