/*
 * Gives a do element its softkey label, passes softkey events on to its children and registers the
 * do elements of a subtree with the document.
 */
#include "wap/wml/WMLDoElement.h"

#include "wap/wml/WMLDocument.h"

namespace WebCore {

String WMLDoElement::label() const
{
    String label = substitutedAttribute("label");
    if (!label.isEmpty())
        return label;
    static const struct {
        const char* type;
        const char* label;
    } typeLabels[] = { { "accept", "Ok" }, { "prev", "Back" }, { "reset", "Reset" }, { "options", "Options" }, { "help", "Help" }, { "delete", "Delete" } };
    String type = this->type();
    // The comparison is exact, so an unlisted, empty or differently cased type falls through to
    // "Ok".
    for (const auto& entry : typeLabels) {
        if (type == entry.type)
            return entry.label;
    }
    return "Ok";
}

static bool hasLocalName(Node* node, const char* name) { return node->isElementNode() && static_cast<Element*>(node)->localName() == name; }

bool WMLDoElement::containsNoop() const
{
    for (Node* node = firstChild(); node; node = node->traverseNextNode(this)) {
        if (hasLocalName(node, "noop"))
            return true;
    }
    return false;
}

bool WMLDoElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    if (kind != WMLSoftkeyEvent)
        return false;
    RefPtr<Node> protect(this);
    RefPtr<Node> child = firstChild();
    while (child) {
        // A prev child gets false whatever the caller passed; the other children get the caller's
        // flag.
        child->handleWMLEvent(kind, hasLocalName(child.get(), "prev") ? false : flag, handled);
        child = child->nextSibling();
    }
    // The flag is read even when there are no children, so callers must pass a valid, initialised
    // one.
    return *handled;
}

void WMLDoElement::registerSoftkeysBelow(WMLDocument* document, Node* root)
{
    for (Node* node = root->firstChild(); node; node = node->traverseNextNode(root)) {
        // The name alone does not prove the class, hence the second test before the cast.
        if (hasLocalName(node, "do") && node->isWMLElement())
            document->registerSoftkey(static_cast<WMLDoElement*>(node));
    }
}

} // namespace WebCore
