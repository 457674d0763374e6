/*
 * Holds an option's current selection apart from its default. The selected attribute sets the flag
 * when parsed, later choices change only the flag, and defaultSelected() still reads the
 * attribute, which is how a select restores its options on reset.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class HTMLSelectElement;

class HTMLOptionElement : public HTMLElement {
public:
    HTMLOptionElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }

    String value() const;
    void setValue(const String& value) { setAttribute(HTMLNames::valueAttr, value); }
    String text() const;
    String label() const { return getAttribute(HTMLNames::labelAttr); }
    bool selected() const { return m_selected; }
    void setSelected(bool);
    // Sets the flag without telling the select; the select's own bookkeeping uses it.
    void setSelectedState(bool selected) { m_selected = selected; }
    bool defaultSelected() const { return hasAttribute(HTMLNames::selectedAttr); }
    bool disabled() const { return hasAttribute(HTMLNames::disabledAttr); }
    // Counts options only, not groups; 0 also stands for an option without a select.
    int index() const;
    HTMLSelectElement* ownerSelectElement() const;
    void parseMappedAttribute(MappedAttribute*) override;
    void insertedIntoTree() override;

private:
    bool m_selected { false };
};

} // namespace WebCore
