/*
 * Moves an arrow cursor over the page and sends mouse events at its position. Two positions are
 * kept in step: m_point in the page's contents, and the value of each axis, the place inside the
 * visible rectangle. Keys, pointer input and moves by distance end in move, which advances both
 * and hands whatever passes the view's limit to scrollFrames, which scrolls through edgeCallback.
 * refresh(true) rebuilds m_point, limits and extents from the place on screen, so it has to run
 * before the first move; setFrame sees to that. Painting works from the axis values and records
 * the rectangle that later repaints use.
 */
#include "navigation/CVirtualCursor.h"

#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/FloatPoint.h"
#include "engine/platform/graphics/GraphicsContext.h"

namespace WebCore {

// Steps of this size or more skip the search for a clickable element in snapDistance.
static const int snapThreshold = 20;
static const int snapSearchDistance = 80;
static const int snapSearchIncrement = 3;

CVirtualCursor::CVirtualCursor(Page* page)
    : CNavigation(page)
{
    m_step = initialStep();
    m_maxStep = 100;
    m_zoom = 1;
    m_vertical.vertical = true;
}

CVirtualCursor::~CVirtualCursor() = default;

void CVirtualCursor::setFrame(Frame* frame)
{
    if (!frame)
        return;
    m_frame = frame;
    refresh(true);
}

void CVirtualCursor::reset()
{
    if (!m_frame)
        return;
    m_node = nullptr;
    m_point = IntPoint();
    // With both values at 0 and a rebase pending, the refresh inside setFrame puts the cursor at
    // the top left of the visible part, not of the page.
    m_horizontalRebase = m_verticalRebase = true;
    m_blocked = 0;
    m_horizontal.value = m_vertical.value = 0;
    m_scrollAmount = 0;
    setFrame(m_frame);
}

int CVirtualCursor::activate()
{
    refresh(true);
    return 1;
}

int CVirtualCursor::handleKey(int key, bool released)
{
    if (!m_frame || !m_enabled)
        return 0;
    if (released) {
        accelerate(true);
        return 0;
    }
    accelerate(false);
    uint32_t direction = 0;
    switch (key) {
    case NavigationKeySelect:
        sendMouseEvent(MousePress);
        sendMouseEvent(MouseRelease);
        return 1;
    case NavigationKeyUp:
        direction = NavigationUp;
        break;
    case NavigationKeyDown:
        direction = NavigationDown;
        break;
    case NavigationKeyLeft:
        direction = NavigationLeft;
        break;
    case NavigationKeyRight:
        direction = NavigationRight;
        break;
    default:
        return 0;
    }
    // The result tells whether the view scrolled by the whole overshoot; a cursor move inside the
    // view gives 0. The mouse move is sent either way.
    int result = move(direction, m_step, true);
    sendMouseEvent(MouseMove);
    return result;
}

void CVirtualCursor::moveCursorTo(int x, int y)
{
    if (!m_frame)
        return;
    moveBy(x - m_point.x(), y - m_point.y());
    sendMouseEvent(MouseMove);
}

int CVirtualCursor::moveCursorToContentPoint(int x, int y)
{
    if (!m_frame || !m_frame->view())
        return 0;
    IntSize contents = m_frame->view()->contentsSize();
    // A coordinate of 0 leaves its axis alone.
    if (x) {
        int delta = x - m_point.x();
        if (x < m_visibleRect.x())
            moveBy(delta, 0);
        else {
            // Going past the target and back brings it to the start of the view instead of the far
            // edge. With contents of 2000, a view of 300 and zoom 1, a target of 800 is passed up
            // to 1100; the way back then scrolls until 800 is at the left edge. Near the end of
            // the contents the extra shrinks to what is left: 100 for a target of 900 in 1000.
            int extra = static_cast<int>(m_visibleRect.width() * m_zoom);
            if (x + extra > contents.width())
                extra = contents.width() - x > 0 ? contents.width() - x : 0;
            moveBy(delta + extra, 0);
            moveBy(-extra, 0);
        }
    }
    if (y) {
        int delta = y - m_point.y();
        if (y < m_visibleRect.y())
            moveBy(0, delta);
        else {
            int extra = static_cast<int>(m_visibleRect.height() * m_zoom);
            if (y + extra > contents.height())
                extra = contents.height() - y > 0 ? contents.height() - y : 0;
            moveBy(0, delta + extra);
            moveBy(0, -extra);
        }
    }
    sendMouseEvent(MouseMove);
    return 1;
}

void CVirtualCursor::panBy(int dx, int dy)
{
    if (!m_frame || (!dx && !dy))
        return;
    // The axis values stay, so the cursor keeps its place on screen while the refresh moves
    // m_point to the contents now under it.
    scrollBackingStoreBy(static_cast<int>(dx * m_zoom), static_cast<int>(dy * m_zoom));
    refresh(true);
}

int CVirtualCursor::moveBy(int dx, int dy)
{
    if (!m_frame)
        return 0;
    // A block left by an earlier move must not swallow this one. With both distances given, the
    // result is that of the vertical move.
    m_blocked = 0;
    int result = 0;
    if (dx)
        result = move(dx < 0 ? NavigationLeft : NavigationRight, dx < 0 ? -dx : dx, false);
    if (dy)
        result = move(dy < 0 ? NavigationUp : NavigationDown, dy < 0 ? -dy : dy, false);
    return result;
}

void CVirtualCursor::pointer(int x, int y, MouseAction action)
{
    if (!m_frame)
        return;
    moveBy(x - m_point.x(), y - m_point.y());
    sendMouseEvent(action);
}

void CVirtualCursor::setEnabled(bool enabled)
{
    CNavigation::setEnabled(enabled);
    sendMouseEvent(MouseMove);
}

void CVirtualCursor::setCursorHidden(bool hidden)
{
    m_cursorHidden = hidden;
    repaintCursor(true);
}

void CVirtualCursor::repaintCursor(bool)
{
    if (!isCurrent() || !m_frame || !m_page || !m_page->chromeClient())
        return;
    // m_cursorRect is where paintCursor last drew, so this covers the cursor's old place with a
    // margin of 2. Cutting at 0 keeps the right and bottom edges: x -2 with width 28 becomes x 0
    // with width 26.
    IntRect rect = m_cursorRect;
    rect.inflate(2);
    if (rect.x() < 0)
        rect = IntRect(0, rect.y(), rect.right(), rect.height());
    if (rect.y() < 0)
        rect = IntRect(rect.x(), 0, rect.width(), rect.bottom());
    m_page->chromeClient()->updateBackingStoreRect(rect);
    m_page->chromeClient()->repaint(rect, false, false, false);
}

// A plain arrow with its tip at the hot spot, white with a black edge.
static void drawArrow(GraphicsContext* context, const IntRect& rect, int clipLeft, int clipTop)
{
    // Undoes the clipping of the rectangle, so that an arrow partly outside the view is cut off
    // rather than shifted.
    int originX = rect.x() - clipLeft;
    int originY = rect.y() - clipTop;
    FloatPoint arrow[3] = {
        FloatPoint(originX + CVirtualCursor::hotSpotX, originY + CVirtualCursor::hotSpotY),
        FloatPoint(originX + CVirtualCursor::hotSpotX, originY + 20),
        FloatPoint(originX + 19, originY + 15),
    };
    context->save();
    context->clip(rect);
    context->setFillColor(Color::white);
    context->setStrokeColor(Color::black);
    context->setStrokeThickness(1);
    context->drawConvexPolygon(3, arrow);
    context->restore();
}

void CVirtualCursor::paintCursor(GraphicsContext* context)
{
    if (!isCurrent() || !m_enabled || m_cursorHidden || !context)
        return;
    // The axis value is in contents units and marks the hot spot, hence the zoom and the offset. A
    // left of -3 gives a rectangle that starts at 0 and is 3 narrower.
    int left = static_cast<int>(m_horizontal.value * m_zoom) - hotSpotX;
    int top = static_cast<int>(m_vertical.value * m_zoom) - hotSpotY;
    int clipLeft = left < 0 ? -left : 0;
    int clipTop = top < 0 ? -top : 0;
    m_cursorRect = IntRect(left + clipLeft, top + clipTop, cursorSize - clipLeft, cursorSize - clipTop);
    drawArrow(context, m_cursorRect, clipLeft, clipTop);
}

void CVirtualCursor::drawCursorToScreen()
{
    if (!isCurrent() || !m_enabled || m_cursorHidden || !m_page || !m_page->chromeClient())
        return;
    m_page->chromeClient()->repaint(m_cursorRect, false, true, false);
}

void CVirtualCursor::refresh(bool rescale)
{
    if (!m_frame)
        return;
    if (rescale) {
        // Holds the cursor still on screen across a zoom change: a value of 100 at zoom 1 becomes
        // 50 at zoom 2. The new visible rectangle then caps it, as the view may now show less of
        // the page.
        float oldZoom = m_zoom > 0 ? m_zoom : 1;
        double screenX = m_horizontal.value * oldZoom;
        double screenY = m_vertical.value * oldZoom;
        m_zoom = chromeZoomFactor();
        m_horizontal.value = screenX / m_zoom;
        m_vertical.value = screenY / m_zoom;
        updateVisibleRect();
        if (m_horizontal.value > m_visibleRect.width())
            m_horizontal.value = m_visibleRect.width();
        if (m_vertical.value > m_visibleRect.height())
            m_vertical.value = m_visibleRect.height();
        // With the rebase flags set, updateAxis derives m_point from the values just scaled;
        // without them it would keep the old contents position.
        m_horizontalRebase = m_verticalRebase = true;
        updateAxis(m_vertical);
        updateAxis(m_horizontal);
        int smaller = m_visibleRect.width() < m_visibleRect.height() ? m_visibleRect.width() : m_visibleRect.height();
        // A view of 240 by 320 gives a largest step of 80.
        m_maxStep = smaller / 3;
        m_accelFirst = 1;
        m_accelSecond = 0;
        m_firstPress = false;
        m_blocked = 0;
    }
    // A disabled cursor shows nothing and points at nothing.
    if (m_enabled && m_frame->document())
        sendMouseEvent(MouseMove);
}

int CVirtualCursor::extent(bool vertical) const
{
    FrameView* view = m_frame ? m_frame->view() : nullptr;
    if (!view)
        return 0;
    int visible = vertical ? m_visibleRect.height() : m_visibleRect.width();
    int contents = vertical ? view->contentsSize().height() : view->contentsSize().width();
    // On a page shorter than the view the cursor can still reach the whole view.
    return visible > contents ? visible : contents;
}

// Recomputes one axis: its range, the cached extent and the limits that move tests against. During
// a rebase the contents position becomes visible start plus value less frame start, so 200, 50 and
// 0 give 250.
void CVirtualCursor::updateAxis(CursorAxis& axis)
{
    FrameView* view = m_frame ? m_frame->view() : nullptr;
    if (!view)
        return;
    bool vertical = axis.vertical;
    bool& rebase = vertical ? m_verticalRebase : m_horizontalRebase;
    int frameStart = vertical ? view->y() : view->x();
    (vertical ? m_frameTop : m_frameLeft) = frameStart;
    int visibleStart = vertical ? m_visibleRect.y() : m_visibleRect.x();
    int visibleSize = vertical ? m_visibleRect.height() : m_visibleRect.width();
    int position = vertical ? m_point.y() : m_point.x();
    if (rebase)
        position = visibleStart + static_cast<int>(axis.value);
    (vertical ? m_verticalExtent : m_horizontalExtent) = extent(vertical);
    axis.step = 10;
    if (visibleSize >= 1) {
        axis.minimum = frameStart;
        axis.maximum = frameStart + visibleSize;
        axis.setValue(axis.value);
        // With the amount at 0 the callback can't scroll; it only renews the visible rectangle.
        m_scrollAmount = 0;
        edgeCallback(axis);
    }
    if (rebase) {
        position = static_cast<int>(position - axis.minimum) + static_cast<int>(visibleSize - (axis.maximum - axis.minimum));
        rebase = false;
    }
    if (vertical)
        m_point.setY(position);
    else
        m_point.setX(position);
    float zoom = m_zoom > 0 ? m_zoom : 1;
    if (vertical) {
        m_topLimit = static_cast<int>(axis.minimum);
        // The end limit leaves room for the part of the cursor beyond its hot spot, converted to
        // contents units, so the view scrolls before the arrow is cut off.
        m_bottomLimit = static_cast<int>(axis.maximum - (cursorSize - hotSpotY) / zoom);
        return;
    }
    m_leftLimit = static_cast<int>(axis.minimum);
    m_rightLimit = static_cast<int>(axis.maximum - (cursorSize - hotSpotX) / zoom);
}

// Scrolls by m_scrollAmount, in contents units, with the sign taken from the axis direction: 1
// towards the end, 2 towards the start. move must therefore set the direction first. The amount is
// used up here, and the visible rectangle is renewed for the caller.
void CVirtualCursor::edgeCallback(CursorAxis& axis)
{
    if (!isCurrent() || !m_frame || !m_frame->view())
        return;
    if (m_frame->view()->scrollbarsSuppressed())
        return;
    int amount = static_cast<int>(m_scrollAmount);
    if (axis.direction == 2)
        amount = -amount;
    else if (axis.direction != 1)
        return;
    int dx = axis.vertical ? 0 : static_cast<int>(amount * m_zoom);
    int dy = axis.vertical ? static_cast<int>(amount * m_zoom) : 0;
    if (dx || dy)
        scrollBackingStoreBy(dx, dy);
    m_scrollAmount = 0;
    updateVisibleRect();
}

// Scrolls by the overshoot as far as the page allows and moves the cursor past its limit by the
// rest. With an extent of 1000, a view of 300 at 690 and an end limit of 280, a move to 995
// overshoots by 25: the view takes 10 and the cursor goes to 280 + 15 = 295, which is again 995 in
// the contents. Answers 1 only if scrolling took the whole amount.
int CVirtualCursor::scrollFrames(CursorAxis& axis, int amount, bool towardsEnd)
{
    FrameView* view = m_frame->view();
    int remaining = amount;
    bool short_ = false;
    int taken = 0;
    if (remaining > 0 && view) {
        int start = axis.vertical ? m_visibleRect.y() : m_visibleRect.x();
        int size = axis.vertical ? m_visibleRect.height() : m_visibleRect.width();
        int room = towardsEnd ? extent(axis.vertical) - (start + size) : start;
        if (room < 0)
            room = 0;
        if (room < remaining) {
            m_scrollAmount = room;
            edgeCallback(axis);
            remaining -= room;
            short_ = true;
        } else {
            m_scrollAmount = remaining;
            edgeCallback(axis);
            remaining = 0;
            taken = 1;
        }
    }
    if (short_)
        updateAxis(axis);
    // Read after updateAxis, which may have changed the limits.
    int limit = axis.vertical ? (towardsEnd ? m_bottomLimit : m_topLimit) : (towardsEnd ? m_rightLimit : m_leftLimit);
    axis.setValue(towardsEnd ? limit + remaining : limit - remaining);
    return taken;
}

// Probes along the direction every 3 pixels, from 0 up to 78, for a clickable node other than the
// current one. A link that begins 31 away is first hit at 33, and that replaces the step. The
// result can also be shorter than the step. A hit at distance 0 keeps the plain step, so the
// cursor still moves.
int CVirtualCursor::snapDistance(uint32_t direction, int step)
{
    if (step >= snapThreshold)
        return step;
    int limitX = m_horizontalExtent;
    int limitY = m_verticalExtent;
    for (int d = 0; d < snapSearchDistance; d += snapSearchIncrement) {
        int x = m_point.x();
        int y = m_point.y();
        if (direction == NavigationUp)
            y -= d;
        else if (direction == NavigationDown)
            y += d;
        else if (direction == NavigationLeft)
            x -= d;
        else
            x += d;
        RefPtr<Node> hit;
        // The current node is passed over, so repeated presses go on to the next element.
        if (x >= 0 && y >= 0 && x <= limitX && y <= limitY && hitTestClickable(x, y, hit) && hit != liveNode()) {
            setCurrentNode(hit.get());
            return d ? d : step;
        }
        if (x < 0 || y < 0 || x > limitX || y > limitY)
            break;
    }
    return step;
}

int CVirtualCursor::move(uint32_t direction, int step, bool snap)
{
    if (m_blocked & direction)
        return 0;
    if (snap)
        step = snapDistance(direction, step);
    bool vertical = direction == NavigationUp || direction == NavigationDown;
    bool towardsEnd = direction == NavigationDown || direction == NavigationRight;
    CursorAxis& axis = vertical ? m_vertical : m_horizontal;
    uint32_t opposite = direction == NavigationUp ? NavigationDown : direction == NavigationDown ? NavigationUp
        : direction == NavigationLeft                                                            ? NavigationRight
                                                                                                 : NavigationLeft;
    // Moving away lifts the block of the opposite direction only; blocks on the other axis stay.
    m_blocked &= ~opposite;
    axis.direction = towardsEnd ? 1 : 2;
    int position = vertical ? m_point.y() : m_point.x();
    int end = vertical ? m_verticalExtent : m_horizontalExtent;
    // At the contents' edge the direction is blocked, and further presses end at the test above.
    // Without a view the extent is 0, which blocks as well.
    if ((!towardsEnd && position <= 0) || (towardsEnd && position >= end)) {
        m_blocked |= direction;
        return 0;
    }
    position = towardsEnd ? position + step : position - step;
    if (position < 0)
        position = 0;
    if (position > end)
        position = end;
    if (vertical)
        m_point.setY(position);
    else
        m_point.setX(position);
    int visibleStart = vertical ? m_visibleRect.y() : m_visibleRect.x();
    int frameStart = vertical ? m_frameTop : m_frameLeft;
    // The contents position as seen in the view, comparable with the limits. A point of 80 in a
    // view that starts at 100 gives -20, so with a start limit of 0 the view has to scroll by 20.
    int inView = position + frameStart - visibleStart;
    int startLimit = vertical ? m_topLimit : m_leftLimit;
    int endLimit = vertical ? m_bottomLimit : m_rightLimit;
    if (!towardsEnd) {
        if (inView < startLimit)
            return scrollFrames(axis, startLimit - inView, false) && !(m_blocked & direction);
        double value = axis.value - step;
        axis.setValue(value < startLimit ? startLimit : static_cast<int>(value));
        return 0;
    }
    if (inView >= endLimit)
        return scrollFrames(axis, inView - endLimit, true) && !(m_blocked & direction);
    // Inside the limits only the cursor moves. The value is capped at the limit and cut to a whole
    // number.
    double value = axis.value + step;
    axis.setValue(value > endLimit ? endLimit : static_cast<int>(value));
    return 0;
}

} // namespace WebCore
