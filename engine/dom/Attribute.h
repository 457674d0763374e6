#pragma once

#include "engine/dom/QualifiedName.h"

namespace WebCore {

// One attribute of an element: name and value.
class Attribute {
public:
    Attribute() = default;
    Attribute(const QualifiedName& name, const AtomicString& value)
        : m_name(name)
        , m_value(value)
    {
    }

    const QualifiedName& name() const { return m_name; }
    const AtomicString& localName() const { return m_name.localName(); }
    const AtomicString& prefix() const { return m_name.prefix(); }
    const AtomicString& value() const { return m_value; }
    void setValue(const AtomicString& value) { m_value = value; }
    bool isNull() const { return m_value.isNull(); }

private:
    QualifiedName m_name;
    AtomicString m_value;
};

// The form in which an element's attribute handler sees an attribute.
typedef Attribute MappedAttribute;

} // namespace WebCore
