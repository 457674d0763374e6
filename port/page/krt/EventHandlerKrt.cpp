/*
 * Passes focus and mouse events from a frame's event handler on to the focus controller, subframes
 * and widgets. Mouse events for a subframe go to that frame's own handler, and a mouse press on a
 * widget is first traced from the hit node through its renderer.
 */
#include "engine/page/EventHandler.h"

#include "engine/dom/Element.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/rendering/RenderObject.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

bool EventHandler::tabsToAllControls() const { return true; }

// Does nothing when the handler has no frame, or the frame has no page or focus controller.
void EventHandler::focusDocumentView()
{
    Page* page = m_frame ? m_frame->page() : nullptr;
    if (page && page->focusController())
        page->focusController()->setFocusedFrame(m_frame);
}

// True means that there was a subframe to receive the event, not that the subframe acted on it.
// The move and release variants follow the same rule.
bool EventHandler::passMousePressEventToSubframe(const PlatformMouseEvent& event, Frame* subframe)
{
    if (!subframe)
        return false;
    subframe->eventHandler()->handleMousePressEvent(event);
    return true;
}

bool EventHandler::passMouseMoveEventToSubframe(const PlatformMouseEvent& event, Frame* subframe, HitTestResult*)
{
    if (!subframe)
        return false;
    subframe->eventHandler()->handleMouseMoveEvent(event);
    return true;
}

bool EventHandler::passMouseReleaseEventToSubframe(const PlatformMouseEvent& event, Frame* subframe)
{
    if (!subframe)
        return false;
    subframe->eventHandler()->handleMouseReleaseEvent(event);
    return true;
}

bool EventHandler::passWidgetMouseDownEventToWidget(const HitTestResult& result)
{
    Node* target = result.innerNode();
    RenderObject* renderer = target ? target->renderer() : nullptr;
    // A hit without a node, or a node without a renderer, ends here as well.
    if (!renderer || !renderer->isWidget())
        return false;
    return passMouseDownEventToWidget(renderer->widget());
}

bool EventHandler::passMouseDownEventToWidget(Widget*)
{
    notImplemented();
    return false;
}

bool EventHandler::passWheelEventToWidget(Widget*)
{
    notImplemented();
    return false;
}

bool EventHandler::eventActivatedView(const PlatformMouseEvent&) const
{
    notImplemented();
    return false;
}

} // namespace WebCore
