/*
 * Declares the host's wrapper for an element: general node questions go to a DOMNode member, while
 * tag, text and attribute questions are answered from the element itself.
 */
#pragma once

#include "control/DOMNode.h"

namespace WebCore {
class Element;
} // namespace WebCore

namespace WebControl {

// An element handed to the host: its tag, inner text and attributes.
class DOMElement : public IDOMElement, public WMM::PlatformAllocator {
public:
    explicit DOMElement(WebCore::Element*);

    // The wrapper deletes itself, so it must come from new and the pointer is dead after this
    // call.
    void release() override { delete this; }
    int32_t getValue(char* buffer, int32_t size) override { return m_node.getValue(buffer, size); }
    int32_t getName(char* buffer, int32_t size) override { return m_node.getName(buffer, size); }
    int32_t getNodeType() override { return m_node.getNodeType(); }
    int32_t hasAttributes() override { return m_node.hasAttributes(); }
    int32_t getTagName(char* buffer, int32_t size) override;
    int32_t getText(char* buffer, int32_t size) override;
    int32_t getAttribute(char* buffer, int32_t size, const char* name) override;
    int32_t reservedElement10() override;
    int32_t getAttributes(char* buffer, int32_t size) override;

private:
    // Looked up from m_node on each use, so no second pointer to the element is kept.
    WebCore::Element* element() const;

    DOMNode m_node;
};

} // namespace WebControl
