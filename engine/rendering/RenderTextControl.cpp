#include "engine/rendering/RenderTextControl.h"

#include "engine/html/HTMLFormElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLTextAreaElement.h"

namespace WebCore {

using namespace HTMLNames;

namespace {

    bool isLineBreak(UChar c)
    {
        return c == '\n' || c == '\r';
    }

} // namespace

RenderTextControl::RenderTextControl(HTMLFormControlElement* element)
    : m_element(element)
{
}

RenderTextControl::~RenderTextControl()
{
    nativeEditingEnded(false, false);
    if (!m_editor)
        return;
    m_editor->disconnectClient();
    m_editor->close();
}

bool RenderTextControl::isMultiLine() const
{
    return m_element->hasTagName(textareaTag);
}

void RenderTextControl::fillAttributes(PlatformTextEditorAttributes& attributes) const
{
    PlatformTextEditor::defaultAttributes(attributes, 0);
    attributes.isMultiLine = isMultiLine();
    if (isMultiLine())
        attributes.text = static_cast<HTMLTextAreaElement*>(m_element)->value();
    else {
        HTMLInputElement* input = static_cast<HTMLInputElement*>(m_element);
        attributes.text = input->value();
        attributes.isPassword = input->isPasswordField();
        if (input->maxLength() > 0 && input->maxLength() < HTMLInputElement::maximumLength)
            attributes.maxLength = input->maxLength();
    }
    attributes.inputFormatMask = m_element->getAttribute(String("format"));
    if (!attributes.inputFormatMask.isEmpty())
        PlatformTextEditor::applyInputFormat(attributes, 0);
}

void RenderTextControl::openNativeTextEditor()
{
    if (m_editing || m_element->readOnly())
        return;
    if (!m_editor)
        m_editor = PlatformTextEditor::create(this, true);
    PlatformTextEditorAttributes attributes;
    fillAttributes(attributes);
    m_editing = true;
    // A failed window leaves the field editable again: the next activation tries anew.
    if (m_editor->open(attributes) == -1)
        m_editing = false;
}

void RenderTextControl::nativeEditingEnded(bool accept, bool reopen)
{
    if (!m_editing)
        return;
    m_editing = false;
    RefPtr<PlatformTextEditor> editor = m_editor;
    if (accept && editor)
        editor->commitText();
    m_reopenPending = reopen;
    if (editor)
        editor->close();
    if (accept)
        m_element->dispatchChangeIfNeeded();
}

void RenderTextControl::textChanged(const String& text)
{
    if (isMultiLine()) {
        static_cast<HTMLTextAreaElement*>(m_element)->setValueFromUser(text);
        return;
    }
    static_cast<HTMLInputElement*>(m_element)->setValueFromUser(text.removeCharacters(isLineBreak));
}

void RenderTextControl::submitKey(int, bool commit)
{
    if (!m_editing)
        return;
    if (commit && m_editor)
        m_editor->commitText();
    HTMLFormElement* form = m_element->form();
    if (isMultiLine() || !form)
        return;
    nativeEditingEnded(false, false);
    m_element->dispatchChangeIfNeeded();
    form->submit();
}

} // namespace WebCore
