/*
 * Shared base of a page's navigation modes. It finds the element under a point through nested
 * frames, looks for clickable targets near a touch and sends mouse events to the frame they belong
 * to. The objects come from a factory set from outside, which is given the navigation mode of the
 * page's settings; a page owns one, and s_current points to the one in use. Points are held in the
 * contents coordinates of the main frame and pass through window coordinates to reach an inner
 * frame.
 */
#include "engine/page/CNavigation.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"

#include <cmath>

namespace WebCore {

using namespace HTMLNames;

CNavigation* CNavigation::s_current = nullptr;
CNavigation::Factory CNavigation::s_factory = nullptr;
int CNavigation::s_initialStep = 15;
int CNavigation::s_accelerationUnit = 5;

static const int maximumSmartTouchRadius = 5;

void CNavigation::setFactory(Factory factory) { s_factory = factory; }

void CNavigation::initStatics()
{
    s_initialStep = 15;
    s_accelerationUnit = 5;
}

void CNavigation::releaseStatics() { }

CNavigation* CNavigation::create(Page* page)
{
    if (!page || !s_factory)
        return nullptr;
    // Made before the old object is deleted, so a factory that returns nothing leaves the page
    // with what it had.
    CNavigation* navigation = s_factory(page, page->settings()->navigationMode());
    if (!navigation)
        return nullptr;
    // A page owns one navigation object: one it had already goes.
    delete page->navigation();
    // The destructor of the old object has cleared the page's pointer, so the new one is set after
    // the deletion.
    page->setNavigation(navigation);
    return navigation;
}

void CNavigation::destroy(CNavigation* navigation) { delete navigation; }

void CNavigation::switchMode(CNavigation* old)
{
    if (!old || !old->m_page)
        return;
    // Whatever the successor needs is read now, because the old object is deleted before the new
    // one exists.
    bool wasCurrent = old->isCurrent();
    Page* page = old->m_page;
    Frame* frame = old->m_frame;
    int32_t screen = old->m_screenHandle;
    delete old;
    CNavigation* navigation = create(page);
    // The page then stays without navigation, as the old object is already gone.
    if (!navigation)
        return;
    navigation->m_screenHandle = screen;
    navigation->m_frame = frame;
    // The replaced object was what the module drew and routed to; its successor takes over.
    if (wasCurrent)
        s_current = navigation;
    if (frame)
        navigation->setFrame(frame);
    navigation->refresh(true);
}

CNavigation::CNavigation(Page* page)
    : m_page(page)
{
}

CNavigation::~CNavigation()
{
    // Both pointers are cleared just when they still name this object, so that deleting a replaced
    // one does not unhook its successor.
    if (s_current == this)
        s_current = nullptr;
    if (m_page && m_page->navigation() == this)
        m_page->setNavigation(nullptr);
    m_page = nullptr;
    m_frame = nullptr;
    m_node = nullptr;
}

void CNavigation::makeCurrent()
{
    if (s_current == this)
        return;
    s_current = this;
    if (m_page && m_page->chromeClient())
        m_screenHandle = m_page->chromeClient()->getOwnWindow();
    if (m_frame)
        setFrame(m_frame);
    refresh(true);
}

float CNavigation::chromeZoomFactor() const
{
    float zoom = m_page && m_page->chromeClient() ? m_page->chromeClient()->getZoomFactor() : 1;
    // A zero or negative zoom counts as 1, so the result is always positive.
    return zoom > 0 ? zoom : 1;
}

void CNavigation::updateVisibleRect()
{
    if (!m_frame || !m_frame->view())
        return;
    FrameView* view = m_frame->view();
    IntRect viewRect = view->visibleContentRect();
    ChromeClient* chrome = m_page ? m_page->chromeClient() : nullptr;
    IntRect backingRect;
    // The backing store's position, where there is one, takes the place of the view's scroll
    // position.
    if (chrome && chrome->getBackingStoreViewRect(backingRect))
        viewRect.setLocation(backingRect.location());
    FloatRect window = chrome ? chrome->windowRect() : FloatRect();
    // A window without a size, or a missing chrome client, falls back to the size of the view.
    float width = window.width() > 0 ? window.width() : view->visibleWidth();
    float height = window.height() > 0 ? window.height() : view->visibleHeight();
    float zoom = m_zoom > 0 ? m_zoom : 1;
    // The window size is divided by the zoom to get contents units: 480 wide at zoom 1.5 shows
    // 320.
    m_visibleRect = IntRect(viewRect.x(), viewRect.y(), static_cast<int>(width / zoom), static_cast<int>(height / zoom));
}

void CNavigation::setEnabled(bool enabled)
{
    m_enabled = enabled;
    uint8_t mode = m_page ? m_page->settings()->navigationMode() : 0;
    // Just these two modes can be switched on. In another mode both flags end up false, even when
    // true was asked for.
    if (mode == NavigationModeVirtualCursor || mode == NavigationModeFourWay) {
        m_effective = m_enabled;
        return;
    }
    m_enabled = false;
    m_effective = false;
}

// Capped above but not below; a radius under 1 turns the search for nearby targets off.
void CNavigation::setSmartTouchRadius(int radius) { m_smartTouchRadius = radius > maximumSmartTouchRadius ? maximumSmartTouchRadius : radius; }

Node* CNavigation::liveNode()
{
    // The reference keeps a removed node alive but not useful. Reading the node through this
    // method drops it once it has left the document.
    if (m_node && !m_node->inDocument())
        m_node = nullptr;
    return m_node.get();
}

void CNavigation::setCurrentNode(Node* node) { m_node = node; }

void CNavigation::resetAcceleration()
{
    m_firstPress = false;
    m_step = s_initialStep;
    // The pair 1 and 0 starts the sequence that accelerate() adds up.
    m_accelFirst = 1;
    m_accelSecond = 0;
}

void CNavigation::accelerate(bool released)
{
    if (released) {
        resetAcceleration();
        return;
    }
    // The first press moves by the initial step; growth begins with the second.
    if (!m_firstPress) {
        m_firstPress = true;
        return;
    }
    if (m_step >= m_maxStep)
        return;
    // Each increase is the sum of the last two, times the unit. From 15 with unit 5 the factors 1,
    // 2, 3 and 5 give steps of 20, 30, 45 and 70, until m_maxStep cuts them off.
    int first = m_accelFirst + m_accelSecond;
    m_accelSecond = m_accelFirst;
    m_accelFirst = first;
    m_step += first * s_accelerationUnit;
    if (m_step > m_maxStep)
        m_step = m_maxStep;
}

void CNavigation::scrollBackingStoreBy(int dx, int dy)
{
    ChromeClient* chrome = m_page ? m_page->chromeClient() : nullptr;
    // The chrome client gets the distance unscaled and, if it scrolls, nothing more is done.
    if (chrome && chrome->scrollBackingStoreBy(dx, dy))
        return;
    Frame* main = m_page ? m_page->mainFrame() : nullptr;
    if (!main || !main->view())
        return;
    float zoom = m_zoom > 0 ? m_zoom : 1;
    // The view scrolls in contents units, so 30 at zoom 1.5 becomes 20.
    main->view()->scrollBy(IntSize(static_cast<int>(dx / zoom), static_cast<int>(dy / zoom)));
}

static HTMLFrameOwnerElement* frameOwner(Node* node)
{
    if (!node || !node->isElementNode())
        return nullptr;
    // The tag test is what makes the cast below valid.
    if (!node->hasTagName(iframeTag) && !node->hasTagName(frameTag))
        return nullptr;
    return static_cast<HTMLFrameOwnerElement*>(node);
}

Node* CNavigation::deepestElementAt(const IntPoint& contentsPoint, Frame*& deepestFrame, IntPoint& framePoint)
{
    deepestFrame = m_page ? m_page->mainFrame() : nullptr;
    if (!deepestFrame || !deepestFrame->view())
        return nullptr;
    // Window coordinates are common to all frames, so each view on the way down can turn this one
    // point into its own contents.
    IntPoint window = deepestFrame->view()->contentsToWindow(contentsPoint);
    Node* found = nullptr;
    for (Frame* frame = deepestFrame; frame && frame->view() && frame->document();) {
        IntPoint point = frame->view()->windowToContents(window);
        Element* element = frame->document()->elementFromPoint(point.x(), point.y());
        if (!element)
            break;
        // The three results change together and after a hit, so they belong to the same frame. If
        // a child has nothing under the point, the frame element of its parent remains the answer.
        found = element;
        deepestFrame = frame;
        framePoint = point;
        HTMLFrameOwnerElement* owner = frameOwner(element);
        Frame* child = owner ? owner->contentFrame() : nullptr;
        // A frame element without a loaded child is itself the deepest element.
        if (!child || !child->view())
            break;
        frame = child;
    }
    return found;
}

bool CNavigation::isClickable(Node* node)
{
    if (!node || !node->isElementNode())
        return false;
    // A point inside an iframe belongs to its inner document, so the element itself is not a
    // target.
    if (node->hasTagName(iframeTag))
        return false;
    if (node->isLink())
        return true;
    RenderObject* renderer = node->renderer();
    // A pointer cursor is taken as a sign that the element reacts to clicks.
    if (renderer && (renderer->isWidget() || renderer->kind() == RenderObject::FormControl || renderer->isTextControl() || renderer->cursor() == "pointer"))
        return true;
    Element* element = static_cast<Element*>(node);
    if (node->hasTagName(areaTag) && !element->hasAttribute(nohrefAttr))
        return true;
    if (node->hasTagName(embedTag) || node->hasTagName(objectTag))
        return true;
    // A listener on an ancestor counts, so a span in a div that listens is clickable. The walk
    // stops before the body, as a listener there would make the whole page a target.
    for (Node* walk = node; walk && !walk->hasTagName(bodyTag); walk = walk->parentNode()) {
        if (walk->hasEventListeners(eventNames().clickEvent))
            return true;
    }
    return false;
}

bool CNavigation::hitTestClickable(int x, int y, RefPtr<Node>& node)
{
    node = nullptr;
    Frame* frame = nullptr;
    IntPoint point;
    Node* found = deepestElementAt(IntPoint(x, y), frame, point);
    if (!found)
        return false;
    // Set even when the answer turns out false, so callers have to go by the return value.
    node = found;
    HitTestResult result = frame->eventHandler()->hitTestResultAtPoint(point);
    // The hit test covers an element inside a link, such as bold text, which is no link by itself.
    return result.isOverLink() || isClickable(found);
}

// The point of box nearest to (px, py), kept 2 pixels inside its edges.
static IntPoint nearestPointOfBox(const IntRect& box, int px, int py)
{
    int left = box.x();
    int top = box.y();
    int right = box.right();
    int bottom = box.bottom();
    // Beside the box, x moves just inside the nearer edge. For a box from (10, 10) to (50, 30),
    // the point (60, 20) gives (48, 20) and (60, 5) gives (48, 12).
    if (px > right || px <= left) {
        int x = px > right ? right - 2 : left + 2;
        int y = py > bottom ? bottom - 2 : (top < py ? py : top + 2);
        return IntPoint(x, y);
    }
    // Above or below the box x is kept: with the same box (30, 5) gives (30, 12) and (30, 40)
    // gives (30, 28).
    return IntPoint(px, py < bottom ? top + 2 : bottom - 2);
}

static float distanceBetween(const IntPoint& a, const IntPoint& b)
{
    float dx = static_cast<float>(a.x() - b.x());
    float dy = static_cast<float>(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

IntPoint CNavigation::getRenderersAtSmartTouchLocation(const IntPoint& viewPoint, RefPtr<Node>& node, bool& found)
{
    node = nullptr;
    found = false;
    Frame* main = m_page ? m_page->mainFrame() : nullptr;
    if (m_smartTouchRadius < 1 || !m_frame || !main || !main->view() || !main->document())
        return viewPoint;
    IntPoint point = main->view()->windowToContents(viewPoint);
    RefPtr<Node> hit;
    // A direct hit wins over anything nearby and leaves the point as it was.
    if (hitTestClickable(point.x(), point.y(), hit)) {
        found = true;
        node = hit;
        return viewPoint;
    }
    int r = m_smartTouchRadius;
    // At the page's edge the square is shifted, not cut: radius 5 at (3, 40) gives a square from
    // (0, 35), still 10 by 10.
    IntRect square(point.x() - r < 0 ? 0 : point.x() - r, point.y() - r < 0 ? 0 : point.y() - r, 2 * r, 2 * r);
    main->document()->updateRendering();
    RenderView* renderView = main->document()->renderView();
    if (!renderView)
        return viewPoint;
    Vector<Node*> nodes = renderView->nodesInRect(square);
    // A target has to be nearer than twice the radius, so under 10 pixels for radius 5. Of two at
    // equal distance the first stays.
    float best = static_cast<float>(2 * r);
    IntPoint result = viewPoint;
    for (Node* candidate : nodes) {
        if (!candidate->renderer() || !isClickable(candidate))
            continue;
        // A link that wraps has one box per line. Measuring each avoids the empty area that a
        // single bounding box would take in.
        Vector<IntRect> boxes = candidate->renderer()->lineBoxes();
        if (boxes.empty())
            boxes.push_back(candidate->renderer()->absoluteBoundingBoxRect());
        for (const IntRect& box : boxes) {
            IntPoint nearest = nearestPointOfBox(box, point.x(), point.y());
            float distance = distanceBetween(nearest, point);
            if (distance >= best)
                continue;
            best = distance;
            // Turned back into window coordinates, the same kind as the point passed in.
            result = main->view()->contentsToWindow(nearest);
            node = candidate;
            found = true;
        }
    }
    return result;
}

void CNavigation::sendMouseEvent(MouseAction action)
{
    Frame* main = m_page ? m_page->mainFrame() : nullptr;
    // Handlers can run page script that leads back here; the flag stops such a nested event.
    if (m_inMouseEvent || !main || !main->view() || !main->eventHandler())
        return;
    m_inMouseEvent = true;
    // The event goes to the frame under the point, so that links inside frames work too.
    Frame* target = nullptr;
    IntPoint framePoint;
    deepestElementAt(m_point, target, framePoint);
    if (!target || !target->eventHandler())
        target = main;
    // Script run by the event may remove a frame, so both are held until the handler returns.
    RefPtr<Frame> protect(target);
    RefPtr<Frame> protectMain(main);
    // m_point is in contents coordinates of the main frame, while the mouse event is built from a
    // window position.
    IntPoint window = main->view()->contentsToWindow(m_point);
    EventHandler* handler = target->eventHandler();
    if (action == MouseMove)
        handler->handleMouseMoveEvent(PlatformMouseEvent(window, window, NoButton, MouseEventMoved, 0));
    else if (action == MousePress)
        handler->handleMousePressEvent(PlatformMouseEvent(window, window, LeftButton, MouseEventPressed, 1));
    else
        handler->handleMouseReleaseEvent(PlatformMouseEvent(window, window, LeftButton, MouseEventReleased, 1));
    if (action == MouseMove && m_page) {
        Frame* frame = nullptr;
        IntPoint point;
        // Looked up again after the event, because its handlers may have changed what lies under
        // the point.
        setCurrentNode(deepestElementAt(m_point, frame, point));
    }
    m_inMouseEvent = false;
    repaintCursor(true);
}

} // namespace WebCore
