/*
 * Lays out and paints a thin scroll bar. A change of frame or of scroll values leads to
 * updateThumb(), which stores the thumb's rectangle, and paint() later draws from that stored
 * rectangle without computing it again. Each painted rectangle goes through paintRect(), which
 * clips it to the damage and shifts it for the target context. The mouse and autoscroll handlers
 * only report themselves.
 */
#include "port/platform/qvb/PlatformScrollbar.h"

#include "engine/platform/ScrollView.h"
#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "platform/QVBalGraphics.h"
#include "port/platform/qvb/NotImplemented.h"

#include <algorithm>
#include <functional>

namespace WebCore {

// The smallest thumb along the bar.
static const int s_minimumThumbLength = 5;

PlatformScrollbar::PlatformScrollbar(ScrollbarClient* client, ScrollbarOrientation orientation, ScrollbarControlSize controlSize)
    : Scrollbar(client, orientation, controlSize)
    , m_autoscrollTimer(this, &PlatformScrollbar::autoscrollTimerFired)
{
}

// The timer calls back into this object, so it must not fire once the bar is gone.
PlatformScrollbar::~PlatformScrollbar() { m_autoscrollTimer.stop(); }

void PlatformScrollbar::autoscrollTimerFired(Timer<PlatformScrollbar>*) { notImplemented(); }

// Keeps its own copy of the parent because removeFromParent() tests that copy; a bar attached by
// setParent() alone would not be detached there.
void PlatformScrollbar::setParentView(ScrollView* view)
{
    m_parentView = view;
    setParent(view);
}

void PlatformScrollbar::removeFromParent()
{
    if (!m_parentView)
        return;
    m_parentView = nullptr;
    setParent(nullptr);
}

void PlatformScrollbar::setEnabled(bool) { notImplemented(); }

void PlatformScrollbar::updateThumb()
{
    int total = totalSize();
    // Without contents there is no thumb, and the divisions below need a total above zero. paint()
    // then draws the track alone.
    if (total <= 0) {
        m_thumbRect = IntRect();
        return;
    }
    IntRect frame = frameRect();
    // 64 bits wide so that the products with sizes and positions below do not overflow an int.
    int64_t length = isVertical() ? frame.height() : frame.width();
    // A bar 100 long showing 100 of 400 gets a thumb of 25; at position 200 its offset is 50.
    int64_t thumb = length * visibleSize() / total;
    float scaled = static_cast<float>(length) * currentPos() / total;
    int offset = static_cast<int>(scaled);
    // A thumb grown to the minimum is moved back by what it grew, so it ends inside the track.
    if (thumb < s_minimumThumbLength) {
        offset = static_cast<int>(scaled - static_cast<int>((s_minimumThumbLength - thumb) * currentPos() / total));
        thumb = s_minimumThumbLength;
    }
    // The offset is measured from the bar's own start along its axis.
    if (isVertical())
        m_thumbRect = IntRect(frame.x(), frame.y() + offset, frame.width(), static_cast<int>(thumb));
    else
        m_thumbRect = IntRect(frame.x() + offset, frame.y(), static_cast<int>(thumb), frame.height());
}

void PlatformScrollbar::setRect(const IntRect& rect)
{
    IntRect sized = rect;
    // Only the thickness is filled in, never the length: a vertical bar given 0 by 80 becomes 5 by
    // 80.
    if (isVertical() && sized.width() < 1)
        sized.setWidth(verticalScrollbarWidth());
    if (!isVertical() && sized.height() < 1)
        sized.setHeight(horizontalScrollbarHeight());
    // Compared after the thickness is filled in, so passing the same zero-thickness rectangle
    // again does no work.
    if (sized == frameRect())
        return;
    // The frame must be stored first, since updateThumb() reads it back through frameRect().
    setFrameRect(sized);
    updateThumb();
}

// The thickness is the fixed one, even when the frame was set wider.
IntRect PlatformScrollbar::trackRect() const
{
    IntRect frame = frameRect();
    if (isVertical())
        return IntRect(frame.x(), frame.y(), verticalScrollbarWidth(), frame.height());
    return IntRect(frame.x(), frame.y(), frame.width(), horizontalScrollbarHeight());
}

bool PlatformScrollbar::handleMouseMoveEvent()
{
    notImplemented();
    return false;
}

bool PlatformScrollbar::handleMouseOutEvent()
{
    notImplemented();
    return false;
}

bool PlatformScrollbar::handleMousePressEvent()
{
    notImplemented();
    return false;
}

bool PlatformScrollbar::handleMouseReleaseEvent()
{
    notImplemented();
    return false;
}

// The bar's own size placed at the origin, not its position in the window.
IntRect PlatformScrollbar::windowClipRect()
{
    notImplemented();
    return IntRect(0, 0, width(), height());
}

IntRect PlatformScrollbar::paintRect(const IntRect& rect, const IntRect& damage) const
{
    IntRect result = rect;
    // Empty damage means no clipping at all, so the whole rectangle is painted. Clipping comes
    // before the move because damage is given in unshifted coordinates.
    if (!damage.isEmpty())
        result.intersect(damage);
    int x = 0;
    int y = 0;
    // A handle of -1 means none was set. The shift is applied only when both origin calls succeed,
    // so never along one axis alone.
    if (m_gc != -1 && QVBalGetGCType(m_gc) == 1 && QVBalGetGCOriginX(m_gc, &x) && QVBalGetGCOriginY(m_gc, &y))
        result.move(x, y);
    return result;
}

// Three one-pixel lines along the bar at offsets 2, 3 and 4 across it, inside along.
static void paintLines(GraphicsContext* context, bool vertical, const IntRect& along, const Color (&colors)[3],
    const std::function<IntRect(const IntRect&)>& place)
{
    for (int i = 0; i < 3; ++i) {
        // A vertical bar at x 10 gets its lines at x 12, 13 and 14.
        IntRect line = vertical ? IntRect(along.x() + 2 + i, along.y(), 1, along.height()) : IntRect(along.x(), along.y() + 2 + i, along.width(), 1);
        IntRect placed = place(line);
        if (!placed.isEmpty())
            context->fillRect(FloatRect(placed), colors[i]);
    }
}

void PlatformScrollbar::paint(GraphicsContext* context, const IntRect& damage)
{
    if (!context || context->paintingDisabled())
        return;
    auto place = [&](const IntRect& rect) { return paintRect(rect, damage); };
    bool vertical = isVertical();
    IntRect frame = frameRect();
    // Order matters from here on: background, track lines, thumb, thumb lines, each painted over
    // the last.
    context->fillRect(FloatRect(place(frame)), Color(255, 255, 255));
    static const Color trackLines[3] = { Color(132, 197, 255), Color(15, 65, 205), Color(132, 197, 255) };
    paintLines(context, vertical, frame, trackLines, place);
    if (m_thumbRect.isEmpty())
        return;
    IntRect thumb = m_thumbRect;
    thumb.move(vertical ? 1 : 0, vertical ? 0 : 1);
    context->fillRect(FloatRect(place(thumb)), Color(5, 46, 141));
    // One pixel comes off each end, so the dark fill shows beyond the lines: a thumb at y 20 and
    // 25 high gets lines from 21, 23 high.
    IntRect shortened = vertical ? IntRect(m_thumbRect.x(), m_thumbRect.y() + 1, m_thumbRect.width(), m_thumbRect.height() - 2)
                                 : IntRect(m_thumbRect.x() + 1, m_thumbRect.y(), m_thumbRect.width() - 2, m_thumbRect.height());
    static const Color thumbLines[3] = { Color(70, 121, 255), Color(132, 197, 255), Color(70, 121, 255) };
    paintLines(context, vertical, shortened, thumbLines, place);
}

} // namespace WebCore
