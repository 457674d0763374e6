/*
 * Turns a scroll bar's values into thumb geometry and paints its parts from back to front. The
 * concrete theme supplies the rectangles and the drawing, while length and position are worked out
 * here along the bar's own axis. A thumb length of 0 stands for no thumb throughout.
 */
#include "engine/platform/ScrollbarTheme.h"

#include "engine/platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

int ScrollbarTheme::trackLength(Scrollbar* bar)
{
    IntRect track = trackRect(bar);
    return bar->isVertical() ? track.height() : track.width();
}

int ScrollbarTheme::thumbLength(Scrollbar* bar)
{
    if (bar->totalSize() <= 0 || bar->visibleSize() >= bar->totalSize())
        return 0;
    int track = trackLength(bar);
    // The thumb takes the visible share of the track: 100 visible of 400 on a track of 200 gives
    // 50. Working in double keeps the product from overflowing int.
    int length = static_cast<int>(std::lround(static_cast<double>(track) * bar->visibleSize() / bar->totalSize()));
    length = std::max(length, minimumThumbLength(bar));
    // A track too short for the smallest thumb shows none.
    return length > track ? 0 : length;
}

int ScrollbarTheme::thumbPosition(Scrollbar* bar)
{
    int range = bar->totalSize() - bar->visibleSize();
    // Contents that fit leave no range, and the division below needs one above zero.
    if (range <= 0)
        return 0;
    // The thumb travels only the track its own length leaves free: track 200, thumb 50, range 300
    // and position 150 give 75.
    return static_cast<int>(std::lround(static_cast<double>(bar->currentPos()) * (trackLength(bar) - thumbLength(bar)) / range));
}

IntRect ScrollbarTheme::thumbRect(Scrollbar* bar)
{
    if (!hasThumb(bar))
        return IntRect();
    IntRect track = trackRect(bar);
    int offset = thumbPosition(bar);
    int length = thumbLength(bar);
    if (bar->isVertical())
        return IntRect(track.x(), track.y() + offset, track.width(), length);
    return IntRect(track.x() + offset, track.y(), length, track.height());
}

void ScrollbarTheme::paint(Scrollbar* bar, GraphicsContext* context, const IntRect& damage)
{
    if (!context || context->paintingDisabled() || !damage.intersects(bar->frameRect()))
        return;
    IntRect track = trackRect(bar);
    if (track.isEmpty())
        return;
    paintTrackBackground(context, bar, track);
    if (hasButtons(bar)) {
        paintButton(context, bar, backButtonRect(bar));
        paintButton(context, bar, forwardButtonRect(bar));
    }
    IntRect thumb = thumbRect(bar);
    // A zero length from thumbLength makes this rectangle empty, so paintThumb is not called.
    if (!thumb.isEmpty())
        paintThumb(context, bar, thumb);
}

} // namespace WebCore
