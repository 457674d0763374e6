/*
 * Reports the title's text to the document on insertion, on child changes and at the end of
 * parsing, and withdraws it on removal.
 */
#include "engine/html/HTMLTitleElement.h"

#include "engine/dom/Document.h"

namespace WebCore {

void HTMLTitleElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    document()->setTitle(text(), this);
}

void HTMLTitleElement::removedFromDocument()
{
    HTMLElement::removedFromDocument();
    document()->removeTitle(this);
}

void HTMLTitleElement::childrenChanged(bool changedByParser)
{
    HTMLElement::childrenChanged(changedByParser);
    // Changes made outside a document go unreported; insertion reports the text then current.
    if (inDocument())
        document()->setTitle(text(), this);
}

void HTMLTitleElement::finishParsingChildren()
{
    if (inDocument())
        document()->setTitle(text(), this);
}

} // namespace WebCore
