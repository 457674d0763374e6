#pragma once

#include "engine/dom/Node.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

class Element;

// A live list of elements of one kind below a root, rebuilt when the tree changes.
class HTMLCollection : public RefCounted<HTMLCollection> {
public:
    enum Type { DocImages,
        DocForms,
        DocLinks,
        DocAnchors,
        DocEmbeds,
        DocObjects,
        DocApplets,
        FormElements,
        SelectOptions,
        NodeChildren };

    static PassRefPtr<HTMLCollection> create(Node* base, Type type) { return adoptRef(new HTMLCollection(base, type)); }

    Type type() const { return m_type; }
    Node* base() const { return m_base.get(); }
    unsigned length() const;
    Element* item(unsigned index) const;
    // The first element whose id, or else name, is name.
    Element* namedItem(const AtomicString& name) const;

private:
    HTMLCollection(Node*, Type);
    bool matches(Element*) const;
    void update() const;

    RefPtr<Node> m_base;
    Type m_type;
    mutable Vector<Element*> m_items;
    mutable uint64_t m_version { 0 };
};

} // namespace WebCore
