/*
 * Defines a container node that groups siblings without being an element; cloning makes an empty
 * one on the same document and, when deep, copies the children into it.
 */
#pragma once

#include "engine/dom/ContainerNode.h"

namespace WebCore {

class DocumentFragment : public ContainerNode {
public:
    static PassRefPtr<DocumentFragment> create(Document* document) { return adoptRef(new DocumentFragment(document)); }
    String nodeName() const override { return "#document-fragment"; }
    NodeType nodeType() const override { return DOCUMENT_FRAGMENT_NODE; }
    // A refusal list: documents, doctypes and attributes are turned away, other types pass, nested
    // fragments included.
    bool childTypeAllowed(NodeType type) const override { return type != DOCUMENT_NODE && type != DOCUMENT_TYPE_NODE && type != ATTRIBUTE_NODE; }
    PassRefPtr<Node> cloneNode(bool deep) override
    {
        RefPtr<DocumentFragment> clone = create(document());
        if (deep)
            cloneChildNodes(clone.get());
        return clone.release();
    }

private:
    explicit DocumentFragment(Document* document)
        : ContainerNode(document)
    {
    }
};

} // namespace WebCore
