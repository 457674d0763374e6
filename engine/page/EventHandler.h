#pragma once

#include "engine/platform/graphics/IntPoint.h"
#include "engine/rendering/HitTestResult.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Frame;
class HitTestResult;
class Node;
class PlatformKeyboardEvent;
class PlatformMouseEvent;
class Widget;

// Turns platform input into DOM events. Key events go to the focused node (or the body);
// pointer events go to the element the document finds at the point (hover, active, focus,
// click with its count, and link activation through the click's default action).
class EventHandler {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit EventHandler(Frame*);

    // Sends keydown (and keypress for keys that type) or keyup; Tab moves the focus when no
    // handler took the key. Answers whether the page handled it.
    bool keyEvent(const PlatformKeyboardEvent&);
    Node* eventTargetNodeForKeyboard() const;

    bool handleMousePressEvent(const PlatformMouseEvent&);
    bool handleMouseMoveEvent(const PlatformMouseEvent&);
    bool handleMouseReleaseEvent(const PlatformMouseEvent&);
    // A release on a number found in the page asks the host first; true when it was asked.
    bool confirmSmartLink(const PlatformMouseEvent&);
    // Scrolls the view by the wheel's delta in pixels; false when it cannot move.
    bool handleWheelEvent(int deltaX, int deltaY);
    // What lies under a point of the contents: innermost node, link, image.
    HitTestResult hitTestResultAtPoint(const IntPoint&) const;
    Node* nodeUnderMouse() const { return m_nodeUnderMouse.get(); }
    Node* mousePressNode() const { return m_mousePressNode.get(); }

    // Platform half (port).
    // Whether keyboard focus may move to every form control.
    bool tabsToAllControls() const;
    // Makes this handler's frame the focused frame of its page.
    void focusDocumentView();
    // Hand an event to a child frame's handler; true when it was handed on.
    bool passMousePressEventToSubframe(const PlatformMouseEvent&, Frame* subframe);
    bool passMouseMoveEventToSubframe(const PlatformMouseEvent&, Frame* subframe, HitTestResult* = nullptr);
    bool passMouseReleaseEventToSubframe(const PlatformMouseEvent&, Frame* subframe);
    // A press on a widget's renderer goes to the widget; false otherwise.
    bool passWidgetMouseDownEventToWidget(const HitTestResult&);
    bool passMouseDownEventToWidget(Widget*);
    bool passWheelEventToWidget(Widget*);
    bool eventActivatedView(const PlatformMouseEvent&) const;

private:
    Node* targetNode(const PlatformMouseEvent&, IntPoint& contentsPoint) const;
    bool dispatchMouseEvent(Node*, const char* type, const PlatformMouseEvent&, const IntPoint& contentsPoint, int clickCount, Node* relatedTarget = nullptr);
    void updateHover(Node*, const PlatformMouseEvent&, const IntPoint& contentsPoint);
    void setActiveChain(Node*, bool active);

    Frame* m_frame;
    RefPtr<Node> m_nodeUnderMouse;
    RefPtr<Node> m_mousePressNode;
};

} // namespace WebCore
