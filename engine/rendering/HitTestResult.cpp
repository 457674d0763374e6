/*
 * Works out from the innermost node at a point which link surrounds it and which image it is, and
 * gives their addresses. setInnerNode() finds both elements once and stores them; the URL getters
 * read the attributes at the time of the call.
 */
#include "engine/rendering/HitTestResult.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"

namespace WebCore {

using namespace HTMLNames;

static KURL completedAttribute(const Element* element, const QualifiedName& name)
{
    if (!element)
        return KURL();
    // Only a null value ends here; an empty one that is not null is still completed against the
    // document.
    String value = element->getAttribute(name).string().stripWhiteSpace();
    if (value.isNull())
        return KURL();
    return element->document()->completeURL(value);
}

void HitTestResult::setInnerNode(Node* node)
{
    m_innerNode = node;
    m_innerNonSharedNode = node;
    // Cleared first so that a result used again, or set to null, keeps no link or image of an
    // earlier node.
    m_URLElement = nullptr;
    m_image = nullptr;
    for (Node* n = node; n; n = n->parentNode()) {
        if (!n->isElementNode())
            continue;
        Element* element = static_cast<Element*>(n);
        // Only the node itself can be the image, while the link may be any ancestor: for an img
        // inside a span inside a link, both are found.
        if (!m_image && n == node && (element->hasTagName(imgTag) || (element->hasTagName(inputTag) && element->getAttribute(typeAttr).string().lower() == "image")))
            m_image = element;
        // An anchor without href is passed over, and the climb goes on to the next one outside it.
        if ((element->hasTagName(aTag) || element->hasTagName(areaTag)) && element->hasAttribute(hrefAttr)) {
            m_URLElement = element;
            break;
        }
    }
}

KURL HitTestResult::absoluteLinkURL() const { return completedAttribute(m_URLElement.get(), hrefAttr); }

KURL HitTestResult::absoluteImageURL() const { return completedAttribute(m_image.get(), srcAttr); }

} // namespace WebCore
