/*
 * Implements the input types in one class, with m_type choosing how a value is stored, submitted
 * and activated. Text edits live in m_value and a chosen file in m_fileName, while the other types
 * keep their value in the attribute. Activation and Enter arrive in defaultEventHandler, which
 * toggles the control or calls the form; on submission the form calls back into appendFormData.
 * The m_dirtyChecked flag separates a state set by user or script from the one given by the
 * checked attribute.
 */
#include "engine/html/HTMLInputElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "engine/html/FormDataList.h"
#include "engine/html/HTMLFormElement.h"

namespace WebCore {

using namespace HTMLNames;

HTMLInputElement::HTMLInputElement(const QualifiedName& name, Document* document, HTMLFormElement* form)
    : HTMLFormControlElement(name, document, form)
{
}

// Maps type names both ways: setInputType looks up by name, type() by value.
static const struct {
    const char* name;
    HTMLInputElement::InputType type;
} inputTypes[] = {
    { "text", HTMLInputElement::TEXT },
    { "password", HTMLInputElement::PASSWORD },
    { "isindex", HTMLInputElement::ISINDEX },
    { "checkbox", HTMLInputElement::CHECKBOX },
    { "radio", HTMLInputElement::RADIO },
    { "submit", HTMLInputElement::SUBMIT },
    { "reset", HTMLInputElement::RESET },
    { "file", HTMLInputElement::FILE },
    { "hidden", HTMLInputElement::HIDDEN },
    { "image", HTMLInputElement::IMAGE },
    { "button", HTMLInputElement::BUTTON },
};

String HTMLInputElement::type() const
{
    for (const auto& entry : inputTypes) {
        if (entry.type == m_type)
            return entry.name;
    }
    return "text";
}

void HTMLInputElement::setInputType(const String& name)
{
    // Unknown names keep this default, so they behave as text fields.
    InputType type = TEXT;
    for (const auto& entry : inputTypes) {
        if (equalIgnoringCase(name, entry.name))
            type = entry.type;
    }
    if (type == m_type)
        return;
    // A file control never takes a value from the page.
    if (type == FILE || m_type == FILE) {
        // Cleared in both directions: a page's value must not become a file name, nor a chosen
        // file name show up as an ordinary value.
        m_value = String();
        m_fileName = String();
    }
    m_type = type;
    setChanged();
}

// A null m_value means no edit has been made, so the value attribute shows through; an edit to the
// empty string is not null and hides it. Checkboxes and radio buttons without the attribute give
// "on".
String HTMLInputElement::value() const
{
    if (m_type == FILE)
        return m_fileName;
    if (!m_value.isNull())
        return m_value;
    String attribute = getAttribute(valueAttr);
    if (isCheckable() && attribute.isNull())
        return "on";
    return attribute.isNull() ? String("") : attribute;
}

void HTMLInputElement::setValue(const String& value)
{
    // A file control ignores any value except an empty one.
    if (m_type == FILE && !value.isEmpty())
        return;
    if (isTextField()) {
        // Line breaks go first, then the length is cut: with a maximum of 3, "a", a line break and
        // "bcd" give "abc".
        String clean = value.removeCharacters([](UChar c) { return c == '\r' || c == '\n'; });
        m_value = clean.left(m_maxLength);
    } else if (isCheckable() || m_type == HIDDEN || m_type == SUBMIT || m_type == RESET || m_type == BUTTON || m_type == IMAGE) {
        // These types keep the value in the attribute, where value() finds it because m_value
        // stays null.
        ExceptionCode ec = 0;
        setAttribute(valueAttr, value, ec);
        return;
    } else
        m_value = value;
    setChanged();
}

bool HTMLInputElement::setValueFromUser(const String& value)
{
    // Text is cut to the maximum length before it is judged. The result tells whether the text was
    // accepted, so an unchanged value returns true but fires no input event.
    String proposed = value.left(m_maxLength);
    if (!isAcceptableValue(proposed))
        return false;
    if (proposed == this->value())
        return true;
    setValue(proposed);
    setValueChangedSinceCommit(true);
    dispatchHTMLEvent(eventNames().inputEvent, true, false);
    return true;
}

int HTMLInputElement::size() const
{
    int value = getAttribute(sizeAttr).string().toIntPrefix();
    return value > 0 ? value : 20;
}

void HTMLInputElement::setChecked(bool checked, bool sendChangeEvent)
{
    // Set even when the state stays the same, so a later change of the checked attribute no longer
    // affects the control until reset.
    m_dirtyChecked = true;
    if (m_checked == checked)
        return;
    m_checked = checked;
    // The rest of the group is cleared before the change event, so its handlers see a single
    // checked button. The others change without an event.
    if (checked && m_type == RADIO)
        uncheckOtherRadioButtons();
    setChanged();
    if (sendChangeEvent)
        dispatchHTMLEvent(eventNames().changeEvent, true, false);
}

void HTMLInputElement::setFileName(const String& fileName)
{
    if (m_type != FILE)
        return;
    m_fileName = fileName;
    setValueChangedSinceCommit(true);
    setChanged();
}

KURL HTMLInputElement::src() const { return document()->completeURL(getAttribute(srcAttr)); }

void HTMLInputElement::uncheckOtherRadioButtons()
{
    // A radio button without a name belongs to no group.
    if (name().isEmpty())
        return;
    // The search covers the form's subtree, or the whole document for a button without a form. In
    // the second case the form() test below keeps buttons of real forms out.
    Node* scope = form() ? static_cast<Node*>(form()) : static_cast<Node*>(document());
    for (Node* n = scope->firstChild(); n; n = n->traverseNextNode(scope)) {
        if (n == this || !n->hasTagName(inputTag))
            continue;
        HTMLInputElement* other = static_cast<HTMLInputElement*>(n);
        if (other->m_type == RADIO && other->form() == form() && other->name() == name() && other->m_checked) {
            other->m_checked = false;
            other->setChanged();
        }
    }
}

bool HTMLInputElement::appendFormData(FormDataList& list, bool multipart)
{
    String controlName = name();
    // Controls without a name send nothing, except image buttons, whose click position can go
    // without one.
    if (controlName.isEmpty() && m_type != IMAGE)
        return false;
    switch (m_type) {
    case HIDDEN:
    case TEXT:
    case PASSWORD:
    case ISINDEX:
        list.appendData(controlName, value());
        return true;
    case CHECKBOX:
    case RADIO:
        if (!m_checked)
            return false;
        list.appendData(controlName, value());
        return true;
    case SUBMIT:
    case BUTTON:
        // A plain button never sends a value; a submit button does so only when it started this
        // submission.
        if (m_type == BUTTON || !isActivatedSubmit())
            return false;
        list.appendData(controlName, value());
        return true;
    case IMAGE: {
        if (!isActivatedSubmit())
            return false;
        // A click at 12,7 on an image named "go" sends go.x=12 and go.y=7, then go with its value
        // if that is not empty. Without a name the keys are just x and y.
        String prefix = controlName.isEmpty() ? String("") : controlName + ".";
        list.appendData(prefix + "x", String::number(m_clickX));
        list.appendData(prefix + "y", String::number(m_clickY));
        if (!controlName.isEmpty() && !getAttribute(valueAttr).isEmpty())
            list.appendData(controlName, getAttribute(valueAttr));
        return true;
    }
    case FILE:
        if (multipart) {
            // The full path is passed on because the form needs it to attach the file.
            list.appendFile(controlName, m_fileName);
            return true;
        }
        // Without multipart encoding only the file's name can go.
        {
            int slash = m_fileName.reverseFind('/');
            list.appendData(controlName, slash >= 0 ? m_fileName.substring(slash + 1) : m_fileName);
        }
        return true;
    case RESET:
        return false;
    }
    return false;
}

bool HTMLInputElement::isSuccessfulSubmitButton() const { return !disabled() && (m_type == SUBMIT || m_type == IMAGE); }

void HTMLInputElement::reset()
{
    // Null, not empty, so that value() falls back to the attribute, the field's initial text.
    if (isTextField())
        m_value = String();
    if (m_type == FILE)
        m_fileName = String();
    m_checked = defaultChecked();
    // From here on the checked attribute can change the state again.
    m_dirtyChecked = false;
    setValueChangedSinceCommit(false);
    setChanged();
}

bool HTMLInputElement::isFocusable() const { return m_type != HIDDEN && HTMLFormControlElement::isFocusable(); }

void HTMLInputElement::parseMappedAttribute(MappedAttribute* attribute)
{
    const QualifiedName& name = attribute->name();
    if (name.matches(typeAttr)) {
        setInputType(attribute->value());
        return;
    }
    if (name.matches(maxlengthAttr)) {
        bool ok = false;
        int length = attribute->value().string().toInt(&ok);
        // Missing, malformed, zero, negative or too large lengths all give maximumLength, so
        // m_maxLength stays within 1 to that limit. A longer edited value is cut at once.
        m_maxLength = ok && length > 0 && length <= maximumLength ? length : maximumLength;
        if (!m_value.isNull() && static_cast<int>(m_value.length()) > m_maxLength)
            m_value.truncate(m_maxLength);
        return;
    }
    if (name.matches(checkedAttr)) {
        // The attribute sets the state only until a user or script has chosen one.
        if (!m_dirtyChecked) {
            m_checked = !attribute->isNull();
            if (m_checked && m_type == RADIO && inDocument())
                uncheckOtherRadioButtons();
        }
        return;
    }
    HTMLFormControlElement::parseMappedAttribute(attribute);
}

void HTMLInputElement::insertedIntoTree()
{
    HTMLFormControlElement::insertedIntoTree();
    // Of several radio buttons of a group marked checked, the last one stays.
    if (m_type == RADIO && m_checked)
        uncheckOtherRadioButtons();
}

void HTMLInputElement::defaultEventHandler(Event* event)
{
    if (disabled()) {
        HTMLFormControlElement::defaultEventHandler(event);
        return;
    }
    if (event->type() == eventNames().DOMActivateEvent) {
        switch (m_type) {
        case CHECKBOX:
            setChecked(!m_checked, true);
            event->setDefaultHandled();
            return;
        case RADIO:
            // Activating a checked radio button leaves it checked and fires no change event.
            if (!m_checked)
                setChecked(true, true);
            event->setDefaultHandled();
            return;
        case SUBMIT:
        case IMAGE:
            // Without a form the event stays unhandled.
            if (form()) {
                event->setDefaultHandled();
                form()->prepareSubmit(event, this);
            }
            return;
        case RESET:
            if (form()) {
                event->setDefaultHandled();
                form()->reset();
            }
            return;
        default:
            break;
        }
    }
    // Enter in a text field submits its form, as a click on the first submit button would.
    if (event->type() == eventNames().keydownEvent && event->isKeyboardEvent() && isTextField()) {
        if (static_cast<KeyboardEvent*>(event)->keyIdentifier() == "Enter" && form()) {
            // The pending change event must fire before submission, so that its handlers run
            // before the form's data is collected.
            dispatchChangeIfNeeded();
            event->setDefaultHandled();
            form()->submitImplicitly(event);
            return;
        }
    }
    HTMLFormControlElement::defaultEventHandler(event);
}

} // namespace WebCore
