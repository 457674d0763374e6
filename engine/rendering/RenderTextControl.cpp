/*
 * Runs the editing of one form field in the platform's native editor. Opening packs the element's
 * value, limits and box into an attributes record for a PlatformTextEditor made on first use; the
 * client callbacks then write text into the element, end the session or submit the form. m_editing
 * marks the running session, and the end and submit callbacks do nothing without it. A session
 * that ended with a reopen request waits for a paint that finds the field in view, and a
 * zero-delay timer then opens the editor again.
 */
#include "engine/rendering/RenderTextControl.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLFormElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/page/CNavigation.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/platform/Widget.h"
#include "engine/rendering/RenderObject.h"
#include "platform/QVBalSystem.h"

namespace WebCore {

using namespace HTMLNames;

namespace {

    // The page-settings flag that asks for the full-screen editor everywhere.
    const uint8_t fullScreenEditorFlag = 2;

    bool isLineBreak(UChar c)
    {
        return c == '\n' || c == '\r';
    }

} // namespace

RenderTextControl::RenderTextControl(HTMLFormControlElement* element)
    : m_element(element)
    , m_reopenTimer(this, &RenderTextControl::reopenTimerFired)
{
}

RenderTextControl::~RenderTextControl()
{
    // Hands back the window handle and the page's cursor if a session is still running, and does
    // nothing otherwise. The client is detached before the last close so that close() cannot call
    // into a half-destroyed object.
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
        // Only a limit from 1 to maximumLength - 1 is passed on: 10 becomes the editor's limit,
        // while 0 or maximumLength itself leaves the default set above.
        if (input->maxLength() > 0 && input->maxLength() < HTMLInputElement::maximumLength)
            attributes.maxLength = input->maxLength();
    }
    attributes.inputFormatMask = m_element->getAttribute(String("format"));
    if (!attributes.inputFormatMask.isEmpty())
        PlatformTextEditor::applyInputFormat(attributes, 0);
    // Inline over the element's box on a device that edits in place, unless the page settings
    // ask for the full-screen editor; the editor itself keeps inline editing to passwords.
    attributes.isInline = wantsInlineEditor() && editorRect(attributes);
}

bool RenderTextControl::wantsInlineEditor() const
{
    Page* page = this->page();
    if (!page || (page->settings()->portFlags() & fullScreenEditorFlag))
        return false;
    return QVBalQueryDeviceFlag() == 1;
}

Page* RenderTextControl::page() const
{
    Frame* frame = m_element->document()->frame();
    return frame ? frame->page() : nullptr;
}

ChromeClient* RenderTextControl::chromeClient() const
{
    Page* page = this->page();
    return page ? page->chromeClient() : nullptr;
}

CNavigation* RenderTextControl::navigation() const
{
    Page* page = this->page();
    return page ? page->navigation() : nullptr;
}

void RenderTextControl::setNavigationCursorHidden(bool hidden) const
{
    if (CNavigation* navigation = this->navigation())
        navigation->setCursorHidden(hidden);
}

// Window queries of the control answer the edit control while it has the keys.
void RenderTextControl::setChromeWindowHandle(int32_t handle) const
{
    if (ChromeClient* chrome = chromeClient())
        chrome->setWindowHandle(handle);
}

// Works in two stages: frame contents to window coordinates, then, for onScreen, less the view's
// origin and times the zoom. A window rect of 80x20 at (100, 300), with the view at (0, 200) and a
// zoom of 1.5, moves to (100, 100) and becomes 120x30 at (150, 150). Without a chrome the first
// stage is the result.
bool RenderTextControl::editorRect(bool onScreen, IntRect& rect) const
{
    Frame* frame = m_element->document()->frame();
    RenderObject* renderer = m_element->renderer();
    if (!frame || !frame->view() || !renderer)
        return false;
    IntRect box = renderer->absoluteBoundingBoxRect();
    if (box.isEmpty())
        return false;
    // The view converts through every enclosing frame view.
    rect = frame->view()->contentsToWindow(box);
    ChromeClient* chrome = chromeClient();
    if (!onScreen || !chrome)
        return true;
    // The backing store scrolls the page by its own view position.
    IntRect view;
    if (chrome->getBackingStoreViewRect(view))
        rect.move(-view.x(), -view.y());
    float zoom = chrome->getZoomFactor() > 0 ? chrome->getZoomFactor() : 1;
    rect = IntRect(roundZoomedValue(rect.x() * zoom), roundZoomedValue(rect.y() * zoom), roundZoomedValue(rect.width() * zoom),
        roundZoomedValue(rect.height() * zoom));
    return true;
}

bool RenderTextControl::editorRect(PlatformTextEditorAttributes& attributes) const
{
    ChromeClient* chrome = chromeClient();
    int32_t window = chrome ? chrome->getOwnWindow() : -1;
    IntRect rect;
    if (window == -1 || !editorRect(true, rect))
        return false;
    attributes.x = rect.x();
    attributes.y = rect.y();
    attributes.width = rect.width();
    attributes.height = rect.height();
    attributes.inlineWindow = window;
    attributes.hostWindow = window;
    return true;
}

void RenderTextControl::openNativeTextEditor()
{
    if (m_editing || m_element->readOnly())
        return;
    if (!m_editor)
        m_editor = PlatformTextEditor::create(this, true);
    PlatformTextEditorAttributes attributes;
    fillAttributes(attributes);
    // Set before open() so that a callback made while the window opens finds a running session;
    // the failure path takes it back.
    m_editing = true;
    // A failed window leaves the field editable again: the next activation tries anew.
    if (m_editor->open(attributes) == -1) {
        m_editing = false;
        return;
    }
    // The platform's editor has the keys now: the page's cursor is not shown meanwhile.
    setNavigationCursorHidden(true);
    setChromeWindowHandle(m_editor->editControl());
}

bool RenderTextControl::updateNativeTextEditor()
{
    if (!m_editing || !m_editor || !m_editor->isOpen())
        return false;
    PlatformTextEditorAttributes attributes = m_editor->attributes();
    // The chrome answers no predictive-input flag here: the plain input mode.
    attributes.inputMode = 1;
    m_editor->refresh(attributes);
    return true;
}

void RenderTextControl::nativeEditingEnded(bool accept, bool reopen)
{
    if (!m_editing)
        return;
    // Cleared before anything else runs: if close() reports the end of editing again, the nested
    // call returns at the check above. The local RefPtr below keeps the editor alive through
    // commitText() and close().
    m_editing = false;
    setChromeWindowHandle(-1);
    setNavigationCursorHidden(false);
    RefPtr<PlatformTextEditor> editor = m_editor;
    if (accept && editor)
        editor->commitText();
    m_reopenPending = reopen;
    if (editor)
        editor->close();
    // Comes last, when the session is wound down, so that a change handler may open the editor
    // again without being turned away by m_editing.
    if (accept)
        m_element->dispatchChangeIfNeeded();
}

void RenderTextControl::controlPainted()
{
    if (!m_reopenPending || m_editing || m_reopenTimer.isActive())
        return;
    IntRect box;
    if (!editorRect(false, box))
        return;
    ChromeClient* chrome = chromeClient();
    IntRect view;
    if (!chrome || !chrome->getBackingStoreViewRect(view)) {
        // Without a backing store the main frame view shows the page itself.
        Page* page = this->page();
        Frame* main = page ? page->mainFrame() : nullptr;
        if (!main || !main->view())
            return;
        view = main->view()->visibleContentRect();
    }
    // Out of view, the request stays pending and the next paint of the control tries again.
    if (!box.intersects(view))
        return;
    m_reopenPending = false;
    // Not from inside the paint: the cursor move and the editor's window may lay the page out.
    m_reopenTimer.startOneShot(0);
}

void RenderTextControl::reopenTimerFired(Timer<RenderTextControl>*)
{
    IntRect box;
    // Editing may have started, or the box gone, between the paint and this call; the request was
    // already cleared, so it is then dropped.
    if (m_editing || !editorRect(false, box))
        return;
    if (CNavigation* navigation = this->navigation())
        navigation->moveCursorTo(box.x(), box.y());
    openNativeTextEditor();
}

void RenderTextControl::textChanged(const String& text)
{
    // A single-line field loses its line breaks here: "ab\r\ncd" is stored as "abcd".
    if (isMultiLine())
        static_cast<HTMLTextAreaElement*>(m_element)->setValueFromUser(text);
    else
        static_cast<HTMLInputElement*>(m_element)->setValueFromUser(text.removeCharacters(isLineBreak));
    if (RenderObject* renderer = m_element->renderer())
        renderer->repaint();
}

void RenderTextControl::submitKey(int, bool commit)
{
    if (!m_editing)
        return;
    if (commit && m_editor)
        m_editor->commitText();
    HTMLFormElement* form = m_element->form();
    // A text area, or a field outside a form, keeps its session open; only the commit above has
    // taken effect.
    if (isMultiLine() || !form)
        return;
    // Passing accept as false keeps the end of the session from committing or dispatching as well;
    // the change event goes out once, from the next line, before the form is submitted.
    nativeEditingEnded(false, false);
    m_element->dispatchChangeIfNeeded();
    form->submit();
}

} // namespace WebCore
