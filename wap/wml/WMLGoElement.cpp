#include "wap/wml/WMLGoElement.h"

#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

bool WMLGoElement::handleWMLEvent(int kind, bool, bool* handled)
{
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    WMLDocument* document = WMLDocument::from(this->document());
    if (!document)
        return false;
    String target = substituteVariables(document->frame(), getAttribute(String("href")), WMLBrowserContext::Escape);
    if (target.isEmpty())
        return false;
    *handled = true;
    document->goToTarget(target, true, false);
    return true;
}

} // namespace WebCore
