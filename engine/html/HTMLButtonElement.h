/*
 * A push button whose type decides whether it submits, resets or does nothing by itself; the mark
 * of being the activated submit button is kept in the base class.
 */
#pragma once

#include "engine/html/HTMLFormControlElement.h"

namespace WebCore {

class HTMLButtonElement : public HTMLFormControlElement {
public:
    HTMLButtonElement(const QualifiedName&, Document*, HTMLFormElement* = nullptr);

    String type() const override;
    String value() const { return getAttribute(HTMLNames::valueAttr); }
    bool appendFormData(FormDataList&, bool multipart) override;
    bool isSuccessfulSubmitButton() const override { return !disabled() && type() == "submit"; }
    void defaultEventHandler(Event*) override;
};

} // namespace WebCore
