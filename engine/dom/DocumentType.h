/*
 * Holds a doctype as a childless node: four strings taken at construction, with no setters, so a
 * clone can be built from them alone.
 */
#pragma once

#include "engine/dom/Node.h"

namespace WebCore {

class DocumentType : public Node {
public:
    // Leaving out internalSubset stores a null String, so a caller without one need not pass
    // anything.
    static PassRefPtr<DocumentType> create(Document* document, const String& name, const String& publicId, const String& systemId, const String& internalSubset = String())
    {
        return adoptRef(new DocumentType(document, name, publicId, systemId, internalSubset));
    }
    const String& name() const { return m_name; }
    const String& publicId() const { return m_publicId; }
    const String& systemId() const { return m_systemId; }
    const String& internalSubset() const { return m_internalSubset; }
    String nodeName() const override { return m_name; }
    NodeType nodeType() const override { return DOCUMENT_TYPE_NODE; }
    // The deep flag has no effect, since a doctype derives straight from Node and has no children
    // to copy. The copy belongs to the same document.
    PassRefPtr<Node> cloneNode(bool) override { return create(document(), m_name, m_publicId, m_systemId, m_internalSubset); }

private:
    DocumentType(Document* document, const String& name, const String& publicId, const String& systemId, const String& internalSubset)
        : Node(document)
        , m_name(name)
        , m_publicId(publicId)
        , m_systemId(systemId)
        , m_internalSubset(internalSubset)
    {
    }
    String m_name;
    String m_publicId;
    String m_systemId;
    String m_internalSubset;
};

} // namespace WebCore
