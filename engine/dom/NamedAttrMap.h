/*
 * Declares the attribute list of an element, a vector searched by name or index. Lookups return
 * pointers into it, which hold only until the next addition or removal.
 */
#pragma once

#include "engine/dom/Attribute.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// The attributes of an element in source order.
class NamedAttrMap {
    WTF_MAKE_FAST_ALLOCATED;

public:
    unsigned length() const { return static_cast<unsigned>(m_attributes.size()); }
    // An index past the end gives null, so callers need no bounds check of their own.
    Attribute* attributeItem(unsigned index) { return index < m_attributes.size() ? &m_attributes[index] : nullptr; }
    const Attribute* attributeItem(unsigned index) const { return index < m_attributes.size() ? &m_attributes[index] : nullptr; }
    Attribute* getAttributeItem(const QualifiedName&);
    // Local-name match, ASCII case folded when caseInsensitive (HTML documents).
    Attribute* getAttributeItem(const String& name, bool caseInsensitive);
    // Appends without looking for a duplicate; callers that need unique names search first, as
    // Element does.
    void addAttribute(const Attribute& attribute) { m_attributes.push_back(attribute); }
    void reserve(size_t count) { m_attributes.reserve(count); }
    bool removeAttribute(const QualifiedName&);
    bool isEmpty() const { return m_attributes.empty(); }
    void clear() { m_attributes.clear(); }

private:
    Vector<Attribute> m_attributes;
};

} // namespace WebCore
