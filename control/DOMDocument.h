/*
 * Declares the host's wrapper for a document, which passes the general node questions to a DOMNode
 * member and leaves the HTML query open to a subclass.
 */
#pragma once

#include "control/DOMNode.h"

namespace WebCore {
class Document;
} // namespace WebCore

namespace WebControl {

// A document handed to the host.
class DOMDocument : public IDOMDocument, public WMM::PlatformAllocator {
public:
    explicit DOMDocument(WebCore::Document*);

    // Ends the wrapper, which must come from new and not be used afterwards.
    void release() override { delete this; }
    int32_t getValue(char* buffer, int32_t size) override { return m_node.getValue(buffer, size); }
    int32_t getName(char* buffer, int32_t size) override { return m_node.getName(buffer, size); }
    int32_t getNodeType() override { return m_node.getNodeType(); }
    int32_t hasAttributes() override { return m_node.hasAttributes(); }
    int32_t reservedDocument7() override;
    int32_t queryHtmlDocument(IDOMHtmlDocument** out) override;

protected:
    WebCore::Document* document() const;

private:
    // Its reference keeps the document alive.
    DOMNode m_node;
};

} // namespace WebControl
