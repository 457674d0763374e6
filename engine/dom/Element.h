#pragma once

#include "engine/dom/ContainerNode.h"
#include "engine/dom/NamedAttrMap.h"
#include "engine/dom/QualifiedName.h"
#include "engine/wtf/OwnPtr.h"

namespace WebCore {

class Element : public ContainerNode {
public:
    static PassRefPtr<Element> create(const QualifiedName&, Document*);
    ~Element() override;

    const QualifiedName& tagQName() const { return m_tagName; }
    String tagName() const { return nodeName(); }
    String nodeName() const override;
    NodeType nodeType() const override { return ELEMENT_NODE; }
    const AtomicString& localName() const override { return m_tagName.localName(); }
    const AtomicString& namespaceURI() const override { return m_tagName.namespaceURI(); }
    const AtomicString& prefix() const override { return m_tagName.prefix(); }
    bool childTypeAllowed(NodeType) const override;
    PassRefPtr<Node> cloneNode(bool deep) override;

    const AtomicString& getAttribute(const QualifiedName&) const;
    const AtomicString& getAttribute(const String& name) const;
    bool hasAttribute(const QualifiedName& name) const { return !getAttribute(name).isNull(); }
    bool hasAttribute(const String& name) const { return !getAttribute(name).isNull(); }
    void setAttribute(const QualifiedName&, const AtomicString& value, ExceptionCode&);
    void setAttribute(const QualifiedName& name, const AtomicString& value)
    {
        ExceptionCode ec = 0;
        setAttribute(name, value, ec);
    }
    void setAttribute(const String& name, const AtomicString& value, ExceptionCode&);
    void removeAttribute(const QualifiedName&, ExceptionCode&);
    void removeAttribute(const String& name, ExceptionCode&);
    NamedAttrMap* attributes() const { return m_attributes.get(); }
    unsigned attributeCount() const { return m_attributes ? m_attributes->length() : 0; }
    // The parser hands over all attributes of a new element at once; each still reaches
    // parseMappedAttribute. Duplicates keep the first value, as the parsers define.
    void setAttributesFromParser(const Vector<Attribute>&);

    // The hook through which an element reacts to each of its attributes.
    virtual void parseMappedAttribute(MappedAttribute*);
    virtual void attributeChanged(Attribute*, bool preserveDecls = false);
    virtual bool isURLAttribute(Attribute*) const { return false; }

    const AtomicString& idValue() const { return m_idValue; }
    String innerText() const;
    virtual String title() const;
    // False for an element that stays in the tree but is never shown, nor anything inside it.
    virtual bool rendererIsNeeded() const { return true; }
    // The id or, for anchors, the name that a fragment may point at.
    bool matchesNamedAnchor(const String& name) const;
    bool isFocusable() const override;
    short tabIndex() const;
    bool supportsFocus() const;

protected:
    Element(const QualifiedName&, Document*);

private:
    QualifiedName m_tagName;
    OwnPtr<NamedAttrMap> m_attributes;
    AtomicString m_idValue;
};

} // namespace WebCore
