#include "wap/wml/WMLRefreshElement.h"

#include "wap/wml/WMLDocument.h"

namespace WebCore {

bool WMLRefreshElement::handleWMLEvent(int kind, bool, bool* handled)
{
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    WMLDocument* document = wmlDocument();
    if (!document)
        return false;
    *handled = true;
    document->rerenderWML();
    return true;
}

} // namespace WebCore
