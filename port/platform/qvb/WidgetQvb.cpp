/*
 * Answers questions about a widget's screen by climbing to its root view and from there, through
 * frame and page, to the chrome client, whose window handles lead to the platform's bitmap data.
 * Screen rectangles come from the widget's own frame instead. Zoom rounding stands apart and
 * depends on one threshold shared by the whole program.
 */
#include "port/platform/qvb/WidgetQvb.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Widget.h"
#include "platform/QVBalGraphics.h"
#include "port/platform/graphics/Sgl/CursorSgl.h"

#include <cmath>

namespace WebCore {

// Zoomed sizes from this up to 1 pixel stay 1 pixel.
static float s_roundZoomedThreshold = 0.33f;

void setRoundZoomedThreshold(float threshold) { s_roundZoomedThreshold = threshold; }

// With the threshold at 0.33, 0.4 gives 1 and 0.2 gives 0. From 1 up, halves round up: 2.5 gives
// 3.
int roundZoomedValue(float value)
{
    if (value >= s_roundZoomedThreshold && value < 1.0f)
        return 1;
    float whole = std::trunc(value);
    return static_cast<int>(whole) + (value - whole >= 0.5f ? 1 : 0);
}

void Widget::setCursor(const Cursor& cursor) { CursorSgl::setCurrentCursor(cursor); }

ChromeClient* chromeClientOf(Widget* widget)
{
    Widget* root = widget;
    while (root && root->parent())
        root = root->parent();
    // The cast below is valid only for a frame view; a null widget also ends here.
    if (!root || !root->isFrameView())
        return nullptr;
    Frame* frame = static_cast<FrameView*>(root)->frame();
    Page* page = frame ? frame->page() : nullptr;
    return page && page->chrome() ? page->chrome()->client() : nullptr;
}

int screenDepth(Widget* widget)
{
    ChromeClient* client = chromeClientOf(widget);
    if (!client)
        return -1;
    // The handles start at -1 so that a GC the client leaves unset is recognised below.
    int32_t window = -1;
    int32_t gc = -1;
    client->getWindowHandles(window, gc);
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    if (gc == -1 || !QVBalGetGCBitmapInfo(gc, &width, &height, &bitsPerPixel))
        return -1;
    return bitsPerPixel;
}

int screenDepthPerComponent(Widget* widget)
{
    // An unknown depth, -1, passes through unchanged.
    int depth = screenDepth(widget);
    if (depth == 16)
        return 5;
    if (depth == 32)
        return 8;
    return depth;
}

bool screenIsMonochrome(Widget*) { return false; }

FloatRect screenRect(Widget* widget) { return widget ? FloatRect(widget->frameRect()) : FloatRect(); }

FloatRect screenAvailableRect(Widget* widget) { return screenRect(widget); }

} // namespace WebCore
