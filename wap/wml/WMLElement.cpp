/*
 * Gives WML elements their shared helpers for finding the deck, reading attributes with variables
 * filled in, and passing events down.
 */
#include "wap/wml/WMLElement.h"

#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"

namespace WebCore {

WMLDocument* WMLElement::wmlDocument() const { return WMLDocument::from(document()); }

String WMLElement::substitutedAttribute(const char* name) const
{
    return substituteVariables(document()->frame(), getAttribute(String(name)), WMLBrowserContext::NoEscape);
}

void WMLElement::dispatchWMLEventToChildren(Node* parent, int kind, bool flag, bool* handled)
{
    // Holding a reference keeps the child valid for nextSibling() when its handler changes the
    // tree.
    RefPtr<Node> child = parent->firstChild();
    while (child) {
        child->handleWMLEvent(kind, flag, handled);
        child = child->nextSibling();
    }
}

} // namespace WebCore
