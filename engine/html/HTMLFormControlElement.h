#pragma once

#include "engine/html/HTMLElement.h"

#include <memory>

namespace WebCore {

class FormDataList;
class HTMLFormElement;
class RenderTextControl;

// An element that takes part in a form: input, textarea, select, button.
class HTMLFormControlElement : public HTMLElement {
public:
    ~HTMLFormControlElement() override;

    HTMLFormElement* form() const { return m_form; }
    void setForm(HTMLFormElement* form) { m_form = form; }
    String name() const { return getAttribute(HTMLNames::nameAttr); }
    virtual String type() const = 0;
    bool disabled() const { return hasAttribute(HTMLNames::disabledAttr); }
    bool readOnly() const { return hasAttribute(HTMLNames::readonlyAttr); }
    bool isFormControlElement() const override { return true; }
    bool isFocusable() const override;
    // Adds the control's values to a submission; false when it has none to give.
    virtual bool appendFormData(FormDataList&, bool multipart) = 0;
    virtual bool isSuccessfulSubmitButton() const { return false; }
    virtual bool isActivatedSubmit() const { return m_activatedSubmit; }
    virtual void setActivatedSubmit(bool flag) { m_activatedSubmit = flag; }
    virtual void reset() { }
    virtual bool isTextControl() const { return false; }
    // The value changed by the user since the last change event.
    void setValueChangedSinceCommit(bool changed) { m_valueChangedSinceCommit = changed; }
    void dispatchChangeIfNeeded() override;
    // Activating a text field or text area edits it in the native editor; leaving it (blur,
    // mouse-out, removal) commits what was typed. Nothing of that runs while the page loads.
    void defaultEventHandler(Event*) override;
    RenderTextControl* textControl() const { return m_textControl.get(); }
    void removedFromDocument() override;

    void insertedIntoTree() override;
    void removedFromTree() override;
    void insertedIntoDocument() override;

protected:
    HTMLFormControlElement(const QualifiedName&, Document*, HTMLFormElement*);
    void formDestroyed() { m_form = nullptr; }
    friend class HTMLFormElement;

private:
    void associateWithForm();
    void endTextEditing();
    // The page's ready mark: cleared while a load runs; a document without a page is ready.
    bool pageIsReady() const;

    HTMLFormElement* m_form;
    std::unique_ptr<RenderTextControl> m_textControl;
    bool m_activatedSubmit { false };
    bool m_valueChangedSinceCommit { false };
};

} // namespace WebCore
