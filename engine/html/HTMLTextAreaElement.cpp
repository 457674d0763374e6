/*
 * Keeps a text area's value apart from its markup: until a value is set, the element's text
 * counts, and afterwards m_value wins, even when empty. User edits go through setValueFromUser,
 * which cuts them to maxLength() and hands them to setValue; setValue itself applies no limit.
 */
#include "engine/html/HTMLTextAreaElement.h"

#include "engine/dom/EventNames.h"
#include "engine/html/FormDataList.h"

namespace WebCore {

using namespace HTMLNames;

HTMLTextAreaElement::HTMLTextAreaElement(const QualifiedName& name, Document* document, HTMLFormElement* form)
    : HTMLFormControlElement(name, document, form)
{
}

String HTMLTextAreaElement::defaultValue() const
{
    String text = textContent();
    // The line break right after the start tag belongs to the markup.
    if (text.startsWith("\r\n"))
        return text.substring(2);
    if (text.startsWith("\n"))
        return text.substring(1);
    return text;
}

String HTMLTextAreaElement::value() const { return m_value.isNull() ? defaultValue() : m_value; }

void HTMLTextAreaElement::setValue(const String& value)
{
    // Null is stored as empty, since a null m_value would bring the default text back. Pairs are
    // replaced first: "a\r\nb" must become "a\nb", not gain a second break.
    m_value = value.isNull() ? String("") : value.replace("\r\n", "\n").replace('\r', '\n');
    setChanged();
}

int HTMLTextAreaElement::maxLength() const
{
    bool ok = false;
    int length = getAttribute(maxlengthAttr).string().toInt(&ok);
    // -1 means no limit, while 0 is a real limit that cuts user input to nothing.
    return ok && length >= 0 ? length : -1;
}

bool HTMLTextAreaElement::setValueFromUser(const String& value)
{
    int limit = maxLength();
    String proposed = limit >= 0 ? value.left(limit) : value;
    // Unchanged text fires no input event and leaves the commit flag alone.
    if (proposed == this->value())
        return true;
    setValue(proposed);
    setValueChangedSinceCommit(true);
    dispatchHTMLEvent(eventNames().inputEvent, true, false);
    return true;
}

int HTMLTextAreaElement::rows() const
{
    int value = getAttribute(rowsAttr).string().toIntPrefix();
    return value > 0 ? value : 2;
}

int HTMLTextAreaElement::cols() const
{
    int value = getAttribute(colsAttr).string().toIntPrefix();
    return value > 0 ? value : 20;
}

bool HTMLTextAreaElement::appendFormData(FormDataList& list, bool)
{
    // A nameless control adds nothing; an empty value is still appended.
    if (name().isEmpty())
        return false;
    list.appendData(name(), value());
    return true;
}

} // namespace WebCore
