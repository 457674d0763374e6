/*
 * Hands a frame's selection rectangle to the chrome client to scroll into view, or does nothing if
 * page, chrome or client is null.
 */
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"

namespace WebCore {

void Frame::reportSelectionRect(const IntRect& rect)
{
    Page* page = this->page();
    if (!page || !page->chrome() || !page->chrome()->client())
        return;
    page->chrome()->client()->scrollRectIntoView(rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace WebCore
