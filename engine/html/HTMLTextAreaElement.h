/*
 * A text control whose value has two sources: m_value once it is set, otherwise the element's own
 * text, so edits never alter the child nodes.
 */
#pragma once

#include "engine/html/HTMLFormControlElement.h"

namespace WebCore {

class HTMLTextAreaElement : public HTMLFormControlElement {
public:
    HTMLTextAreaElement(const QualifiedName&, Document*, HTMLFormElement* = nullptr);

    String type() const override { return "textarea"; }
    String value() const;
    void setValue(const String&);
    bool setValueFromUser(const String&);
    String defaultValue() const;
    int rows() const;
    int cols() const;
    int maxLength() const;
    bool isTextControl() const override { return true; }
    bool appendFormData(FormDataList&, bool multipart) override;
    // Null rather than empty, so that value() falls back to defaultValue() again.
    void reset() override { m_value = String(); }

private:
    String m_value; // null: the element's text counts
};

} // namespace WebCore
