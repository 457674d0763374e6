/*
 * Answers key lookups from a hit test result copied at construction, so a later hit test leaves
 * the answers unchanged. getValue picks a node or an image by key, and nodeValue turns a missing
 * node into an error.
 */
#include "control/WebElementPropertyMap.h"

#include "control/DOMNode.h"
#include "control/WebImage.h"
#include "engine/dom/Element.h"

namespace WebControl {

WebElementPropertyMap::WebElementPropertyMap(const WebCore::HitTestResult& result)
    : m_result(result)
{
}

// Hands out the wrapper of node: 1, or -6 when there is no node or no wrapper.
static int32_t nodeValue(WebCore::Node* node, IUnknown** out)
{
    *out = DOMNode::create(node);
    return *out ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebElementPropertyMap::getValue(int32_t key, IUnknown** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    // The output is already null here, so an unsupported key returns its error with no stale
    // pointer behind.
    switch (key) {
    case PROPERTY_NODE:
        return nodeValue(m_result.innerNode(), out);
    case PROPERTY_LINK_ELEMENT:
        return nodeValue(m_result.URLElement(), out);
    case IMAGE_KEY:
        *out = new WebImage(m_result);
        return *out ? WEBCONTROL_OK : WEBCONTROL_MISSING;
    case PROPERTY_INNER_NODE:
        return nodeValue(m_result.innerNonSharedNode(), out);
    default:
        return WEBCONTROL_NOT_SUPPORTED;
    }
}

} // namespace WebControl
