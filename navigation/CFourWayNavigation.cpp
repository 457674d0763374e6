/*
 * Keeps one focus record among the clickable boxes in view and turns keys into focus moves, clicks
 * or typed input. buildFocusList gathers the boxes in the main frame's contents coordinates; an
 * arrow key goes from handleKey to moveFocus, which takes the entry with the lowest score or else
 * scrolls, rebuilds the list and searches once more. setFocus stores the winner and shows it with
 * a mouse move. The list is a snapshot made on refresh and after a scroll, so chooseCandidate
 * checks that its nodes are still in the document. Keys have an effect only between activate and
 * reset.
 */
#include "navigation/CFourWayNavigation.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/PlatformKeyboardEvent.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "engine/rendering/RenderObject.h"

#include <cmath>
#include <cstdlib>

namespace WebCore {

using namespace HTMLNames;

// Right and bottom edge assumed until updateVisibleEdges copies the real ones.
static const int initialVisibleEdge = 250;

CFourWayNavigation::CFourWayNavigation(Page* page)
    : CNavigation(page)
{
    m_zoom = 1;
    m_visibleBottom = initialVisibleEdge;
    m_visibleRight = initialVisibleEdge;
}

CFourWayNavigation::~CFourWayNavigation() = default;

// The visible rectangle must be current before the page step is taken from it: a view of 240 by
// 320 gives 240 / 2 = 120. No other method sets the step, so a later refresh keeps it. A null
// frame changes nothing.
void CFourWayNavigation::setFrame(Frame* frame)
{
    if (!frame)
        return;
    m_frame = frame;
    updateVisibleRect();
    m_focus = FocusRecord();
    int smaller = m_visibleRect.width() < m_visibleRect.height() ? m_visibleRect.width() : m_visibleRect.height();
    m_pageStep = smaller / 2;
    m_blocked = 0;
    refresh(true);
}

// Keeps m_frame but clears m_active, so handleKey ignores keys until activate is called again.
void CFourWayNavigation::reset()
{
    m_active = false;
    m_focus = FocusRecord();
    m_list.clear();
    m_blocked = 0;
    m_node = nullptr;
}

int CFourWayNavigation::activate()
{
    refresh(true);
    m_active = true;
    return 1;
}

// The flag is unused. The rectangle is renewed first because chooseInitialFocus clips the new list
// to it. With two or more entries this ends in setFocus, so a refresh can move the focus and send
// a hover move.
void CFourWayNavigation::refresh(bool)
{
    // A disabled focus is not shown, so the page is not laid out for it.
    if (!isCurrent() || !m_frame || !m_enabled)
        return;
    m_zoom = chromeZoomFactor();
    updateVisibleRect();
    updateVisibleEdges();
    chooseInitialFocus();
}

void CFourWayNavigation::updateVisibleEdges()
{
    m_visibleTop = m_visibleRect.y();
    m_visibleBottom = m_visibleRect.bottom();
    m_visibleLeft = m_visibleRect.x();
    m_visibleRight = m_visibleRect.right();
}

static uint32_t directionOfKey(int key)
{
    switch (key) {
    case NavigationKeyUp:
        return NavigationUp;
    case NavigationKeyDown:
        return NavigationDown;
    case NavigationKeyLeft:
        return NavigationLeft;
    case NavigationKeyRight:
        return NavigationRight;
    }
    return 0;
}

// Answers whether the navigation is active, not whether the focus moved: while it is active, a
// release or a blocked arrow gives 1 as well.
int CFourWayNavigation::handleKey(int key, bool released)
{
    if (!m_active || released || !m_frame)
        return m_active;
    if (key == NavigationKeySelect) {
        clickFocus();
        return m_active;
    }
    uint32_t direction = directionOfKey(key);
    if (!direction) {
        typeIntoFocus(key);
        return m_active;
    }
    if (m_blocked & direction)
        return m_active;
    // The test above has shown this direction's bit to be clear, so the mask clears the whole
    // word. After a failed Down, a press of Up lifts the block on Down, which is then tried again.
    m_blocked &= direction;
    if (!moveFocus(direction))
        m_blocked |= direction;
    return m_active;
}

// Keys that do not move the focus (digits, '*', '#') go to the focused element, so a focused
// text field takes what the handset's keys type.
void CFourWayNavigation::typeIntoFocus(int key)
{
    // The counted reference keeps the node alive while the focus change and the key event run page
    // handlers.
    RefPtr<Node> node = m_focus.node;
    if (!node || !node->inDocument() || !node->isElementNode())
        return;
    Frame* frame = node->document()->frame();
    if (!frame || !frame->eventHandler())
        return;
    if (node->document()->focusedNode() != node)
        node->document()->setFocusedNode(node);
    PlatformKeyboardEvent down(static_cast<uint16_t>(key), PlatformKeyboardEvent::KeyDown);
    frame->eventHandler()->keyEvent(down);
}

// The box of a renderer in the main frame's contents, through the views of child frames.
static IntRect boxInMainFrame(RenderObject* renderer, FrameView* ownView, FrameView* mainView)
{
    IntRect box = renderer->absoluteBoundingBoxRect();
    if (ownView == mainView)
        return box;
    // Only the corner is converted, by way of window coordinates; the size is taken over as it is.
    IntPoint location = mainView->windowToContents(ownView->contentsToWindow(box.location()));
    return IntRect(location, box.size());
}

// Walks the document in tree order, which is also the order of the list. An element without a
// renderer gives no entry, but the walk still goes on to its children.
static void collectClickable(Document* document, FrameView* mainView, const IntRect& visible, Vector<CFourWayNavigation::FocusRecord>& list)
{
    if (!document || !document->frame() || !document->frame()->view())
        return;
    // Renderers and boxes are read below, so the rendering has to be brought up to date first.
    document->updateRendering();
    FrameView* ownView = document->frame()->view();
    for (Node* node = document->firstChild(); node; node = node->traverseNextNode()) {
        if (!node->isElementNode() || !node->renderer())
            continue;
        // A frame element is never an entry itself; the entries of its document take its place, in
        // the same coordinates.
        if (node->hasTagName(iframeTag) || node->hasTagName(frameTag)) {
            Frame* child = static_cast<HTMLFrameOwnerElement*>(node)->contentFrame();
            if (child)
                collectClickable(child->document(), mainView, visible, list);
            continue;
        }
        IntRect box = boxInMainFrame(node->renderer(), ownView, mainView);
        if (box.isEmpty() || !box.intersects(visible) || !CNavigation::isClickable(node))
            continue;
        // Clipping puts the corner that showFocus and clickFocus use inside the view: a box from
        // 180 to 260 in a view that starts at 200 gets a top of 200.
        box.intersect(visible);
        CFourWayNavigation::FocusRecord record;
        record.top = box.y();
        record.bottom = box.bottom();
        record.left = box.x();
        record.right = box.right();
        record.centerX = box.x() + box.width() / 2;
        record.centerY = box.y() + box.height() / 2;
        record.node = node;
        list.push_back(record);
    }
}

void CFourWayNavigation::buildFocusList()
{
    m_list.clear();
    if (!m_frame || !m_frame->view())
        return;
    collectClickable(m_frame->document(), m_frame->view(), m_visibleRect, m_list);
}

static float distance(float x1, float y1, float x2, float y2) { return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)); }

// The lower the better: the gap along the direction, less a trace of the overlap across it;
// entries beside the focus pay 100 plus the distance between the near corners.
static float score(const CFourWayNavigation::FocusRecord& r, const CFourWayNavigation::FocusRecord& c, uint32_t direction)
{
    // e is the entry's edge facing the focus, f the focus's edge facing the entry. For Down, an
    // entry 20 below with 50 pixels of overlap scores 20 - 0.0005, so overlap decides only between
    // equal gaps. One that lies 30 below and 40 to the side scores 100 + 50 = 150 and loses to an
    // overlapping entry 149 below. Boxes that merely touch at the side count as beside each other.
    if (direction == NavigationUp || direction == NavigationDown) {
        int e = direction == NavigationUp ? r.bottom : r.top;
        int f = direction == NavigationUp ? c.top : c.bottom;
        if (c.left < r.right && r.left < c.right) {
            int overlap = c.left < r.left ? c.right - r.left : r.right - c.left;
            return std::abs(e - f) - overlap / 100000.0f;
        }
        if (r.right <= c.left)
            return 100 + distance(r.right, e, c.left, f);
        return 100 + distance(r.left, e, c.right, f);
    }
    int e = direction == NavigationLeft ? r.right : r.left;
    int f = direction == NavigationLeft ? c.left : c.right;
    if (c.top < r.bottom && r.top < c.bottom) {
        int overlap = c.top < r.top ? c.bottom - r.top : r.bottom - c.top;
        return std::abs(e - f) - overlap / 100000.0f;
    }
    if (r.bottom <= c.top)
        return 100 + distance(e, r.bottom, f, c.top);
    return 100 + distance(e, r.top, f, c.bottom);
}

// The entry must lie wholly beyond the focus's edge in that direction. A shared edge is enough; a
// box that reaches back past the edge is out.
static bool qualifies(const CFourWayNavigation::FocusRecord& r, const CFourWayNavigation::FocusRecord& c, uint32_t direction)
{
    switch (direction) {
    case NavigationUp:
        return r.bottom <= c.top;
    case NavigationDown:
        return r.top >= c.bottom;
    case NavigationLeft:
        return r.right <= c.left;
    case NavigationRight:
        return r.left >= c.right;
    }
    return false;
}

int CFourWayNavigation::chooseCandidate(uint32_t direction) const
{
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < m_list.size(); ++i) {
        const FocusRecord& r = m_list[i];
        if ((r.node == m_focus.node && m_focus.node) || !r.node->inDocument())
            continue;
        if (!qualifies(r, m_focus, direction))
            continue;
        float value = score(r, m_focus, direction);
        // A score can be negative, since a box touching the focus has gap 0 less its overlap, so
        // best and not the score marks the first hit. On a tie the earlier entry stays.
        if (best < 0 || value < bestScore) {
            best = static_cast<int>(i);
            bestScore = value;
        }
    }
    return best;
}

void CFourWayNavigation::setFocus(const FocusRecord& record)
{
    m_focus = record;
    m_node = record.node;
    showFocus();
}

// Answers 1 once the view has scrolled, even if no entry turned up there, so repeated presses can
// cross a stretch without clickable elements. 0 makes handleKey block the direction.
int CFourWayNavigation::moveFocus(uint32_t direction)
{
    // A removed node is let go but its box stays, so the search continues from the same place.
    if (m_focus.node && !m_focus.node->inDocument())
        m_focus.node = nullptr;
    int candidate = chooseCandidate(direction);
    if (candidate >= 0) {
        setFocus(m_list[candidate]);
        return 1;
    }
    if (!scrollView(direction))
        return 0;
    buildFocusList();
    candidate = chooseCandidate(direction);
    if (candidate >= 0)
        setFocus(m_list[candidate]);
    return 1;
}

bool CFourWayNavigation::scrollView(uint32_t direction)
{
    int dx = 0;
    int dy = 0;
    if (direction == NavigationUp)
        dy = -m_pageStep;
    else if (direction == NavigationDown)
        dy = m_pageStep;
    else if (direction == NavigationLeft)
        dx = -m_pageStep;
    else
        dx = m_pageStep;
    IntPoint before = m_visibleRect.location();
    scrollBackingStoreBy(static_cast<int>(dx * m_zoom), static_cast<int>(dy * m_zoom));
    updateVisibleRect();
    updateVisibleEdges();
    // An unchanged rectangle shows that the scroll had no effect.
    if (m_visibleRect.location() == before)
        return false;
    // The focus box shrinks to a line from which the next search starts. For Up that is its top
    // edge, pulled up to the visible bottom if it now lies below: a top of 900 in a view that ends
    // at 700 becomes 700. The coordinates across the direction stay.
    FocusRecord& c = m_focus;
    if (direction == NavigationUp) {
        if (m_visibleBottom < c.top)
            c.top = m_visibleBottom;
        c.bottom = c.top;
        c.centerY = c.top;
    } else if (direction == NavigationDown) {
        if (c.bottom < m_visibleTop)
            c.bottom = m_visibleTop;
        c.top = c.bottom;
        c.centerY = c.bottom;
    } else if (direction == NavigationLeft) {
        if (m_visibleRight < c.left)
            c.left = m_visibleRight;
        c.right = c.left;
        c.centerX = c.left;
    } else {
        if (c.right < m_visibleLeft)
            c.right = m_visibleLeft;
        c.left = c.right;
        c.centerX = c.right;
    }
    return true;
}

void CFourWayNavigation::showFocus()
{
    if (!m_focus.node)
        return;
    m_point = IntPoint(m_focus.left, m_focus.top);
    sendMouseEvent(MouseMove);
    // The hover move names the element under the corner; the focus stays the record's.
    m_node = m_focus.node;
}

static bool isInside(Node* hit, Node* node)
{
    // A hit on a descendant, such as an image inside a link, counts as the node. A null hit
    // answers false.
    for (Node* walk = hit; walk; walk = walk->parentNode()) {
        if (walk == node)
            return true;
    }
    return false;
}

void CFourWayNavigation::clickFocus()
{
    // Press and release can run page code that removes the node; this reference keeps it valid
    // until it is stored again.
    RefPtr<Node> node = m_focus.node;
    if (!node || !node->inDocument() || !m_frame || !m_frame->view())
        return;
    // The corner of a link wrapped over two lines can lie outside both of its line boxes; then
    // the click goes inside the first line box instead.
    IntPoint point(m_focus.left, m_focus.top);
    Frame* frame = nullptr;
    IntPoint framePoint;
    Node* hit = deepestElementAt(point, frame, framePoint);
    if (!isInside(hit, node.get()) && node->renderer() && node->document()->frame() && node->document()->frame()->view()) {
        Vector<IntRect> lines = node->renderer()->lineBoxes();
        if (!lines.empty()) {
            IntRect first = boxInMainFrame(node->renderer(), node->document()->frame()->view(), m_frame->view());
            IntRect line = lines[0];
            // Line boxes are relative to the node's own document; the offset carries them into the
            // main frame. A line at (10, 20) of 60 by 16 with an offset of (0, 100) is clicked at
            // (40, 128).
            IntSize offset = first.location() - node->renderer()->absoluteBoundingBoxRect().location();
            point = IntPoint(line.x() + offset.width() + line.width() / 2, line.y() + offset.height() + line.height() / 2);
        }
    }
    m_point = point;
    sendMouseEvent(MousePress);
    sendMouseEvent(MouseRelease);
    m_node = node;
}

void CFourWayNavigation::focusAtPoint(int x, int y)
{
    if (!m_frame || !m_frame->view())
        return;
    IntPoint point = m_frame->view()->windowToContents(IntPoint(x, y));
    RefPtr<Node> node;
    if (!hitTestClickable(point.x(), point.y(), node))
        return;
    // A hit that is not in the list changes m_node alone; the arrows then go on from the old
    // record.
    m_node = node;
    for (const FocusRecord& record : m_list) {
        if (record.node == node) {
            m_focus = record;
            return;
        }
    }
}

void CFourWayNavigation::chooseInitialFocus()
{
    buildFocusList();
    // Fewer than two entries leave the focus as it was. After setFrame that is an empty record at
    // (0, 0), from which Down can still reach a single entry.
    if (m_list.size() < 2)
        return;
    Node* current = liveNode();
    for (size_t i = 1; current && i < m_list.size(); ++i) {
        if (m_list[i].node != current)
            continue;
        RenderObject* renderer = current->renderer();
        if (renderer && renderer->absoluteBoundingBoxRect().intersects(m_visibleRect)) {
            setFocus(m_list[i]);
            return;
        }
        break;
    }
    // Otherwise the corner nearest the contents origin wins: (40, 20) at 44.7 beats (10, 50) at
    // 51.0.
    size_t nearest = 0;
    float best = distance(m_list[0].left, m_list[0].top, 0, 0);
    for (size_t i = 1; i < m_list.size(); ++i) {
        float value = distance(m_list[i].left, m_list[i].top, 0, 0);
        if (value < best) {
            best = value;
            nearest = i;
        }
    }
    setFocus(m_list[nearest]);
}

} // namespace WebCore
