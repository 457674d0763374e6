#pragma once

#include "engine/wtf/RefPtr.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebCore {
class Node;
} // namespace WebCore

namespace WebControl {

// A page node handed to the host; it keeps the node alive until the host releases it.
class DOMNode : public IDOMNode, public WMM::PlatformAllocator {
public:
    // The wrapper that fits the node: an element, a document (HTML or other) or a plain node;
    // null for a null node or when the wrapper cannot be made.
    static IDOMNode* create(WebCore::Node*);

    explicit DOMNode(WebCore::Node*);
    ~DOMNode() override;

    void release() override { delete this; }
    int32_t getValue(char* buffer, int32_t size) override;
    int32_t getName(char* buffer, int32_t size) override;
    int32_t getNodeType() override;
    int32_t hasAttributes() override;

    WebCore::Node* node() const { return m_node.get(); }

private:
    RefPtr<WebCore::Node> m_node;
};

} // namespace WebControl
