/*
 * Paints scroll bars in flat greys for the engine's theme interface, through one shared theme
 * object. The track's geometry comes from the bar's frame, while the paint functions fill whatever
 * rectangle they are handed and keep no state.
 */
#include "port/platform/qvb/ScrollbarThemeKrt.h"

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

ScrollbarTheme* ScrollbarTheme::nativeTheme()
{
    // Made on the first call and handed out again after that, so callers must not delete it.
    static ScrollbarThemeKrt* s_theme = new ScrollbarThemeKrt;
    return s_theme;
}

void ScrollbarThemeKrt::themeChanged() { notImplemented(); }

bool ScrollbarThemeKrt::invalidateOnMouseEnterExit()
{
    notImplemented();
    return false;
}

bool ScrollbarThemeKrt::shouldCenterOnThumb(Scrollbar*)
{
    notImplemented();
    return false;
}

IntRect ScrollbarThemeKrt::trackRect(Scrollbar* bar)
{
    int thickness = scrollbarThickness(RegularScrollbar);
    IntRect frame = bar->frameRect();
    // At a thickness of 5, a bar 9 long gets an empty track and one 10 long gets a full one.
    if (bar->isVertical())
        return frame.height() >= 2 * thickness ? IntRect(frame.x(), frame.y(), thickness, frame.height()) : IntRect();
    return frame.width() >= 2 * thickness ? IntRect(frame.x(), frame.y(), frame.width(), thickness) : IntRect();
}

void ScrollbarThemeKrt::paintTrackBackground(GraphicsContext* context, Scrollbar*, const IntRect& rect)
{
    context->fillRect(FloatRect(rect), Color(57, 57, 57));
}

void ScrollbarThemeKrt::paintButton(GraphicsContext* context, Scrollbar*, const IntRect& rect)
{
    // The same grey as the track, so a button would blend into it.
    context->fillRect(FloatRect(rect), Color(57, 57, 57));
}

void ScrollbarThemeKrt::paintThumb(GraphicsContext* context, Scrollbar*, const IntRect& rect)
{
    context->fillRect(FloatRect(rect), Color(99, 99, 99));
    IntRect inner = rect;
    // Takes one pixel off each side, leaving the darker fill as a frame: 5 by 20 becomes 3 by 18.
    inner.inflate(-1);
    if (!inner.isEmpty())
        context->fillRect(FloatRect(inner), Color(172, 172, 172));
}

} // namespace WebCore
