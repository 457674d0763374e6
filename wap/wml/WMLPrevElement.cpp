/*
 * Lets the children act on the event first, then marks it handled and takes the document one step
 * back.
 */
#include "wap/wml/WMLPrevElement.h"

#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

bool WMLPrevElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    WMLDocument* document = WMLDocument::from(this->document());
    if (!document)
        return false;
    RefPtr<Node> protect(this);
    // The children's result stays apart from the caller's flag.
    bool childHandled = false;
    WMLElement::dispatchWMLEventToChildren(this, kind, flag, &childHandled);
    *handled = true;
    document->goBackInHistory();
    return true;
}

} // namespace WebCore
