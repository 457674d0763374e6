/*
 * Ties a control to its form and to the native text editor. Construction, insertion, removal and
 * destruction keep m_form and the form's own list in step, leaving one form before registering
 * with the next. Text editing starts on activation and ends on blur, mouse-out or removal from the
 * document.
 */
#include "engine/html/HTMLFormControlElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLFormElement.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/rendering/RenderTextControl.h"

namespace WebCore {

HTMLFormControlElement::HTMLFormControlElement(const QualifiedName& name, Document* document, HTMLFormElement* form)
    : HTMLElement(name, document)
    , m_form(form)
{
    if (m_form)
        m_form->registerFormElement(this);
}

HTMLFormControlElement::~HTMLFormControlElement()
{
    // The text control was built with a pointer to this element, so it goes before the rest is
    // torn down.
    m_textControl.reset();
    if (m_form)
        m_form->removeFormElement(this);
}

// A negative tabindex takes the control out, while having no tabindex at all does not.
bool HTMLFormControlElement::isFocusable() const { return !disabled() && (!hasAttribute(HTMLNames::tabindexAttr) || tabIndex() >= 0); }

void HTMLFormControlElement::associateWithForm()
{
    HTMLFormElement* ancestor = findFormAncestor();
    // With no form ancestor the present form is kept, such as one passed to the constructor for a
    // control placed outside the form's subtree.
    if (ancestor == m_form || (!ancestor && m_form))
        return;
    if (m_form)
        m_form->removeFormElement(this);
    m_form = ancestor;
    if (m_form)
        m_form->registerFormElement(this);
}

void HTMLFormControlElement::insertedIntoTree()
{
    HTMLElement::insertedIntoTree();
    associateWithForm();
}

void HTMLFormControlElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    if (!m_form)
        associateWithForm();
}

void HTMLFormControlElement::removedFromTree()
{
    HTMLElement::removedFromTree();
    // A control that left its form's subtree no longer belongs to it.
    if (m_form && !isDescendantOf(m_form)) {
        m_form->removeFormElement(this);
        m_form = nullptr;
    }
}

void HTMLFormControlElement::dispatchChangeIfNeeded()
{
    if (!m_valueChangedSinceCommit)
        return;
    // Cleared before the dispatch, so a handler that gets here again sends no second event, and a
    // change it marks stays set for the next commit.
    m_valueChangedSinceCommit = false;
    dispatchHTMLEvent(eventNames().changeEvent, true, false);
}

bool HTMLFormControlElement::pageIsReady() const
{
    Frame* frame = document()->frame();
    Page* page = frame ? frame->page() : nullptr;
    return !page || page->isFinished();
}

void HTMLFormControlElement::defaultEventHandler(Event* event)
{
    // While a load runs, the page being left or the half-built new one gets no editing.
    if (isTextControl() && !pageIsReady()) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    if (event->type() == eventNames().blurEvent || event->type() == eventNames().mouseoutEvent) {
        endTextEditing();
        HTMLElement::defaultEventHandler(event);
        return;
    }
    if (event->type() != eventNames().DOMActivateEvent || !isTextControl() || disabled() || readOnly()) {
        HTMLElement::defaultEventHandler(event);
        return;
    }
    if (!m_textControl)
        m_textControl = std::make_unique<RenderTextControl>(this);
    event->setDefaultHandled();
    m_textControl->openNativeTextEditor();
}

void HTMLFormControlElement::endTextEditing()
{
    if (m_textControl && m_textControl->isEditing())
        m_textControl->nativeEditingEnded(true, false);
}

void HTMLFormControlElement::removedFromDocument()
{
    // Editing ends before the base class handles the removal.
    endTextEditing();
    HTMLElement::removedFromDocument();
}

} // namespace WebCore
