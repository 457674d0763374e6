#include "wap/wml/WMLRefreshElement.h"

#include "wap/wml/WMLDocument.h"

namespace WebCore {

bool WMLRefreshElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    WMLDocument* document = wmlDocument();
    if (!document || m_busy)
        return false;
    RefPtr<Node> protect(this);
    m_busy = true;
    bool childHandled = false;
    dispatchWMLEventToChildren(this, kind, flag, &childHandled);
    *handled = true;
    // The card is made again: its controls read the variables, its timers start anew.
    document->setVariablesChanged(false);
    document->rerenderWML();
    m_busy = false;
    return true;
}

} // namespace WebCore
