// Events of the native editors' windows: keys and notifications end the editing through the
// editor's client. Typed keys are never traced: in a password field they are the password.
#include "port/platform/krt/EditBoxWindowMgr.h"

#include "engine/platform/PlatformTextEditor.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalUiControl.h"

#include <algorithm>
#include <memory>

namespace WebCore {

namespace {

    const uint16_t eventKeyPressed = KRT_UI_EVENT_KEY;
    const uint16_t eventEditNotice = KRT_UI_EVENT_EDIT_NOTICE;
    const uint16_t eventRedraw = 519;
    const int32_t keySelect = 1233;
    const int32_t keySecondSelect = 202;
    const int32_t keyEnd = 212;
    const int32_t keyInputMode = 1483;

    EditBoxWindowMgr* s_instance = nullptr;

    // A fixed-format field keeps its input mode.
    bool keepsInputMode(char letter)
    {
        return letter == 'A' || letter == 'N' || letter == 'X' || letter == 'a' || letter == 'x';
    }

    // Accepts null, so the result of findEditor can be passed in without a test.
    PlatformTextEditorClient* clientOf(PlatformTextEditor* editor)
    {
        return editor ? editor->client() : nullptr;
    }

    int32_t mainWindowRedraw(KrtHandle window, KrtWmEvent*)
    {
        // Only windows of a registered editor are repainted, but the answer is 1 in either case.
        if (!EditBoxWindowMgr::instance()->findEditor(window))
            return 1;
        QVBalInvalidateWindow(window);
        QVBalUpdateWindow(window);
        return 1;
    }

    int32_t editControlKey(KrtHandle control, KrtWmEvent* event)
    {
        PlatformTextEditor* editor = EditBoxWindowMgr::instance()->findEditor(control);
        if (!editor || !event)
            return 0;
        // For a fixed-format field the key is swallowed: returning 1 without doing anything leaves
        // the mode as it is. Other fields return 0 for it.
        if (event->param == keyInputMode && keepsInputMode(editor->attributes().modeLetter))
            return 1;
        if (event->param == keyEnd) {
            if (PlatformTextEditorClient* client = clientOf(editor))
                client->nativeEditingEnded(false, false);
            return 1;
        }
        return 0;
    }

    // The first argument tells the client how editing ended: true for accepted, false for
    // cancelled. Other notices change nothing, and each path returns 1.
    int32_t editControlNotice(KrtHandle control, KrtWmEvent* event)
    {
        PlatformTextEditor* editor = EditBoxWindowMgr::instance()->findEditor(control);
        PlatformTextEditorClient* client = clientOf(editor);
        if (!client || !event)
            return 1;
        if (event->param == KRT_UI_EDIT_ACCEPT)
            client->nativeEditingEnded(true, false);
        else if (event->param == KRT_UI_EDIT_CANCEL)
            client->nativeEditingEnded(false, false);
        return 1;
    }

    int32_t inlineEditorKey(KrtHandle control, KrtWmEvent* event)
    {
        PlatformTextEditor* editor = EditBoxWindowMgr::instance()->findEditor(control);
        PlatformTextEditorClient* client = clientOf(editor);
        if (!client || !event)
            return 0;
        // In a secret field this key submits first and ends the editing afterwards. In the other
        // families it falls through and returns 0.
        if (event->param == keySecondSelect && editor->family() == EditControlFamilySecret) {
            client->submitKey(keySecondSelect, true);
            // The submission may have ended the editing already.
            if ((client = clientOf(EditBoxWindowMgr::instance()->findEditor(control))))
                client->nativeEditingEnded(false, false);
            return 1;
        }
        if (event->param == keyEnd) {
            client->nativeEditingEnded(false, false);
            return 1;
        }
        if (event->param == keySelect) {
            client->nativeEditingEnded(true, false);
            return 1;
        }
        return 0;
    }

    // Each row gives the first and last event it covers, equal here for a single event, and its
    // handler. The row with the null handler closes the table and must stay last.
    const KrtWmHandlerRange mainWindowTable[] = {
        { eventRedraw, eventRedraw, mainWindowRedraw },
        { 0xFFFF, 0xFFFF, nullptr },
    };

    const KrtWmHandlerRange editControlTable[] = {
        { eventKeyPressed, eventKeyPressed, editControlKey },
        { eventEditNotice, eventEditNotice, editControlNotice },
        { 0xFFFF, 0xFFFF, nullptr },
    };

    const KrtWmHandlerRange inlineEditorTable[] = {
        { eventKeyPressed, eventKeyPressed, inlineEditorKey },
        { 0xFFFF, 0xFFFF, nullptr },
    };

} // namespace

// The registry serves every control: it and its array live outside the controls' allocator
// instances, which go away with their controls.
EditBoxWindowMgr* EditBoxWindowMgr::instance()
{
    // The scope has to be open before the allocation so that the object lands outside any
    // control's instance.
    if (!s_instance) {
        WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
        s_instance = new EditBoxWindowMgr;
    }
    return s_instance;
}

// Does nothing harmful when no registry exists, and a later instance() starts an empty one. The
// editors themselves are not deleted, as the array holds plain pointers.
void EditBoxWindowMgr::destroyInstance()
{
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    delete s_instance;
    s_instance = nullptr;
}

PlatformTextEditor* EditBoxWindowMgr::findEditor(int32_t window) const
{
    // Refused at once, so that -1 cannot match an editor one of whose own handles is -1.
    if (window == -1)
        return nullptr;
    PlatformTextEditor* found = nullptr;
    // The loop runs to the end without a break, which is what lets the last registered editor win.
    for (PlatformTextEditor* editor : m_editors) {
        if (editor->mainWindow() == window || editor->editControl() == window || editor->attributes().inlineWindow == window)
            found = editor;
    }
    return found;
}

void EditBoxWindowMgr::addEditor(PlatformTextEditor* editor)
{
    // Adding may reallocate the array, so the same scope is needed here as for the registry
    // itself.
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    m_editors.push_back(editor);
}

void EditBoxWindowMgr::removeEditor(PlatformTextEditor* editor)
{
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    // Removes each entry equal to the pointer, so an editor added twice is gone after one call; an
    // unknown one changes nothing. The pointer is compared but not followed.
    m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), editor), m_editors.end());
}

// Stops without telling the client when the editor, client or control is missing, the length is
// negative or memory runs out.
void EditBoxWindowMgr::sendTextToClient(int32_t window)
{
    PlatformTextEditor* editor = findEditor(window);
    PlatformTextEditorClient* client = clientOf(editor);
    if (!client || !QVBalIsWindowValid(editor->editControl()))
        return;
    int family = editor->family();
    int length = QVBalEditTextLength(family, editor->editControl());
    if (length < 0)
        return;
    // One unit more than the length, so even empty text gets a buffer of one unit.
    std::unique_ptr<uint16_t[]> buffer(new (std::nothrow) uint16_t[static_cast<size_t>(length) + 1]);
    if (!buffer)
        return;
    int read = QVBalEditGetText(family, editor->editControl(), buffer.get(), length + 1);
    // A negative count from a failed read is turned into 0, and the client then receives an empty
    // string.
    client->textChanged(String(reinterpret_cast<const UChar*>(buffer.get()), static_cast<size_t>(std::max(read, 0))));
}

const KrtWmHandlerRange* EditBoxWindowMgr::mainWindowHandlers()
{
    return mainWindowTable;
}

const KrtWmHandlerRange* EditBoxWindowMgr::editControlHandlers()
{
    return editControlTable;
}

const KrtWmHandlerRange* EditBoxWindowMgr::inlineEditorHandlers()
{
    return inlineEditorTable;
}

} // namespace WebCore
