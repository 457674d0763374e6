#pragma once

#include "engine/html/HTMLFormControlElement.h"
#include "engine/platform/KURL.h"

namespace WebCore {

class HTMLInputElement : public HTMLFormControlElement {
public:
    enum InputType { TEXT,
        PASSWORD,
        ISINDEX,
        CHECKBOX,
        RADIO,
        SUBMIT,
        RESET,
        FILE,
        HIDDEN,
        IMAGE,
        BUTTON };
    static const int maximumLength = 524288;

    HTMLInputElement(const QualifiedName&, Document*, HTMLFormElement* = nullptr);

    InputType inputType() const { return m_type; }
    String type() const override;
    void setInputType(const String&);
    bool isTextField() const { return m_type == TEXT || m_type == PASSWORD || m_type == ISINDEX; }
    bool isTextControl() const override { return isTextField(); }
    bool isPasswordField() const { return m_type == PASSWORD; }
    bool isCheckable() const { return m_type == CHECKBOX || m_type == RADIO; }

    String value() const;
    void setValue(const String&);
    // A value typed by the user: kept to maxlength, checked against the format hook, and
    // remembered for the change event at commit.
    bool setValueFromUser(const String&);
    String defaultValue() const { return getAttribute(HTMLNames::valueAttr); }
    int maxLength() const { return m_maxLength; }
    int size() const;
    bool checked() const { return m_checked; }
    void setChecked(bool, bool sendChangeEvent = false);
    bool defaultChecked() const { return hasAttribute(HTMLNames::checkedAttr); }
    // The file picked for a file control (a local path).
    String fileName() const { return m_fileName; }
    void setFileName(const String&);
    String accept() const { return getAttribute(HTMLNames::acceptAttr); }
    String alt() const { return getAttribute(HTMLNames::altAttr); }
    KURL src() const;
    // Hook for input masks: whether a value may be committed. Everything passes here.
    virtual bool isAcceptableValue(const String&) const { return true; }

    bool appendFormData(FormDataList&, bool multipart) override;
    bool isSuccessfulSubmitButton() const override;
    void reset() override;
    bool isFocusable() const override;
    void parseMappedAttribute(MappedAttribute*) override;
    void insertedIntoTree() override;
    void defaultEventHandler(Event*) override;
    // The click point of an image button, sent as name.x and name.y.
    void setClickLocation(int x, int y)
    {
        m_clickX = x;
        m_clickY = y;
    }

private:
    HTMLInputElement* checkedRadioButtonInGroup() const;
    void uncheckOtherRadioButtons();

    InputType m_type { TEXT };
    String m_value; // null: the value attribute counts
    String m_fileName;
    int m_maxLength { maximumLength };
    int m_clickX { 0 };
    int m_clickY { 0 };
    bool m_checked { false };
    bool m_dirtyChecked { false };
};

} // namespace WebCore
