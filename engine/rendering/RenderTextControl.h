#pragma once

#include "engine/platform/PlatformTextEditor.h"
#include "engine/platform/Timer.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class CNavigation;
class ChromeClient;
class HTMLFormControlElement;
class Page;

// A text field or text area edited in the platform's native editor: the editor gets the
// element's value and rules, and the accepted text becomes the value with one change event.
class RenderTextControl : public PlatformTextEditorClient {
public:
    explicit RenderTextControl(HTMLFormControlElement*);
    ~RenderTextControl() override;

    HTMLFormControlElement* element() const { return m_element; }
    bool isEditing() const { return m_editing; }
    bool isMultiLine() const;
    // Opens the native editor; a read-only element or one already being edited is left alone.
    void openNativeTextEditor();
    PlatformTextEditor* editor() const { return m_editor.get(); }
    // Refreshes the open editor's input mode; false when no editor is open.
    bool updateNativeTextEditor();
    bool isReopenPending() const { return m_reopenPending; }
    // The control was painted: a pending reopen starts once the control is in the view.
    void controlPainted();

    void textChanged(const String&) override;
    void nativeEditingEnded(bool accept, bool reopen) override;
    void submitKey(int keyCode, bool commit) override;

private:
    void fillAttributes(PlatformTextEditorAttributes&) const;
    // The element's box in the control's window, zoomed; false when it is not laid out.
    bool editorRect(PlatformTextEditorAttributes&) const;
    // The element's box in the main frame's contents, or on screen (less the view's origin and
    // zoomed); false when it is not laid out.
    bool editorRect(bool onScreen, IntRect&) const;
    bool wantsInlineEditor() const;
    Page* page() const;
    ChromeClient* chromeClient() const;
    CNavigation* navigation() const;
    void setNavigationCursorHidden(bool) const;
    void setChromeWindowHandle(int32_t) const;
    void reopenTimerFired(Timer<RenderTextControl>*);

    HTMLFormControlElement* m_element;
    RefPtr<PlatformTextEditor> m_editor;
    bool m_editing { false };
    bool m_reopenPending { false };
    // The editor opens again out of the paint that found the control in view.
    Timer<RenderTextControl> m_reopenTimer;
};

} // namespace WebCore
