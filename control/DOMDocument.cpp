/*
 * Gives the host an engine document by way of a DOMNode member that holds it, and answers that
 * there is no HTML interface.
 */
#include "control/DOMDocument.h"

#include "engine/dom/Document.h"
#include "platform/QVBalDebug.h"

namespace WebControl {

DOMDocument::DOMDocument(WebCore::Document* document)
    : m_node(document)
{
}

WebCore::Document* DOMDocument::document() const
{
    WebCore::Node* node = m_node.node();
    return node && node->isDocumentNode() ? static_cast<WebCore::Document*>(node) : nullptr;
}

int32_t DOMDocument::reservedDocument7()
{
    QVBAL_NEVER_GET_HERE();
    return WEBCONTROL_NOT_SUPPORTED;
}

int32_t DOMDocument::queryHtmlDocument(IDOMHtmlDocument** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    // The out pointer is already null here, so callers never see a stale one.
    return WEBCONTROL_MISSING;
}

} // namespace WebControl
