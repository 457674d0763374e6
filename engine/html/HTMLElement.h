#pragma once

#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"

namespace WebCore {

class HTMLFormElement;

class HTMLElement : public Element {
public:
    static PassRefPtr<HTMLElement> create(const QualifiedName& name, Document* document) { return adoptRef(new HTMLElement(name, document)); }

    bool isHTMLElement() const override { return true; }
    String nodeName() const override;
    PassRefPtr<Node> cloneNode(bool deep) override { return Element::cloneNode(deep); }
    void parseMappedAttribute(MappedAttribute*) override;
    // Form controls commit an edited value with a change event when they lose the focus.
    virtual void dispatchChangeIfNeeded() { }
    // The form an element belongs to: the nearest form ancestor.
    HTMLFormElement* findFormAncestor() const;
    String id() const { return getAttribute(HTMLNames::idAttr); }

protected:
    HTMLElement(const QualifiedName& name, Document* document)
        : Element(name, document)
    {
    }
};

} // namespace WebCore
