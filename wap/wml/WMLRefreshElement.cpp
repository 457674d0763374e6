#include "wap/wml/WMLRefreshElement.h"

#include "wap/wml/WMLDocument.h"
#include "wap/wml/WmlCardElement.h"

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
    // The card's timers stop meanwhile, keeping the time they have left in their variables, so
    // that a refresh does not restart them from the full timeout.
    RefPtr<WmlCardElement> card = document->currentCard();
    bool cardHandled = false;
    if (card)
        card->handleWMLEvent(WMLTaskEvent, true, &cardHandled);
    bool childHandled = false;
    dispatchWMLEventToChildren(this, kind, flag, &childHandled);
    *handled = true;
    // The card is made again: its controls read the variables, its timers go on.
    if (card)
        card->handleWMLEvent(WMLRefreshEvent, true, &cardHandled);
    document->setVariablesChanged(false);
    document->rerenderWML();
    m_busy = false;
    return true;
}

} // namespace WebCore
