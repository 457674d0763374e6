#include "engine/platform/ScrollView.h"

#include "engine/page/ChromeClient.h"
#include "port/platform/qvb/WidgetQvb.h"

#include <algorithm>

namespace WebCore {

void ScrollView::scrollBy(const IntSize& delta)
{
    // The room left before the end of the contents limits a delta from above only.
    int roomX = std::max(0, contentsSize().width() - visibleWidth() - scrollX());
    int roomY = std::max(0, contentsSize().height() - visibleHeight() - scrollY());
    IntPoint position(std::max(0, scrollX() + std::min(delta.width(), roomX)), std::max(0, scrollY() + std::min(delta.height(), roomY)));
    if (position == scrollPosition())
        return;
    setScrollPosition(position);
}

void ScrollView::postExposeEvent()
{
    if (ChromeClient* client = chromeClientOf(this))
        client->postExposeEvent(frameRect());
}

} // namespace WebCore
