/*
 * Hands an http-equiv name and its content to the document on each insertion; the content may be
 * empty but must be present.
 */
#include "engine/html/HTMLMetaElement.h"

#include "engine/dom/Document.h"

namespace WebCore {

void HTMLMetaElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    if (!httpEquiv().isEmpty() && hasAttribute(HTMLNames::contentAttr))
        document()->processHttpEquiv(httpEquiv(), content());
}

} // namespace WebCore
