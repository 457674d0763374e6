#pragma once

#include "engine/html/HTMLSelectElement.h"

namespace WebCore {

class HTMLOptionElement;

// The select element of WML documents: the values of its chosen options live in the variable
// its name names and their 1-based positions in the one iname names, several joined by ';'.
// It starts from those variables (iname first), else from ivalue or value; choosing an option
// stores the choice and runs the option's onpick.
class WMLSelectElement : public HTMLSelectElement {
public:
    WMLSelectElement(const QualifiedName& name, Document* document, HTMLFormElement* form = nullptr)
        : HTMLSelectElement(name, document, form)
    {
    }

    bool isWMLElement() const override { return true; }
    void parseMappedAttribute(MappedAttribute*) override;
    void attach() override;
    void detach() override;
    void defaultEventHandler(Event*) override;

    // Sets up the selection from the variables and attributes, and stores it.
    void initVariables();
    // Chooses option number index (0-based): a single select selects it, a multiple one
    // toggles it. Then the choice is stored and the option's onpick runs.
    void chooseOption(int index);
    // Empties the variable of name (of iname when there is no name).
    void resetVariables();

private:
    Vector<HTMLOptionElement*> options() const;
    bool selectIndexes(const String& list);
    bool selectValues(const String& list);
    void storeSelection(bool onlyEmpty = false);
    void selectionChanged();

    Vector<bool> m_lastSelection;
    bool m_initialized { false };
    bool m_initializing { false };
};

} // namespace WebCore
