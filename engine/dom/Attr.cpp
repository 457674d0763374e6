/*
 * Keeps an attribute's value in one of two places: with an owner element, reads and writes go to
 * the element by name; without one, they use m_detachedValue.
 */
#include "engine/dom/Attr.h"

#include "engine/dom/Element.h"

namespace WebCore {

PassRefPtr<Attr> Attr::create(Element* element, Document* document, const QualifiedName& name) { return adoptRef(new Attr(element, document, name)); }

Attr::Attr(Element* element, Document* document, const QualifiedName& name)
    : ContainerNode(document)
    , m_element(element)
    , m_name(name)
{
}

Element* Attr::ownerElement() const { return static_cast<Element*>(m_element.get()); }

String Attr::value() const
{
    if (Element* element = ownerElement())
        return element->getAttribute(m_name);
    return m_detachedValue;
}

void Attr::setNodeValue(const String& value, ExceptionCode& ec)
{
    if (Element* element = ownerElement()) {
        element->setAttribute(m_name, value, ec);
        return;
    }
    m_detachedValue = value;
}

// The copy has no owner, so it takes the current value as its detached value. Later changes to the
// element do not reach it.
PassRefPtr<Node> Attr::cloneNode(bool)
{
    RefPtr<Attr> clone = create(nullptr, document(), m_name);
    clone->m_detachedValue = value();
    return clone.release();
}

} // namespace WebCore
