/*
 * Native UI controls (group 59): edit controls, the full-screen list window and its list
 * control; their keys go to the handler table given at creation (event 528, the key code in
 * `param`).
 */
#ifndef KRT_UI_CONTROL_SERVICE_H
#define KRT_UI_CONTROL_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"
#include "krt/KrtWindowManager.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The event code of a key pressed in a native control. */
#define KRT_UI_EVENT_KEY 528

/* An item appended to a list: its kind (1 text) and UTF-16 text, zero-terminated. */
typedef struct KrtListItem {
    int32_t kind;
    const uint16_t* text;
} KrtListItem;

/* The event code of an edit notification (accept 11009, cancel 11010 in `param`). */
#define KRT_UI_EVENT_EDIT_NOTICE 532
#define KRT_UI_EDIT_ACCEPT 11009
#define KRT_UI_EDIT_CANCEL 11010

/* An edit control's operations; two families of controls (plain and secret) have the same
 * operations at different slots. */
typedef KrtHandle (*KrtEditCreateFn)(KrtHandle window, uint32_t style, int32_t x, int32_t y, int32_t w,
    int32_t h, const KrtWmHandlerRange* table);
typedef int32_t (*KrtEditSetValueFn)(KrtHandle edit, int32_t value);
typedef int32_t (*KrtEditSetMaskFn)(KrtHandle edit, int32_t mask, int32_t on);
typedef int32_t (*KrtEditSetTextFn)(KrtHandle edit, const uint16_t* text);
typedef int32_t (*KrtEditTextLengthFn)(KrtHandle edit);
typedef int32_t (*KrtEditGetTextFn)(KrtHandle edit, uint16_t* buffer, int32_t characters);

typedef struct KrtUiControlService {
    KRT_RESERVED_SLOTS(0, 432);
    KrtEditCreateFn EditCreate; /* slot 432: a plain edit control; a handle or -1 */
    KRT_RESERVED_SLOTS(436, 444);
    KrtEditSetValueFn EditSetMaxLength; /* slot 444 */
    KrtEditSetTextFn EditSetText; /* slot 448 */
    KrtEditGetTextFn EditGetText; /* slot 452: at most `characters` - 1 and a zero */
    KRT_RESERVED_SLOTS(456, 460);
    KrtEditTextLengthFn EditTextLength; /* slot 460 */
    KrtEditSetMaskFn EditSetMask; /* slot 464 */
    KRT_RESERVED_SLOTS(468, 496);
    KrtEditSetValueFn EditSetInputMode; /* slot 496 */
    KRT_RESERVED_SLOTS(500, 584);
    KrtEditCreateFn SecretEditCreate; /* slot 584: an edit control that shows no typed text */
    KRT_RESERVED_SLOTS(588, 592);
    KrtEditSetValueFn SecretEditSetMaxLength; /* slot 592 */
    KRT_RESERVED_SLOTS(596, 604);
    KrtEditSetTextFn SecretEditSetText; /* slot 604 */
    KrtEditGetTextFn SecretEditGetText; /* slot 608 */
    KRT_RESERVED_SLOTS(612, 616);
    KrtEditTextLengthFn SecretEditTextLength; /* slot 616 */
    KRT_RESERVED_SLOTS(620, 624);
    KrtEditSetValueFn SecretEditSetInputMode; /* slot 624 */
    KrtEditSetMaskFn SecretEditSetMask; /* slot 628 */
    KRT_RESERVED_SLOTS(632, 868);
    /* Makes item `index` the current one (mode 1); 1 on success. */
    int32_t (*ListSelectItem)(KrtHandle list, int32_t mode, int32_t index); /* slot 868 */
    KRT_RESERVED_SLOTS(872, 888);
    /* The number of items. */
    int32_t (*ListItemCount)(KrtHandle list); /* slot 888 */
    /* The current item, or -1. */
    int32_t (*ListCurrentItem)(KrtHandle list); /* slot 892 */
    KRT_RESERVED_SLOTS(896, 912);
    /* Sets an item's check mark (mode 1); 1 on success. */
    int32_t (*ListSetItemCheck)(KrtHandle list, int32_t checked, int32_t mode, int32_t index); /* slot 912 */
    KRT_RESERVED_SLOTS(916, 924);
    /* Creates a list control in a window: style, row value, rectangle and the handler table
     * its keys go to; a handle or -1. */
    KrtHandle (*ListCreate)(KrtHandle window, uint32_t style, int32_t rows, int32_t x, int32_t y,
        int32_t w, int32_t h, const KrtWmHandlerRange* table); /* slot 924 */
    /* Appends an item; its index or -1. */
    int32_t (*ListAppendItem)(KrtHandle list, const KrtListItem* item); /* slot 928 */
    /* 1 when the item's check mark is set (mode 1). */
    int32_t (*ListItemChecked)(KrtHandle list, int32_t mode, int32_t index); /* slot 932 */
    KRT_RESERVED_SLOTS(936, 940);
    /* Sets whether an item can be chosen; 1 on success. */
    int32_t (*ListSetItemSelectable)(KrtHandle list, int32_t selectable, int32_t index); /* slot 940 */
    KRT_RESERVED_SLOTS(944, 964);
    /* Sets the UTF-16 text an empty list shows. */
    int32_t (*ListSetEmptyText)(KrtHandle list, const uint16_t* text); /* slot 964 */
    KRT_RESERVED_SLOTS(968, 1136);
    /* Creates a full-screen main window: rectangle, style, a reserved word and the handler
     * table of its events; a handle or -1. */
    KrtHandle (*MainWindowCreate)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style,
        int32_t reserved, const KrtWmHandlerRange* table); /* slot 1136 */
    KRT_RESERVED_SLOTS(1140, 1144);
    /* Sets a main window's UTF-16 title. */
    int32_t (*MainWindowSetTitle)(KrtHandle window, const uint16_t* title); /* slot 1144 */
} KrtUiControlService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtUiControlService, EditCreate, 432);
KRT_CHECK_SLOT(KrtUiControlService, EditTextLength, 460);
KRT_CHECK_SLOT(KrtUiControlService, EditSetInputMode, 496);
KRT_CHECK_SLOT(KrtUiControlService, SecretEditCreate, 584);
KRT_CHECK_SLOT(KrtUiControlService, SecretEditTextLength, 616);
KRT_CHECK_SLOT(KrtUiControlService, SecretEditSetMask, 628);
KRT_CHECK_SLOT(KrtUiControlService, ListSelectItem, 868);
KRT_CHECK_SLOT(KrtUiControlService, ListSetItemCheck, 912);
KRT_CHECK_SLOT(KrtUiControlService, ListCreate, 924);
KRT_CHECK_SLOT(KrtUiControlService, ListSetEmptyText, 964);
KRT_CHECK_SLOT(KrtUiControlService, MainWindowCreate, 1136);
KRT_CHECK_SLOT(KrtUiControlService, MainWindowSetTitle, 1144);
#endif

#endif
