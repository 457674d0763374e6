#include "wap/wml/WMLPrevElement.h"

#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

bool WMLPrevElement::handleWMLEvent(int kind, bool, bool* handled)
{
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    WMLDocument* document = WMLDocument::from(this->document());
    WMLBrowserContext* context = document ? document->browserContext() : nullptr;
    if (!context)
        return false;
    *handled = true;
    context->historyBack(1);
    return true;
}

} // namespace WebCore
