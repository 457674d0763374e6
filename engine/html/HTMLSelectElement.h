#pragma once

#include "engine/html/HTMLFormControlElement.h"

#include <memory>

namespace WebCore {

class HTMLOptionElement;
class RenderListBox;

class HTMLSelectElement : public HTMLFormControlElement {
public:
    HTMLSelectElement(const QualifiedName&, Document*, HTMLFormElement* = nullptr);

    String type() const override { return multiple() ? "select-multiple" : "select-one"; }
    bool multiple() const { return hasAttribute(HTMLNames::multipleAttr); }
    int size() const;
    bool usesMenuList() const { return !multiple() && size() <= 1; }
    // The options and option groups in order (options inside groups included).
    const Vector<HTMLElement*>& listItems() const;
    unsigned length() const;
    HTMLOptionElement* item(unsigned index) const;
    int selectedIndex() const;
    // Selects the option at index among the options (-1: none); others are deselected unless
    // the list is multiple and deselect is false.
    void setSelectedIndex(int index, bool deselect = true, bool fireOnChange = false);
    String value() const;
    void optionInserted(HTMLOptionElement*);
    bool appendFormData(FormDataList&, bool multipart) override;
    void reset() override;
    void childrenChanged(bool changedByParser) override;
    void finishParsingChildren() override;
    // Activation shows the choices in the platform's popup list.
    void defaultEventHandler(Event*) override;
    RenderListBox* listBox() const { return m_listBox.get(); }
    void removedFromDocument() override;
    ~HTMLSelectElement() override;

private:
    void recalcListItems() const;
    void ensureSelection();

    mutable Vector<HTMLElement*> m_listItems;
    mutable uint64_t m_listVersion { 0 };
    std::unique_ptr<RenderListBox> m_listBox;
};

} // namespace WebCore
