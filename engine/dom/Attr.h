/*
 * Presents a single attribute as a node whose owner is fixed at construction, a null owner meaning
 * a detached attribute.
 */
#pragma once

#include "engine/dom/ContainerNode.h"
#include "engine/dom/QualifiedName.h"

namespace WebCore {

class Element;

// An attribute seen as a node; it reads and writes through its element.
class Attr : public ContainerNode {
public:
    static PassRefPtr<Attr> create(Element*, Document*, const QualifiedName&);
    String nodeName() const override { return m_name.toString(); }
    NodeType nodeType() const override { return ATTRIBUTE_NODE; }
    String nodeValue() const override { return value(); }
    void setNodeValue(const String&, ExceptionCode&) override;
    PassRefPtr<Node> cloneNode(bool) override;
    const QualifiedName& qualifiedName() const { return m_name; }
    String name() const { return m_name.toString(); }
    String value() const;
    Element* ownerElement() const;

private:
    Attr(Element*, Document*, const QualifiedName&);
    // A counted reference, so the element lives at least as long as this node.
    RefPtr<Node> m_element;
    QualifiedName m_name;
    // Used only while m_element is null.
    String m_detachedValue;
};

} // namespace WebCore
