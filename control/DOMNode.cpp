/*
 * Picks the wrapper that suits an engine node and answers the general questions that the element
 * and document wrappers pass on to their own DOMNode.
 */
#include "control/DOMNode.h"

#include "control/DOMDocument.h"
#include "control/DOMElement.h"
#include "control/DOMHtmlDocument.h"
#include "control/WebTextCopy.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NamedAttrMap.h"

namespace WebControl {

IDOMNode* DOMNode::create(WebCore::Node* node)
{
    if (!node)
        return nullptr;
    // Elements and documents return early, so only other kinds, such as text, reach the plain
    // wrapper.
    if (node->isElementNode())
        return new DOMElement(static_cast<WebCore::Element*>(node));
    if (node->isDocumentNode()) {
        auto document = static_cast<WebCore::Document*>(node);
        if (document->isHTMLDocument())
            return new DOMHtmlDocument(document);
        return new DOMDocument(document);
    }
    return new DOMNode(node);
}

DOMNode::DOMNode(WebCore::Node* node)
    : m_node(node)
{
}

DOMNode::~DOMNode() = default;

int32_t DOMNode::getValue(char* buffer, int32_t size)
{
    if (!m_node)
        return WEBCONTROL_MISSING;
    return copyWholeText(m_node->nodeValue(), buffer, size);
}

int32_t DOMNode::getName(char* buffer, int32_t size)
{
    if (!m_node)
        return WEBCONTROL_MISSING;
    return copyWholeText(m_node->nodeName(), buffer, size);
}

int32_t DOMNode::getNodeType()
{
    if (!m_node)
        return 0;
    int type = m_node->nodeType();
    // Only the DOM's node types 1 to 12 reach the host; anything else becomes 0, as for no node.
    return type >= 1 && type <= 12 ? type : 0;
}

int32_t DOMNode::hasAttributes()
{
    if (!m_node || !m_node->isElementNode())
        return 0;
    WebCore::NamedAttrMap* attributes = static_cast<WebCore::Element*>(m_node.get())->attributes();
    // The && makes this 1 or 0, not a count: three attributes still give 1.
    return attributes && attributes->length();
}

} // namespace WebControl
