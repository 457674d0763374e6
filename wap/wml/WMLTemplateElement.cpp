/*
 * Registers the template's softkeys on attach, and answers timer and card-entry events that are
 * not yet marked handled before passing them to its children.
 */
#include "wap/wml/WMLTemplateElement.h"

#include "wap/wml/WMLDoElement.h"
#include "wap/wml/WMLDocument.h"

namespace WebCore {

void WMLTemplateElement::attach()
{
    if (WMLDocument* document = wmlDocument())
        WMLDoElement::registerSoftkeysBelow(document, this);
    WMLElement::attach();
}

bool WMLTemplateElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    WMLDocument* document = wmlDocument();
    if (!document)
        return false;
    if (kind == WMLEnterCardEvent) {
        // The mark is still set on return, so further card entries are ignored until other code
        // clears it.
        if (document->templateBusy())
            return false;
        document->setTemplateBusy(true);
    }
    RefPtr<Node> protect(this);
    String target;
    if (kind == WMLTimerEvent)
        target = substitutedAttribute("ontimer");
    // A timer event without an ontimer target falls back to the entry target for the direction in
    // flag.
    if (target.isEmpty() && (kind == WMLTimerEvent || kind == WMLEnterCardEvent))
        target = substitutedAttribute(flag ? "onenterforward" : "onenterbackward");
    bool acts = !target.isEmpty() && !*handled;
    if (acts) {
        *handled = true;
        document->goToTarget(target, flag, false);
    }
    dispatchWMLEventToChildren(this, kind, flag, handled);
    return acts;
}

} // namespace WebCore
