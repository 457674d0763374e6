/*
 * Supplies defaults shared by HTML elements: node names, handling of tabindex and the search for
 * an enclosing form.
 */
#include "engine/html/HTMLElement.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLFormElement.h"

namespace WebCore {

using namespace HTMLNames;

String HTMLElement::nodeName() const
{
    // In an HTML document a div reports "DIV"; elsewhere the base class decides.
    if (document() && document()->isHTMLDocument())
        return tagQName().localName().string().upper();
    return Element::nodeName();
}

void HTMLElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(tabindexAttr)) {
        setChanged();
        return;
    }
}

HTMLFormElement* HTMLElement::findFormAncestor() const
{
    // Starts at the parent, so a form does not find itself.
    for (Node* n = parentNode(); n; n = n->parentNode()) {
        if (n->hasTagName(formTag))
            return static_cast<HTMLFormElement*>(n);
    }
    return nullptr;
}

} // namespace WebCore
