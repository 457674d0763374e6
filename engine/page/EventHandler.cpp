/*
 * Turns key, mouse and wheel input for one frame into DOM events and the default actions that
 * follow them. Mouse positions are mapped to contents coordinates and resolved to an element; on a
 * press or move, the hover state and its mouseout and mouseover events come before the event
 * itself. A press remembers its element in m_mousePressNode and the release uses it to decide on a
 * click, so both must reach the same handler in that order.
 */
#include "engine/page/EventHandler.h"

#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "engine/html/HTMLElement.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/PlatformKeyboardEvent.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "engine/rendering/HitTestResult.h"
#include "engine/rendering/RenderView.h"

namespace WebCore {

EventHandler::EventHandler(Frame* frame)
    : m_frame(frame)
{
}

// Falls back from the focused node to the body, then to the document element; null without a
// document, in which case keyEvent sends nothing.
Node* EventHandler::eventTargetNodeForKeyboard() const
{
    Document* document = m_frame->document();
    if (!document)
        return nullptr;
    if (Node* focused = document->focusedNode())
        return focused;
    if (Node* body = document->body())
        return body;
    return document->documentElement();
}

bool EventHandler::keyEvent(const PlatformKeyboardEvent& platformEvent)
{
    // Held for the whole call: keypress goes to this same node even if a keydown handler moves the
    // focus or removes the node.
    RefPtr<Node> target = eventTargetNodeForKeyboard();
    if (!target)
        return false;
    bool down = platformEvent.type() != PlatformKeyboardEvent::KeyUp;
    const AtomicString& type = down ? eventNames().keydownEvent : eventNames().keyupEvent;
    RefPtr<KeyboardEvent> event = KeyboardEvent::create(type, true, true, platformEvent.keyIdentifier(), platformEvent.windowsVirtualKeyCode(), 0, platformEvent.ctrlKey(), platformEvent.altKey(), platformEvent.shiftKey(), platformEvent.metaKey());
    target->dispatchEvent(event);
    bool handled = event->defaultPrevented() || event->defaultHandled();
    if (!down)
        return handled;
    // A handled keydown suppresses the keypress, as does a key without text. Only the first
    // character of the text is sent.
    if (!handled && !platformEvent.text().isEmpty()) {
        RefPtr<KeyboardEvent> press = KeyboardEvent::create(eventNames().keypressEvent, true, true, platformEvent.keyIdentifier(), platformEvent.windowsVirtualKeyCode(), platformEvent.text()[0], platformEvent.ctrlKey(), platformEvent.altKey(), platformEvent.shiftKey(), platformEvent.metaKey());
        target->dispatchEvent(press);
        handled = press->defaultPrevented() || press->defaultHandled();
    }
    // U+0009 is Tab. It moves the focus only when neither keydown nor keypress was handled, so a
    // page can keep the key for itself.
    if (!handled && platformEvent.keyIdentifier() == "U+0009" && m_frame->page()) {
        m_frame->page()->focusController()->setFocusedFrame(m_frame);
        return m_frame->page()->focusController()->advanceFocus(platformEvent.shiftKey() ? FocusDirectionBackward : FocusDirectionForward, event.get());
    }
    return handled;
}

HitTestResult EventHandler::hitTestResultAtPoint(const IntPoint& point) const
{
    HitTestResult result(point);
    Document* document = m_frame->document();
    if (!document)
        return result;
    // Brought up to date before the render view is fetched, so the test does not run on stale
    // rendering.
    document->updateRendering();
    if (RenderView* view = document->renderView())
        view->hitTest(point, result);
    return result;
}

// Sets contentsPoint even when it answers null; without a view the event position is used
// unchanged.
Node* EventHandler::targetNode(const PlatformMouseEvent& event, IntPoint& contentsPoint) const
{
    contentsPoint = m_frame->view() ? m_frame->view()->windowToContents(event.pos()) : event.pos();
    Document* document = m_frame->document();
    if (!document)
        return nullptr;
    Node* node = document->elementFromPoint(contentsPoint.x(), contentsPoint.y());
    // Text is never a target; its element is.
    while (node && !node->isElementNode())
        node = node->parentNode();
    return node;
}

// The node's answer is inverted: false from it becomes true here, meaning the event was handled. A
// null target counts as not handled.
bool EventHandler::dispatchMouseEvent(Node* target, const char* type, const PlatformMouseEvent& event, const IntPoint& contentsPoint, int clickCount, Node* relatedTarget)
{
    if (!target)
        return false;
    // Events without a button, such as plain moves, are reported with button 0.
    int button = event.button() == NoButton ? 0 : event.button();
    return !target->dispatchMouseEvent(AtomicString(type), button, clickCount, contentsPoint.x(), contentsPoint.y(), event.globalPos().x(), event.globalPos().y(), event.ctrlKey(), event.altKey(), event.shiftKey(), event.metaKey(), relatedTarget);
}

void EventHandler::setActiveChain(Node* node, bool active)
{
    for (Node* n = node; n; n = n->parentNode())
        n->setActive(active);
}

void EventHandler::updateHover(Node* node, const PlatformMouseEvent& event, const IntPoint& contentsPoint)
{
    // Keeps the previous node alive after the member is overwritten, as it is still needed for the
    // events below.
    RefPtr<Node> old = m_nodeUnderMouse;
    if (old == node)
        return;
    m_nodeUnderMouse = node;
    // Clearing must come before setting. When the mouse goes from one child to another of the same
    // parent, the parent is cleared here and set again below; the reverse order would leave it
    // unhovered.
    for (Node* n = old.get(); n; n = n->parentNode())
        n->setHovered(false);
    for (Node* n = node; n; n = n->parentNode())
        n->setHovered(true);
    if (Document* document = m_frame->document())
        document->setHoverNode(node);
    // A node that has left the document gets no mouseout, but is still named as the related target
    // of the mouseover.
    if (old && old->inDocument())
        dispatchMouseEvent(old.get(), "mouseout", event, contentsPoint, 0, node);
    if (node)
        dispatchMouseEvent(node, "mouseover", event, contentsPoint, 0, old.get());
}

bool EventHandler::handleMousePressEvent(const PlatformMouseEvent& event)
{
    // Event handlers run script that may drop the frame, which is used again after they return.
    RefPtr<Frame> protect(m_frame);
    IntPoint point;
    RefPtr<Node> node = targetNode(event, point);
    updateHover(node.get(), event, point);
    // Stored before the null check, so a press on nothing also forgets the element of an earlier
    // press.
    m_mousePressNode = node;
    if (!node)
        return false;
    setActiveChain(node.get(), true);
    m_frame->document()->setActiveNode(node);
    bool handled = dispatchMouseEvent(node.get(), "mousedown", event, point, event.clickCount());
    // A handled mousedown keeps the focus where it is.
    if (handled)
        return true;
    // A press moves the focus to the nearest element that can take it, or clears it.
    Node* focusTarget = node.get();
    while (focusTarget && !focusTarget->isMouseFocusable())
        focusTarget = focusTarget->parentNode();
    if (Page* page = m_frame->page())
        page->focusController()->setFocusedFrame(m_frame);
    m_frame->document()->setFocusedNode(focusTarget && focusTarget->isElementNode() ? focusTarget : nullptr);
    return false;
}

bool EventHandler::handleMouseMoveEvent(const PlatformMouseEvent& event)
{
    RefPtr<Frame> protect(m_frame);
    IntPoint point;
    RefPtr<Node> node = targetNode(event, point);
    updateHover(node.get(), event, point);
    // Only the mousemove decides the answer; results of the hover events are ignored.
    return node && dispatchMouseEvent(node.get(), "mousemove", event, point, 0);
}

bool EventHandler::handleMouseReleaseEvent(const PlatformMouseEvent& event)
{
    RefPtr<Frame> protect(m_frame);
    IntPoint point;
    RefPtr<Node> node = targetNode(event, point);
    RefPtr<Node> pressed = m_mousePressNode;
    // Press state is cleared before any early return below, so a release over nothing or on a
    // smart link still ends the press and cannot feed a later click.
    m_mousePressNode = nullptr;
    if (pressed)
        setActiveChain(pressed.get(), false);
    if (Document* document = m_frame->document())
        document->setActiveNode(nullptr);
    // A number found in the page is the host's to follow once it has been asked.
    if (confirmSmartLink(event))
        return true;
    if (!node)
        return false;
    bool handled = dispatchMouseEvent(node.get(), "mouseup", event, point, event.clickCount());
    // A click needs press and release on the same element (or inside it).
    Node* clickTarget = nullptr;
    // Pressing a link and releasing on a span inside it clicks the link, and so does the reverse.
    // Press and release on two siblings give no click.
    if (pressed && (pressed == node || node->isDescendantOf(pressed.get())))
        clickTarget = pressed.get();
    else if (pressed && pressed->isDescendantOf(node.get()))
        clickTarget = node.get();
    // The click is sent even if mouseup was handled; either one being handled makes the answer
    // true.
    if (clickTarget && event.button() == LeftButton)
        handled = dispatchMouseEvent(clickTarget, "click", event, point, event.clickCount()) || handled;
    return handled;
}

bool EventHandler::confirmSmartLink(const PlatformMouseEvent& event)
{
    FrameView* view = m_frame->view();
    Page* page = m_frame->page();
    if (!view || !page || !page->chromeClient())
        return false;
    IntPoint point = view->windowToContents(event.pos());
    // The map is searched by rectangle, so the point becomes one of 1 by 1 pixel.
    SmartLinkItem* item = m_frame->smartLinkMap()->hitTest(IntRect(point.x(), point.y(), 1, 1));
    if (!item)
        return false;
    // The client gets a bare address into this local string, valid only until this method returns.
    CString linkText = item->linkText.latin1();
    return page->chromeClient()->confirmSmartLink(item->type, reinterpret_cast<intptr_t>(linkText.data()));
}

bool EventHandler::handleWheelEvent(int deltaX, int deltaY)
{
    FrameView* view = m_frame->view();
    if (!view)
        return false;
    IntPoint before = view->scrollPosition();
    view->scrollBy(IntSize(deltaX, deltaY));
    // Answers whether the view really moved: at the end of the contents the position stays the
    // same and the wheel counts as unhandled.
    return view->scrollPosition() != before;
}

} // namespace WebCore
