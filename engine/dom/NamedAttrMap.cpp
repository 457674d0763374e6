/*
 * Searches and edits an element's attribute list by linear scan, which suits the short lists that
 * elements have.
 */
#include "engine/dom/NamedAttrMap.h"

namespace WebCore {

Attribute* NamedAttrMap::getAttributeItem(const QualifiedName& name)
{
    for (Attribute& attribute : m_attributes) {
        if (attribute.name().matches(name))
            return &attribute;
    }
    return nullptr;
}

// Compares the text form of the stored name, so an attribute can be found without knowing its
// namespace; the first match in order wins.
Attribute* NamedAttrMap::getAttributeItem(const String& name, bool caseInsensitive)
{
    for (Attribute& attribute : m_attributes) {
        String qualified = attribute.name().toString();
        if (caseInsensitive ? equalIgnoringCase(qualified, name) : qualified == name)
            return &attribute;
    }
    return nullptr;
}

bool NamedAttrMap::removeAttribute(const QualifiedName& name)
{
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
        if (it->name().matches(name)) {
            // Erasing shifts the later attributes down and invalidates the iterator, hence the
            // immediate return.
            m_attributes.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace WebCore
