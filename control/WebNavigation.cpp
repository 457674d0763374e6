/*
 * Turns the host's keys, touches, drags and flicks into events for the page's CNavigation object
 * and into scrolling and zooming of the main view. Touch positions arrive in window coordinates,
 * and toContents converts them for the hit tests and for deliver, which work in content
 * coordinates. A tap is a press and a release that share m_formElementHit and s_scrollUsed: the
 * press decides whether the node is pressed, and a drag in between can cancel the release. A long
 * press starts zoom mode, in which drags steer the zoom until the release applies it.
 */
#include "control/WebNavigation.h"

#include "control/WebBackingStore.h"
#include "control/WebControl.h"
#include "control/WebCoreSupport/WebChromeClient.h"
#include "control/WebFeatures.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/CNavigation.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/platform/plugins/PluginView.h"
#include "engine/rendering/HitTestResult.h"
#include "engine/rendering/RenderObject.h"
#include "memory/InstanceScope.h"
#include "memory/MemoryState.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalSystem.h"
#include "platform/QVBalUtil.h"
#include "platform/QVBalZoomUIKRT.h"

#include <cstdlib>

using namespace WebCore;
using namespace WebCore::HTMLNames;

namespace WebControl {

// Set by every drag and cleared at each press: a release after a drag is no tap.
static bool s_scrollUsed = false;

static const int32_t tapBoxHalf = 20;

static WebChromeClient* chrome(WebControl* control) { return static_cast<WebChromeClient*>(control->page()->chromeClient()); }
static const int32_t flickSpeedLimit = 250;
static const int32_t flickRangeFactor = 1;
static const int32_t flickMinimumStep = 1;
static const int32_t flickDeceleration = 7;

WebNavigation::WebNavigation(WebControl* control)
    : m_control(control)
{
}

WebNavigation::~WebNavigation() { endZoom(); }

CNavigation* WebNavigation::navigation() const
{
    Page* page = m_control ? m_control->page() : nullptr;
    return page ? page->navigation() : nullptr;
}

// A null control counts as vetoed, so the touch methods can use m_control once this has returned
// false. Low memory stops only widgets; a suspended control is stopped whatever its kind.
bool WebNavigation::isVetoed() const
{
    if (!m_control || m_control->isSuspended())
        return true;
    return m_control->isWidget() && WMM::MemoryState::instance() && WMM::MemoryState::instance()->isOutOfMemory();
}

static_assert(static_cast<int>(KEY_LEFT) == NavigationKeyLeft && static_cast<int>(KEY_UP) == NavigationKeyUp && static_cast<int>(KEY_DOWN) == NavigationKeyDown && static_cast<int>(KEY_RIGHT) == NavigationKeyRight
        && static_cast<int>(KEY_SELECT) == NavigationKeySelect,
    "the host's key codes are the navigation objects' codes");

// The key code goes to handleKey unchanged, which the assertion above makes possible. The flag
// there is false for a press and true for a release.
int32_t WebNavigation::KeyPressed(int32_t key)
{
    CNavigation* nav = navigation();
    if (!nav)
        return 0;
    WMM::InstanceScope scope(m_control->instanceId());
    return nav->handleKey(key, false);
}

int32_t WebNavigation::KeyReleased(int32_t key)
{
    CNavigation* nav = navigation();
    if (!nav)
        return 0;
    WMM::InstanceScope scope(m_control->instanceId());
    return nav->handleKey(key, true);
}

IntPoint WebNavigation::toContents(int32_t x, int32_t y) const
{
    Frame* frame = m_control ? m_control->mainFrame() : nullptr;
    if (!frame || !frame->view())
        return IntPoint();
    return frame->view()->windowToContents(IntPoint(x, y));
}

void WebNavigation::deliver(const IntPoint& point, PointerType type)
{
    CNavigation* nav = navigation();
    if (!nav)
        return;
    WMM::InstanceScope scope(m_control->instanceId());
    QVBalDebug(64, "WebNavigation::HandleMouseEvent  contentPoint [(%d), (%d)] , MouseEventType: (%d) \n", point.x(), point.y(), type);
    if (type == PointerMoved)
        nav->pointerMoved(point.x(), point.y());
    else if (type == PointerPressed)
        nav->pointerPressed(point.x(), point.y());
    else
        nav->pointerReleased(point.x(), point.y());
}

// node is handed out without a count, since found lets go of it on return; the callers take their
// own RefPtr at once. It can be set even when the result is false, so test the result and not the
// node.
bool WebNavigation::hitTest(const IntPoint& point, Node*& node)
{
    node = nullptr;
    CNavigation* nav = navigation();
    Frame* frame = m_control->mainFrame();
    if (!nav || !frame || !frame->view())
        return false;
    RefPtr<Node> found;
    if (nav->smartTouch() && frame->document()) {
        bool hit = false;
        IntPoint window = frame->view()->contentsToWindow(point);
        nav->getRenderersAtSmartTouchLocation(window, found, hit);
        node = found.get();
        return hit && node;
    }
    bool clickable = nav->hitTestClickable(point.x(), point.y(), found);
    node = found.get();
    return clickable && node;
}

static bool isFormField(Node* node)
{
    return node && (node->hasTagName(inputTag) || node->hasTagName(selectTag) || node->hasTagName(textareaTag));
}

// Tells three cases apart. A form field gets move and press at once. Another clickable node is
// pressed only if the control's user event word is set or the node already has the focus;
// otherwise it gets a move alone, and the result is still 1. Where nothing is hit, move and press
// both go to the page and the result is 0, the same as for a vetoed touch.
int32_t WebNavigation::TouchPressed(int32_t x, int32_t y)
{
    if (isVetoed())
        return 0;
    if (m_control->isWidget())
        chrome(m_control)->setTouchActive(true);
    m_formElementHit = false;
    IntPoint point = toContents(x, y);
    m_tapLeft = point.x() - tapBoxHalf;
    m_tapTop = point.y() - tapBoxHalf;
    m_tapRight = point.x() + tapBoxHalf;
    m_tapBottom = point.y() + tapBoxHalf;
    s_scrollUsed = false;
    QVBalDebug(64, "WebNavigation::TouchPressed   rectX : (%d)  ,rectY : (%d))\n", point.x(), point.y());
    Node* node = nullptr;
    bool found = hitTest(point, node);
    // Holds the node through the events below, which may lead to its removal from the document.
    RefPtr<Node> protect(node);
    if (found && isFormField(node)) {
        deliver(point, PointerMoved);
        deliver(point, PointerPressed);
        return 1;
    }
    CNavigation* nav = navigation();
    if (found && (m_control->userEventWord() || (nav && nav->focusedNode() == node))) {
        if (m_control->userEventWord())
            deliver(point, PointerMoved);
        m_formElementHit = true;
        deliver(point, PointerPressed);
        return 1;
    }
    deliver(point, PointerMoved);
    if (!found)
        deliver(point, PointerPressed);
    return found ? 1 : 0;
}

// Sends the release that matches the press. An empty spot or a form field gets it without further
// checks; another node gets it only if TouchPressed pressed it and it still has the focus, so a
// node that was merely moved over sees no release.
void WebNavigation::tapRelease(int32_t x, int32_t y, int32_t notify)
{
    QVBalDebug(64, "WebNavigation::__TouchReleased   rectX : (%d)  ,rectY : (%d))\n", x, y);
    IntPoint point = toContents(x, y);
    Node* node = nullptr;
    bool found = hitTest(point, node);
    RefPtr<Node> protect(node);
    if (!found) {
        QVBalDebug(64, "WebNavigation 2\n");
        deliver(point, PointerReleased);
        return;
    }
    if (isFormField(node)) {
        QVBalDebug(64, "WebNavigation 1\n");
        if (notify)
            QVBalPostSystemMessage(nullptr);
        deliver(point, PointerReleased);
        return;
    }
    CNavigation* nav = navigation();
    if (!m_formElementHit || !nav || nav->focusedNode() != node)
        return;
    if (!m_control->isWidget() || notify)
        QVBalPostSystemMessage(nullptr);
    deliver(point, PointerReleased);
}

int32_t WebNavigation::TouchReleased(int32_t x, int32_t y, int32_t checkScroll, int32_t notify)
{
    if (isVetoed())
        return 0;
    if (m_control->isWidget())
        chrome(m_control)->setTouchActive(false);
    if (m_zoomMode) {
        // The zoom value has to be read before endZoom resets the zoom state. A release that ends
        // a zoom is no tap.
        applyZoom();
        endZoom();
        return 1;
    }
    // A drag cancels the tap only when checkScroll is set; with 0 the release goes through even
    // after a drag. The time since the last release is only logged.
    if (checkScroll) {
        int32_t tick = static_cast<int32_t>(QVBalGetTickCount());
        QVBalDebug(64, "WebNavigation::TouchReleased : bUseScroll(%d), tickOffset(%d)\n", s_scrollUsed, tick - m_lastReleaseTick);
        m_lastReleaseTick = tick;
        if (s_scrollUsed)
            return 1;
    }
    tapRelease(x, y, notify);
    return 1;
}

int32_t WebNavigation::TouchLongPressed(int32_t x, int32_t y)
{
    if (isVetoed())
        return 0;
    m_zoomMode = 1;
    m_zoomX = x;
    m_zoomY = y;
    m_zoomCentre = toContents(x, y);
    QVBalDebug(64, "WebNavigation::TouchLongPressed   rectX : (%d)  ,rectY : (%d))\n", x, y);
    QVBalZoomResetState();
    QVBalDrawZoomBitmap(QVBAL_INVALID_GC, x, y, m_control->parentWindow());
    return 1;
}

void WebNavigation::applyZoom()
{
    float zoom = QVBalZoomGetValue();
    WebBackingStore* store = m_control->backingStore();
    if (zoom <= 0 || !store)
        return;
    WMM::InstanceScope scope(m_control->instanceId());
    store->setZoom(zoom, m_zoomCentre.x(), m_zoomCentre.y());
}

void WebNavigation::endZoom()
{
    m_zoomMode = 0;
    QVBalFreeZoomBitmaps();
    QVBalZoomResetState();
}

// A focused plug-in that takes navigation events gets the pointer as its navigation event;
// otherwise the pointer moves over the page.
int32_t WebNavigation::sendPointerEvent(int32_t x, int32_t y)
{
    if (isVetoed())
        return 0;
    auto* features = static_cast<WebFeatures*>(m_control->getFeatures());
    PluginView* plugin = features && features->hasFocusedPlugin() ? features->focusedPluginView() : nullptr;
    if (plugin && plugin->takesNavigationEvents()) {
        plugin->sendNavigationEvent();
        return 1;
    }
    deliver(toContents(x, y), PointerMoved);
    return 1;
}

void WebNavigation::dominantAxis(int32_t& dx, int32_t& dy)
{
    // An axis is dropped when the other is more than four times as large: (10, 50) becomes (0,
    // 50), while (10, 40) stays diagonal because 40 is not less than 40.
    if (std::abs(dx) * 4 < std::abs(dy))
        dx = 0;
    else if (std::abs(dy) * 4 < std::abs(dx))
        dy = 0;
}

void WebNavigation::scrollView(int32_t dx, int32_t dy)
{
    Frame* frame = m_control->mainFrame();
    if (!frame || !frame->view() || (!dx && !dy))
        return;
    frame->view()->scrollBy(IntSize(dx, dy));
}

int32_t WebNavigation::scrollPane(int32_t dx, int32_t dy)
{
    m_dragX += dx;
    m_dragY += dy;
    QVBalDebug(64, "WebNavigation::scrollPane    dx : (%d)  ,dy : (%d))\n", dx, dy);
    // In zoom mode a drag moves the zoom and the page does not scroll. s_scrollUsed stays as it
    // was, which does not matter, as TouchReleased ends the zoom before it looks at that flag.
    if (m_zoomMode) {
        m_zoomX += dx;
        m_zoomY += dy;
        if (WebBackingStore* store = m_control->backingStore()) {
            QVBalZoomMove(dx, dy, m_control->parentWindow(), store->zoom(), store->minimumZoom(), store->maximumZoom());
            store->drawZoomOverlay();
        }
        return 1;
    }
    dominantAxis(dx, dy);
    scrollView(dx, dy);
    s_scrollUsed = true;
    if (CNavigation* nav = navigation())
        nav->refresh(true);
    return 1;
}

int32_t WebNavigation::selectRectAtPoint(int32_t, int32_t, int32_t, int32_t) { return WEBCONTROL_NOT_SUPPORTED; }

// Finds the first step of a flick that covers the range. Increments of 8, 15, 22 and so on are
// added up until the range is reached: for 100 the sums are 8, 23, 45, 74 and 110, five rounds of
// 7, so the step is 35. For -100 it is -35.
int32_t WebNavigation::flickStartStep(int32_t range)
{
    if (!range)
        return 0;
    int32_t sign = range < 0 ? -1 : 1;
    int32_t target = range * sign;
    int32_t increment = 1;
    int32_t step = 0;
    int32_t covered = 0;
    while (covered < target) {
        increment += flickDeceleration;
        step += flickDeceleration;
        covered += increment;
    }
    return step * sign;
}

static int32_t clampFlick(int32_t v)
{
    if (v > flickSpeedLimit)
        return flickSpeedLimit;
    return v < -flickSpeedLimit ? -flickSpeedLimit : v;
}

// The step of one pass: never below the minimum in magnitude, in the axis' direction.
static int32_t passStep(int32_t step, int32_t start)
{
    // An axis that does not move has to return 0 here, or the minimum step below would make it
    // drift.
    if (!start)
        return 0;
    int32_t sign = start < 0 ? -1 : 1;
    int32_t magnitude = step * sign;
    return (magnitude < flickMinimumStep ? flickMinimumStep : magnitude) * sign;
}

// The steps start as multiples of flickDeceleration, so they land on 0 exactly and do not change
// sign; 0 then stays 0.
static int32_t shrink(int32_t step)
{
    if (step > 0)
        return step - flickDeceleration;
    return step < 0 ? step + flickDeceleration : 0;
}

// Scrolls the whole flick within this one call, in passes of falling size. Speeds of (100, 25)
// give first steps of 35 and 21 and five passes: across 35, 28, 21, 14, 7 and down 21, 14, 7, 1,
// 1, as the shorter axis goes on with the minimum step until the longer one is done.
int32_t WebNavigation::flickScrollPane(int32_t vx, int32_t vy)
{
    dominantAxis(vx, vy);
    int32_t rangeX = clampFlick(vx) * flickRangeFactor;
    int32_t rangeY = clampFlick(vy) * flickRangeFactor;
    QVBalDebug(64, "WebNavigation::flickScrollPane    scrollRangeX : (%d)  ,scrollRangeY : (%d))\n", rangeX, rangeY);
    int32_t startX = flickStartStep(rangeX);
    int32_t startY = flickStartStep(rangeY);
    int32_t largest = std::abs(startX) > std::abs(startY) ? std::abs(startX) : std::abs(startY);
    int32_t passes = (largest + flickDeceleration - 1) / flickDeceleration;
    int32_t stepX = startX;
    int32_t stepY = startY;
    for (int32_t pass = 0; pass < passes; ++pass) {
        scrollView(passStep(stepX, startX), passStep(stepY, startY));
        stepX = shrink(stepX);
        stepY = shrink(stepY);
    }
    if (CNavigation* nav = navigation())
        nav->refresh(true);
    return 1;
}

int32_t WebNavigation::setSuspendMode(int32_t mode)
{
    if (m_control->isWidget())
        return 1;
    m_suspendMode = mode;
    return 1;
}

int32_t WebNavigation::getSmartTouch()
{
    CNavigation* nav = navigation();
    return nav ? nav->smartTouch() : 0;
}

int32_t WebNavigation::setSmartTouch(int32_t on)
{
    CNavigation* nav = navigation();
    if (!nav)
        return WEBCONTROL_MISSING;
    nav->setSmartTouch(on);
    return 1;
}

// The value set here is the radius of smart touch, passed on as it comes.
int32_t WebNavigation::setNavigationValue(int32_t radius)
{
    CNavigation* nav = navigation();
    if (!nav)
        return WEBCONTROL_MISSING;
    nav->setSmartTouchRadius(radius);
    return 1;
}

int32_t WebNavigation::setZoomMode(int32_t mode)
{
    m_zoomMode = static_cast<uint8_t>(mode);
    return 1;
}

// The node under a content point, through the contents of frames.
static Node* nodeThroughFrames(Frame* frame, IntPoint point)
{
    Node* found = nullptr;
    // Goes down one frame a round until the node is not a frame element. If an inner frame gives
    // no node, the answer is the frame element found in the round before.
    while (frame && frame->document()) {
        HitTestResult result = frame->eventHandler()->hitTestResultAtPoint(point);
        Node* node = result.innerNode();
        // A text node has no tag, so its parent element is taken for the tag checks here and in
        // the callers.
        if (node && !node->isElementNode() && node->parentNode())
            node = node->parentNode();
        if (!node)
            return found;
        found = node;
        if (!node->hasTagName(frameTag) && !node->hasTagName(iframeTag))
            return found;
        Frame* child = static_cast<HTMLFrameOwnerElement*>(node)->contentFrame();
        if (!child || !child->view() || !frame->view())
            return found;
        // Window coordinates are the common ground of the two views: out of the parent's contents,
        // then into the child's.
        point = child->view()->windowToContents(frame->view()->contentsToWindow(point));
        frame = child;
    }
    return found;
}

// Images inside links do not count, and the answer is 0 for the whole page while automatic image
// loading is off.
int32_t WebNavigation::isPointOnImage(int32_t x, int32_t y)
{
    Page* page = m_control->page();
    Frame* frame = m_control->mainFrame();
    if (!page || !page->settings()->loadsImagesAutomatically() || !frame || !frame->eventHandler())
        return 0;
    HitTestResult result = frame->eventHandler()->hitTestResultAtPoint(toContents(x, y));
    Node* node = result.innerNode();
    return node && node->hasTagName(imgTag) && !result.isOverLink();
}

// Needs two calls on one node: the first remembers it and gives 0, the second gives 1 unless it is
// an input, select or label.
int32_t WebNavigation::isSameFormElementAtPoint(int32_t x, int32_t y)
{
    Node* node = nodeThroughFrames(m_control->mainFrame(), toContents(x, y));
    if (!node)
        return 0;
    if (node != m_lastFormElement.get()) {
        m_lastFormElement = node;
        return 0;
    }
    if (node->hasTagName(inputTag) || node->hasTagName(selectTag) || node->hasTagName(labelTag))
        return 0;
    return 1;
}

// Links count here as well, but text areas do not, unlike in isFormField.
int32_t WebNavigation::isFormElementAtPoint(int32_t x, int32_t y)
{
    Node* node = nodeThroughFrames(m_control->mainFrame(), toContents(x, y));
    if (!node)
        return 0;
    return node->hasTagName(inputTag) || node->hasTagName(selectTag) || node->hasTagName(labelTag) || node->hasTagName(aTag);
}

int32_t WebNavigation::scrollBackingStoreTo(int32_t y)
{
    Frame* frame = m_control->mainFrame();
    if (frame && frame->view())
        frame->view()->setScrollPosition(IntPoint(0, y));
    return 1;
}

int32_t WebNavigation::scrollToFocusedElement()
{
    CNavigation* nav = navigation();
    Node* node = nav ? nav->focusedNode() : nullptr;
    if (node && (node->hasTagName(frameTag) || node->hasTagName(iframeTag))) {
        Frame* child = static_cast<HTMLFrameOwnerElement*>(node)->contentFrame();
        node = child ? child->document() : node;
    }
    if (!node || !node->renderer())
        return WEBCONTROL_MISSING;
    RefPtr<Node> protect(node);
    Frame* frame = m_control->mainFrame();
    IntRect box = node->renderer()->absoluteBoundingBoxRect();
    deliver(box.location(), PointerPressed);
    // The press may have changed the page, so the renderer is asked for again.
    if (!node->renderer() || !node->renderer()->isTextControl() || !frame || !frame->view())
        return 1;
    FrameView* view = frame->view();
    IntRect visible = view->visibleContentRect();
    // Only the field's corner is tested. With a view 480 wide, a hidden corner at 300 scrolls to
    // the left edge and one at 600 scrolls to 600.
    if (!visible.contains(box.x(), box.y()))
        view->setScrollPosition(IntPoint(box.x() < visible.width() ? 0 : box.x(), box.y()));
    return 1;
}

} // namespace WebControl
