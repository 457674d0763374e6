#pragma once

#include "engine/html/HTMLInputElement.h"

namespace WebCore {

// The input element of WML documents: its text lives in the variable its name names. A format
// mask limits what may be typed; a value that does not fit the whole mask (or an empty one
// when emptyok is "false") leaves the variable at its last valid value.
class WMLInputElement : public HTMLInputElement {
public:
    WMLInputElement(const QualifiedName& name, Document* document, HTMLFormElement* form = nullptr)
        : HTMLInputElement(name, document, form)
    {
    }

    bool isWMLElement() const override { return true; }
    String variableName() const;
    const String& format() const { return m_format; }
    void parseMappedAttribute(MappedAttribute*) override;
    void attach() override;
    void detach() override;
    // While typing, a value must be a beginning of the format.
    bool isAcceptableValue(const String&) const override;
    void defaultEventHandler(Event*) override;
    // Stores the value in the variable when it fits the format (and emptyok).
    void updateWMLVariable();

    // Whether mask is a valid input format: A a N X x M m and "\c" literals, optionally ended by
    // "*f" or a digit 1-9 and f.
    static bool isValidFormat(const String& mask);
    // Whether value fits mask; with partial, whether it can still grow into a fit.
    static bool fitsFormat(const String& mask, const String& value, bool partial);

private:
    String m_format;
    bool m_initialized { false };
};

} // namespace WebCore
