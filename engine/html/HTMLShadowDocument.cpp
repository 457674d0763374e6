/*
 * Builds the document with null where HTMLDocument takes its frame.
 */
#include "engine/html/HTMLShadowDocument.h"

namespace WebCore {

HTMLShadowDocument::HTMLShadowDocument(DOMImplementation* implementation)
    : HTMLDocument(implementation, nullptr)
{
}

} // namespace WebCore
