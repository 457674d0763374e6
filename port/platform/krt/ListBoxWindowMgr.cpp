// Events of the native list windows go to the current list; a window of no current list is
// left alone.
#include "port/platform/krt/ListBoxWindowMgr.h"

#include "platform/QVBalUiControl.h"
#include "port/platform/krt/PopupMenuListImpl.h"

namespace WebCore {

namespace {

    const uint16_t eventKeyPressed = 528;
    const uint16_t eventRedraw = 519;
    const uint16_t eventPaintSetup = 537;

    // A redraw for a window that is not the current list's main window is answered with 1 and
    // otherwise ignored.
    int32_t mainWindowRedraw(KrtHandle window, KrtWmEvent*)
    {
        PopupMenuListImpl* list = PopupMenuListImpl::current();
        if (!list || list->mainWindow() != window)
            return 1;
        QVBalInvalidateWindow(window);
        QVBalUpdateWindow(window);
        return 1;
    }

    // Answers the paint setup event with 1 and does nothing else.
    int32_t handled(KrtHandle, KrtWmEvent*)
    {
        return 1;
    }

    int32_t listControlKey(KrtHandle control, KrtWmEvent* event)
    {
        // The current list is fetched for each event rather than stored, so a key arriving after
        // the list has changed is compared with the new list's control. On a mismatch the result
        // is 1; otherwise the list's own handleKey decides it.
        PopupMenuListImpl* list = PopupMenuListImpl::current();
        if (!list || list->listControl() != control || !event)
            return 1;
        return list->handleKey(event->param);
    }

    // Rows hold a first event, a last event and a handler; the null handler ends the table.
    const KrtWmHandlerRange mainWindowTable[] = {
        { eventRedraw, eventRedraw, mainWindowRedraw },
        { eventPaintSetup, eventPaintSetup, handled },
        { 0xFFFF, 0xFFFF, nullptr },
    };

    const KrtWmHandlerRange listControlTable[] = {
        { eventKeyPressed, eventKeyPressed, listControlKey },
        { eventPaintSetup, eventPaintSetup, handled },
        { 0xFFFF, 0xFFFF, nullptr },
    };

} // namespace

// The table is a constant with static lifetime, so the pointer stays valid and the caller must not
// free it.
const KrtWmHandlerRange* ListBoxWindowMgr::mainWindowHandlers()
{
    return mainWindowTable;
}

const KrtWmHandlerRange* ListBoxWindowMgr::listControlHandlers()
{
    return listControlTable;
}

} // namespace WebCore
