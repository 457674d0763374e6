#pragma once

#include "engine/html/HTMLElement.h"
#include "engine/platform/text/TextEncoding.h"

namespace WebCore {

class Event;
class FormData;
class HTMLCollection;
class HTMLFormControlElement;

class HTMLFormElement : public HTMLElement {
public:
    HTMLFormElement(const QualifiedName&, Document*);
    ~HTMLFormElement() override;

    String action() const { return getAttribute(HTMLNames::actionAttr); }
    String method() const; // "get" or "post"
    bool isPost() const { return method() == "post"; }
    bool isMultipart() const;
    String enctype() const; // the encoding in effect
    String target() const { return getAttribute(HTMLNames::targetAttr); }
    String acceptCharset() const { return getAttribute(HTMLNames::acceptcharsetAttr); }
    String name() const { return getAttribute(HTMLNames::nameAttr); }

    void registerFormElement(HTMLFormControlElement*);
    void removeFormElement(HTMLFormControlElement*);
    const Vector<HTMLFormControlElement*>& formElements() const { return m_formElements; }
    unsigned length() const;
    PassRefPtr<HTMLCollection> elements();

    // Fires submit (which a handler may cancel), then submits with submitter as the button.
    bool prepareSubmit(Event*, HTMLFormControlElement* submitter = nullptr);
    // Enter in a field: as if the first submit button were clicked.
    void submitImplicitly(Event*);
    void submit(Event* = nullptr, HTMLFormControlElement* submitter = nullptr, bool lockHistory = false);
    void reset();

    // The body of a submission: url-encoded, plain text, or multipart with the given boundary.
    PassRefPtr<FormData> createFormData(const CString& boundary);
    TextEncoding dataEncoding() const;

    void parseMappedAttribute(MappedAttribute*) override;

private:
    Vector<HTMLFormControlElement*> m_formElements;
    bool m_inSubmit { false };
    bool m_inReset { false };
};

} // namespace WebCore
