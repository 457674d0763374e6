/*
 * Keeps the state of native edit and list controls and plays the user who works them. Each control
 * is a record filed under the handle of the popup window made for it by SimGraphics, and it lives
 * only as long as that window: a lookup drops records whose window is gone. The module's calls
 * arrive through the function table and reach the current platform's instance. Simulated keys go
 * the other way, from userKey() to the newest control and, where the control does not use them
 * itself, through deliver() to the module's handler table.
 */
#include "sim/SimNativeControls.h"

#include "sim/Platform.h"
#include "sim/SimGraphics.h"

#include <algorithm>

namespace krtsim {

namespace {

    SimGraphics* graphics()
    {
        Platform* platform = Platform::current();
        return platform ? platform->find<SimGraphics>() : nullptr;
    }

    // Copies up to the terminating zero; a null pointer gives an empty string.
    std::u16string textOf(const uint16_t* text)
    {
        std::u16string result;
        for (; text && *text; ++text)
            result.push_back(static_cast<char16_t>(*text));
        return result;
    }

} // namespace

// Uses up one requested failure per call. The creation calls ask it last in their conditions, so a
// call refused for a missing window does not use one up.
bool SimNativeControls::failCreation()
{
    if (m_failures <= 0)
        return false;
    --m_failures;
    return true;
}

namespace {

    // A control whose window was closed is gone: it is dropped when next looked up.
    template <typename Control>
    Control* liveControl(std::map<KrtHandle, Control>& controls, KrtHandle handle)
    {
        auto found = controls.find(handle);
        if (found == controls.end())
            return nullptr;
        SimGraphics* gfx = graphics();
        if (!gfx || !gfx->window(handle)) {
            controls.erase(found);
            return nullptr;
        }
        return &found->second;
    }

    template <typename Control>
    std::vector<KrtHandle> liveHandles(std::map<KrtHandle, Control>& controls)
    {
        // The handles are copied first because liveControl() may erase from the map, which would
        // break a loop running over it. Map order is ascending, so the result runs from the oldest
        // window to the newest.
        std::vector<KrtHandle> all;
        for (const auto& entry : controls)
            all.push_back(entry.first);
        std::vector<KrtHandle> live;
        for (KrtHandle handle : all) {
            if (liveControl(controls, handle))
                live.push_back(handle);
        }
        return live;
    }

} // namespace

std::vector<KrtHandle> SimNativeControls::lists()
{
    return liveHandles(m_lists);
}

SimNativeControls::List* SimNativeControls::list(KrtHandle handle)
{
    return liveControl(m_lists, handle);
}

// Reads what was recorded for the handle without asking whether the window is still open; a window
// never titled gives an empty string.
std::u16string SimNativeControls::windowTitle(KrtHandle window) const
{
    auto found = m_titles.find(window);
    return found == m_titles.end() ? std::u16string() : found->second;
}

// Null for a closed list as well as for an index outside the rows, so callers need no check of
// their own. Appending a row may move the items and make the pointer stale.
SimNativeControls::ListItem* SimNativeControls::item(KrtHandle handle, int32_t index)
{
    List* l = list(handle);
    if (!l || index < 0 || static_cast<size_t>(index) >= l->items.size())
        return nullptr;
    return &l->items[index];
}

bool SimNativeControls::moveTo(KrtHandle handle, int32_t row)
{
    return listSelectItem(handle, row) == 1;
}

// Acts as the user, so a row that is not selectable keeps its mark. The module's own
// listSetItemCheck() has no such restriction.
bool SimNativeControls::toggle(KrtHandle handle, int32_t row)
{
    ListItem* i = item(handle, row);
    if (!i || !i->selectable)
        return false;
    i->checked = !i->checked;
    return true;
}

bool SimNativeControls::userKey(int32_t key)
{
    std::vector<KrtHandle> openEdits = edits();
    std::vector<KrtHandle> openLists = lists();
    KrtHandle edit = openEdits.empty() ? KRT_INVALID_HANDLE : openEdits.back();
    KrtHandle list = openLists.empty() ? KRT_INVALID_HANDLE : openLists.back();
    if (edit == KRT_INVALID_HANDLE && list == KRT_INVALID_HANDLE)
        return false;
    // Window handles grow: the larger one is the newer window.
    if (edit != KRT_INVALID_HANDLE && (list == KRT_INVALID_HANDLE || edit > list))
        return editKey(edit, key);
    return listKey(list, key);
}

bool SimNativeControls::editKey(KrtHandle handle, int32_t key)
{
    // The module's handlers come first. A non-zero answer means the key was used, and a handler
    // may also have closed the control, in which case there is nothing left to notify. The key
    // counts as taken either way, so it does not reach the page.
    if (pressEditKey(handle, key) || !edit(handle))
        return true;
    if (key == KeySelect)
        notifyEdit(handle, KRT_UI_EDIT_ACCEPT);
    else if (key == KeyBack)
        notifyEdit(handle, KRT_UI_EDIT_CANCEL);
    return true;
}

bool SimNativeControls::listKey(KrtHandle handle, int32_t key)
{
    // Not checked for null: userKey() has just taken the handle from lists(), which holds live
    // controls only.
    List* l = list(handle);
    if (key == KeyUp || key == KeyDown) {
        // A new list has current -1, so down goes to row 0 and up gives -2, which is ignored.
        // Moves past either end are ignored too, and a row that is not selectable leaves the
        // current row as it was.
        int32_t row = l->current + (key == KeyUp ? -1 : 1);
        if (row >= 0 && static_cast<size_t>(row) < l->items.size())
            moveTo(handle, row);
        return true;
    }
    bool checkList = l->style & checkListStyle;
    if (key == KeySelect && checkList) {
        // Select on a check list without a current row first tries to make row 0 current. If the
        // list is empty or row 0 is not selectable, current stays -1; std::max then aims the
        // toggle at row 0, where it is refused for the same reason.
        if (l->current < 0)
            moveTo(handle, 0);
        toggle(handle, std::max(l->current, 0));
        return true;
    }
    // In a plain list the module sees select as KeyConfirm; other keys pass unchanged. In a check
    // list select was used up above, so confirming takes another key.
    pressKey(handle, key == KeySelect ? KeyConfirm : key);
    return true;
}

bool SimNativeControls::typeInOpenEdit(const std::string& utf8)
{
    std::vector<KrtHandle> openEdits = edits();
    return !openEdits.empty() && type(openEdits.back(), utf8);
}

// The table ends at the entry with a null handler, and a null table counts as empty. The first
// range that contains the code gets the event and its answer is final: with ranges 500-530 and
// 528-540, code 528 goes to the first alone. The control's record is not touched after the handler
// runs, so the handler may close the control.
int32_t SimNativeControls::deliver(const KrtWmHandlerRange* table, KrtHandle receiver, uint16_t code, int32_t param)
{
    for (const KrtWmHandlerRange* range = table; range && range->handler; ++range) {
        if (code < range->first || code > range->last)
            continue;
        KrtWmEvent event = {};
        event.code = code;
        event.receiver = receiver;
        event.param = param;
        return range->handler(receiver, &event);
    }
    return 0;
}

int32_t SimNativeControls::pressKey(KrtHandle handle, int32_t key)
{
    List* l = list(handle);
    return l ? deliver(l->table, handle, KRT_UI_EVENT_KEY, key) : 0;
}

std::vector<KrtHandle> SimNativeControls::edits()
{
    return liveHandles(m_edits);
}

SimNativeControls::Edit* SimNativeControls::edit(KrtHandle handle)
{
    return liveControl(m_edits, handle);
}

bool SimNativeControls::type(KrtHandle handle, const std::string& utf8)
{
    Edit* e = edit(handle);
    if (!e)
        return false;
    // UTF-8 never takes fewer bytes than the UCS-2 units it yields, so one unit per byte plus a
    // terminator is enough; the converter is told the size in bytes. Two bytes of text get 3
    // units, or 6 bytes. The loop below depends on the terminating zero.
    std::vector<uint16_t> units(utf8.size() + 1);
    SimGraphics::utf8ToUcs2(units.data(), static_cast<int32_t>(units.size() * 2), utf8.c_str());
    for (size_t i = 0; units[i]; ++i) {
        // The limit counts UCS-2 units. Text beyond it is dropped and the call still answers true;
        // with no limit set, everything is appended.
        if (e->maxLength > 0 && e->text.size() >= static_cast<size_t>(e->maxLength))
            break;
        e->text.push_back(static_cast<char16_t>(units[i]));
    }
    return true;
}

int32_t SimNativeControls::pressEditKey(KrtHandle handle, int32_t key)
{
    Edit* e = edit(handle);
    return e ? deliver(e->table, handle, KRT_UI_EVENT_KEY, key) : 0;
}

// The notice code travels as the event's parameter, under an event code different from that of key
// presses.
int32_t SimNativeControls::notifyEdit(KrtHandle handle, int32_t code)
{
    Edit* e = edit(handle);
    return e ? deliver(e->table, handle, KRT_UI_EVENT_EDIT_NOTICE, code) : 0;
}

KrtHandle SimNativeControls::editCreate(bool secret, KrtHandle window, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange* table)
{
    SimGraphics* gfx = graphics();
    if (!gfx || !gfx->window(window) || failCreation())
        return KRT_INVALID_HANDLE;
    // Checked after the general failure count, so while both are set a creation uses up the
    // general one first. The return comes before createWindow(), so a failed edit leaves no popup
    // behind.
    if (m_editFailures > 0) {
        --m_editFailures;
        return KRT_INVALID_HANDLE;
    }
    // The new popup's handle doubles as the control's handle, which ties the record's life to that
    // window.
    KrtHandle handle = gfx->createWindow(KRT_WINDOW_KIND_OWNED_POPUP, SimRect { x, y, w, h }, window);
    Edit& e = m_edits[handle];
    e.window = window;
    e.secret = secret;
    e.style = style;
    e.table = table;
    return handle;
}

int32_t SimNativeControls::editSetMaxLength(KrtHandle handle, int32_t length)
{
    Edit* e = edit(handle);
    if (!e || length < 0)
        return 0;
    e->maxLength = length;
    // A new limit also cuts text already there: 10 units under a limit of 4 keep their first 4. A
    // length of 0 lifts the limit and cuts nothing.
    if (length > 0 && e->text.size() > static_cast<size_t>(length))
        e->text.resize(length);
    return 1;
}

int32_t SimNativeControls::editSetText(KrtHandle handle, const uint16_t* text)
{
    Edit* e = edit(handle);
    if (!e)
        return 0;
    // Replaces the whole text, then applies the limit as typing does; a null text empties the
    // control.
    e->text = textOf(text);
    if (e->maxLength > 0 && e->text.size() > static_cast<size_t>(e->maxLength))
        e->text.resize(e->maxLength);
    return 1;
}

int32_t SimNativeControls::editGetText(KrtHandle handle, uint16_t* buffer, int32_t characters)
{
    Edit* e = edit(handle);
    if (!e || !buffer || characters < 1)
        return 0;
    // characters is the buffer's size including the terminator, the answer leaves it out: "hello"
    // into 4 characters writes "hel" and a zero and answers 3. An empty text also answers 0 but
    // does write the terminator, whereas a refused call leaves the buffer alone.
    size_t count = std::min(e->text.size(), static_cast<size_t>(characters - 1));
    for (size_t i = 0; i < count; ++i)
        buffer[i] = e->text[i];
    buffer[count] = 0;
    return static_cast<int32_t>(count);
}

int32_t SimNativeControls::editTextLength(KrtHandle handle)
{
    Edit* e = edit(handle);
    return e ? static_cast<int32_t>(e->text.size()) : 0;
}

int32_t SimNativeControls::editSetInputMode(KrtHandle handle, int32_t mode)
{
    Edit* e = edit(handle);
    if (!e)
        return 0;
    // Only recorded for whoever inspects the Edit; type() does not consult it.
    e->inputMode = mode;
    return 1;
}

int32_t SimNativeControls::listSelectItem(KrtHandle handle, int32_t index)
{
    List* l = list(handle);
    ListItem* i = item(handle, index);
    // Covers a missing list too, since item() gives null for one; l is therefore valid below.
    if (!i || !i->selectable)
        return 0;
    l->current = index;
    return 1;
}

int32_t SimNativeControls::listItemCount(KrtHandle handle)
{
    List* l = list(handle);
    return l ? static_cast<int32_t>(l->items.size()) : 0;
}

int32_t SimNativeControls::listCurrentItem(KrtHandle handle)
{
    List* l = list(handle);
    // -1 stands both for a list with no current row and for a handle that is no live list.
    return l ? l->current : -1;
}

int32_t SimNativeControls::listSetItemCheck(KrtHandle handle, int32_t checked, int32_t index)
{
    ListItem* i = item(handle, index);
    if (!i)
        return 0;
    i->checked = checked != 0;
    return 1;
}

KrtHandle SimNativeControls::listCreate(KrtHandle window, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange* table)
{
    SimGraphics* gfx = graphics();
    if (!gfx || !gfx->window(window) || failCreation())
        return KRT_INVALID_HANDLE;
    KrtHandle handle = gfx->createWindow(KRT_WINDOW_KIND_OWNED_POPUP, SimRect { x, y, w, h }, window);
    List& l = m_lists[handle];
    l.window = window;
    l.style = style;
    l.table = table;
    return handle;
}

int32_t SimNativeControls::listAppendItem(KrtHandle handle, const KrtListItem* entry)
{
    List* l = list(handle);
    if (!l || !entry)
        return -1;
    // Only the text is taken from the entry. The row starts unchecked and selectable, and its
    // index is the answer: the first row gives 0, the second 1.
    ListItem added;
    added.text = textOf(entry->text);
    l->items.push_back(added);
    return static_cast<int32_t>(l->items.size() - 1);
}

int32_t SimNativeControls::listItemChecked(KrtHandle handle, int32_t index)
{
    ListItem* i = item(handle, index);
    return i && i->checked ? 1 : 0;
}

int32_t SimNativeControls::listSetItemSelectable(KrtHandle handle, int32_t selectable, int32_t index)
{
    ListItem* i = item(handle, index);
    if (!i)
        return 0;
    // Rules later moves and toggles only: a row that is already current or checked stays so.
    i->selectable = selectable != 0;
    return 1;
}

int32_t SimNativeControls::listSetEmptyText(KrtHandle handle, const uint16_t* text)
{
    List* l = list(handle);
    if (!l)
        return 0;
    l->emptyText = textOf(text);
    return 1;
}

// Unlike edits and lists, a main window gets no record here: its style goes into the graphics
// window, and the handler table is not kept.
KrtHandle SimNativeControls::mainWindowCreate(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style, const KrtWmHandlerRange*)
{
    SimGraphics* gfx = graphics();
    if (!gfx || failCreation())
        return KRT_INVALID_HANDLE;
    KrtHandle handle = gfx->createWindow(KRT_WINDOW_KIND_APP_FULL, SimRect { x, y, w, h });
    gfx->window(handle)->style = style;
    return handle;
}

int32_t SimNativeControls::mainWindowSetTitle(KrtHandle window, const uint16_t* title)
{
    SimGraphics* gfx = graphics();
    if (!gfx || !gfx->window(window))
        return 0;
    m_titles[window] = textOf(title);
    return 1;
}

int32_t SimNativeControls::editSetMask(KrtHandle handle, int32_t mask, int32_t on)
{
    Edit* e = edit(handle);
    if (!e)
        return 0;
    // Turning the mask off clears it whole, whatever bits are passed; turning it on replaces the
    // old one instead of adding to it.
    e->allowedCharacters = on ? mask : 0;
    return 1;
}

namespace {

    // Without a platform the calls land on a shared fallback instance. graphics() is null then as
    // well, so creations give the invalid handle and lookups find nothing, and the table's
    // functions need no null check.
    SimNativeControls& controls()
    {
        static SimNativeControls none;
        Platform* platform = Platform::current();
        SimNativeControls* live = platform ? platform->find<SimNativeControls>() : nullptr;
        return live ? *live : none;
    }

    // Each entry looks up the instance when it is called, so one constant table serves whichever
    // platform is current.
    const KrtUiControlService kTable = [] {
        KrtUiControlService t = {};
        t.EditCreate = [](KrtHandle win, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange* table) {
            return controls().editCreate(false, win, style, x, y, w, h, table);
        };
        t.SecretEditCreate = [](KrtHandle win, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange* table) {
            return controls().editCreate(true, win, style, x, y, w, h, table);
        };
        // Plain and secret edits share these functions: the handle leads to the record, and that
        // holds the secret flag.
        t.EditSetMaxLength = t.SecretEditSetMaxLength = [](KrtHandle e, int32_t length) { return controls().editSetMaxLength(e, length); };
        t.EditSetText = t.SecretEditSetText = [](KrtHandle e, const uint16_t* text) { return controls().editSetText(e, text); };
        t.EditGetText = t.SecretEditGetText = [](KrtHandle e, uint16_t* buffer, int32_t characters) { return controls().editGetText(e, buffer, characters); };
        t.EditTextLength = t.SecretEditTextLength = [](KrtHandle e) { return controls().editTextLength(e); };
        t.EditSetInputMode = t.SecretEditSetInputMode = [](KrtHandle e, int32_t mode) { return controls().editSetInputMode(e, mode); };
        t.EditSetMask = t.SecretEditSetMask = [](KrtHandle e, int32_t mask, int32_t on) { return controls().editSetMask(e, mask, on); };
        // The unnamed argument is dropped here and in the list entries below; the row is the last
        // argument.
        t.ListSelectItem = [](KrtHandle l, int32_t, int32_t index) { return controls().listSelectItem(l, index); };
        t.ListItemCount = [](KrtHandle l) { return controls().listItemCount(l); };
        t.ListCurrentItem = [](KrtHandle l) { return controls().listCurrentItem(l); };
        t.ListSetItemCheck = [](KrtHandle l, int32_t checked, int32_t, int32_t index) { return controls().listSetItemCheck(l, checked, index); };
        t.ListCreate = [](KrtHandle win, uint32_t style, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange* table) {
            return controls().listCreate(win, style, x, y, w, h, table);
        };
        t.ListAppendItem = [](KrtHandle l, const KrtListItem* item) { return controls().listAppendItem(l, item); };
        t.ListItemChecked = [](KrtHandle l, int32_t, int32_t index) { return controls().listItemChecked(l, index); };
        t.ListSetItemSelectable = [](KrtHandle l, int32_t selectable, int32_t index) { return controls().listSetItemSelectable(l, selectable, index); };
        t.ListSetEmptyText = [](KrtHandle l, const uint16_t* text) { return controls().listSetEmptyText(l, text); };
        t.MainWindowCreate = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style, int32_t, const KrtWmHandlerRange* table) {
            return controls().mainWindowCreate(x, y, w, h, style, table);
        };
        t.MainWindowSetTitle = [](KrtHandle win, const uint16_t* title) { return controls().mainWindowSetTitle(win, title); };
        return t;
    }();

} // namespace

const KrtUiControlService* SimNativeControls::serviceTable()
{
    return &kTable;
}

void installNativeControlGroups(Platform& platform)
{
    // From here on controls() finds this instance; calls made earlier would go to the fallback.
    platform.emplace<SimNativeControls>();
    platform.setGroup(KRT_GROUP_UI_CONTROL, SimNativeControls::serviceTable());
}

} // namespace krtsim
