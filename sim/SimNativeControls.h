// The native UI controls (group 59): full-screen list windows and their list controls, which
// tests and the host drive like a user (move to a row, check it, press a key).
#pragma once

#include "krt/KrtUiControlService.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace krtsim {

class Platform;

class SimNativeControls {
public:
    // Keys the list control understands.
    enum Key : int32_t {
        KeyConfirm = 1226,
        KeyBack = 1227,
        KeyEnd = 212,
        KeySoftLeft = 1482,
        KeySoftRight = 1483,
        KeyUp = 194,
        KeyDown = 195,
        KeySelect = 1233,
    };
    // A list style with this bit shows check marks (multiple choice).
    static const uint32_t checkListStyle = 0x2;

    struct ListItem {
        std::u16string text;
        bool checked = false;
        bool selectable = true;
    };
    struct List {
        KrtHandle window = KRT_INVALID_HANDLE;
        uint32_t style = 0;
        const KrtWmHandlerRange* table = nullptr;
        std::vector<ListItem> items;
        int32_t current = -1;
        std::u16string emptyText;
    };

    struct Edit {
        KrtHandle window = KRT_INVALID_HANDLE;
        bool secret = false;
        uint32_t style = 0;
        const KrtWmHandlerRange* table = nullptr;
        std::u16string text;
        int32_t maxLength = 0; // 0: no limit
        int32_t inputMode = 0;
        int32_t allowedCharacters = 0;
    };

    // Makes the next `count` edit, list or main-window creations fail.
    void failNextCreations(int count) { m_failures = count; }
    // Makes the next `count` edit-control creations fail (their windows are still made).
    void failNextEditCreations(int count) { m_editFailures = count; }

    // The live list controls, oldest first (a list whose window was closed is dropped).
    std::vector<KrtHandle> lists();
    List* list(KrtHandle);
    std::u16string windowTitle(KrtHandle window) const;
    // A user's actions: moving to a row, toggling its check mark, pressing a key (delivered to
    // the list's handler table as event 528; answers what the handler answered, 0 for none).
    bool moveTo(KrtHandle list, int32_t row);
    bool toggle(KrtHandle list, int32_t row);
    int32_t pressKey(KrtHandle list, int32_t key);

    // The live edit controls, oldest first.
    std::vector<KrtHandle> edits();
    Edit* edit(KrtHandle);
    // A user typing UTF-8 text at the end of an edit control (kept to its maximum length), and
    // the edit notifications accept and cancel (event 532). Each answers what the handler
    // answered, 0 for none.
    bool type(KrtHandle edit, const std::string& utf8);
    int32_t pressEditKey(KrtHandle edit, int32_t key);
    int32_t notifyEdit(KrtHandle edit, int32_t code);

    // What a handset key does while a native editor or list is open: the newest one takes it
    // instead of the page. In an edit control select accepts and back cancels what its own
    // handlers leave; in a list up and down move, select confirms (in a check list it toggles
    // the row, soft1 confirms) and back cancels. False when nothing is open.
    bool userKey(int32_t key);
    // Types into the newest open edit control; false when none is open.
    bool typeInOpenEdit(const std::string& utf8);

    // The service group's calls (see KrtUiControlService.h).
    KrtHandle editCreate(bool secret, KrtHandle window, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange*);
    int32_t editSetMaxLength(KrtHandle edit, int32_t length);
    int32_t editSetText(KrtHandle edit, const uint16_t* text);
    int32_t editGetText(KrtHandle edit, uint16_t* buffer, int32_t characters);
    int32_t editTextLength(KrtHandle edit);
    int32_t editSetInputMode(KrtHandle edit, int32_t mode);
    int32_t editSetMask(KrtHandle edit, int32_t mask, int32_t on);
    int32_t listSelectItem(KrtHandle list, int32_t index);
    int32_t listItemCount(KrtHandle list);
    int32_t listCurrentItem(KrtHandle list);
    int32_t listSetItemCheck(KrtHandle list, int32_t checked, int32_t index);
    KrtHandle listCreate(KrtHandle window, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h, const KrtWmHandlerRange*);
    int32_t listAppendItem(KrtHandle list, const KrtListItem*);
    int32_t listItemChecked(KrtHandle list, int32_t index);
    int32_t listSetItemSelectable(KrtHandle list, int32_t selectable, int32_t index);
    int32_t listSetEmptyText(KrtHandle list, const uint16_t* text);
    KrtHandle mainWindowCreate(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style, const KrtWmHandlerRange*);
    int32_t mainWindowSetTitle(KrtHandle window, const uint16_t* title);

    static const KrtUiControlService* serviceTable();

private:
    bool failCreation();
    bool editKey(KrtHandle edit, int32_t key);
    bool listKey(KrtHandle list, int32_t key);
    ListItem* item(KrtHandle list, int32_t index);

    static int32_t deliver(const KrtWmHandlerRange*, KrtHandle receiver, uint16_t code, int32_t param);

    std::map<KrtHandle, List> m_lists;
    std::map<KrtHandle, Edit> m_edits;
    std::map<KrtHandle, std::u16string> m_titles;
    int m_failures = 0;
    int m_editFailures = 0;
};

void installNativeControlGroups(Platform&);

} // namespace krtsim
