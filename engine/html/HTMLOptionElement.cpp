/*
 * Keeps an option's selected flag in step with the select that holds it. Changes go through the
 * owner, so it can clear the other options of a single-choice list; without an owner only the flag
 * changes. Insertion reports the option to its select.
 */
#include "engine/html/HTMLOptionElement.h"

#include "engine/html/HTMLSelectElement.h"

namespace WebCore {

using namespace HTMLNames;

String HTMLOptionElement::value() const
{
    // A present but empty value attribute counts as the value; only a missing one falls back to
    // the text.
    const AtomicString& value = getAttribute(valueAttr);
    if (!value.isNull())
        return value;
    return text();
}

String HTMLOptionElement::text() const { return textContent().simplifyWhiteSpace(); }

void HTMLOptionElement::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    if (HTMLSelectElement* select = ownerSelectElement()) {
        // Passing false for deselect leaves the other choices of a multiple list alone. There, -1
        // matches no option and clears nothing, so the flag is cleared here.
        select->setSelectedIndex(selected ? index() : -1, false);
        if (!selected)
            m_selected = false;
        return;
    }
    m_selected = selected;
}

int HTMLOptionElement::index() const
{
    HTMLSelectElement* select = ownerSelectElement();
    if (!select)
        return 0;
    int i = 0;
    for (HTMLElement* item : select->listItems()) {
        if (!item->hasTagName(optionTag))
            continue;
        if (item == this)
            return i;
        ++i;
    }
    return 0;
}

HTMLSelectElement* HTMLOptionElement::ownerSelectElement() const
{
    for (Node* n = parentNode(); n; n = n->parentNode()) {
        if (n->hasTagName(selectTag))
            return static_cast<HTMLSelectElement*>(n);
        // Only groups may stand between an option and its select; any other parent leaves it
        // without an owner.
        if (!n->hasTagName(optgroupTag))
            return nullptr;
    }
    return nullptr;
}

void HTMLOptionElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(selectedAttr)) {
        m_selected = !attribute->isNull();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

void HTMLOptionElement::insertedIntoTree()
{
    HTMLElement::insertedIntoTree();
    if (HTMLSelectElement* select = ownerSelectElement())
        select->optionInserted(this);
}

} // namespace WebCore
