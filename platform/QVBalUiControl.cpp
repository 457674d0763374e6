/*
 * Native list wrappers over the UI control service (group 59) and window calls of the
 * graphics service (group 57). Each answers -1 or 0 when the platform lacks the service.
 */
#include "platform/QVBalUiControl.h"

#include "platform/QVBalService.h"

/* Returns the UI control service, or null. */
static const KrtUiControlService* qvbalUi(void)
{
    return QVBAL_GROUP(KrtUiControlService, KRT_GROUP_UI_CONTROL);
}

/* Returns the graphics service, or null. */
static const KrtGraphicsService* qvbalWindows(void)
{
    return QVBAL_GROUP(KrtGraphicsService, KRT_GROUP_GRAPHICS);
}

/* Creates an edit control of a family in a window; returns it or -1. */
QVBalWindowHandle QVBalCreateEdit(int family, QVBalWindowHandle window, uint32_t style, int x, int y, int w, int h,
    const KrtWmHandlerRange* table)
{
    const KrtUiControlService* ui = qvbalUi();
    if (!ui)
        return QVBAL_INVALID_WINDOW;
    return (family == 2 ? ui->SecretEditCreate : ui->EditCreate)(window, style, x, y, w, h, table);
}

/* Sets an edit control's maximum length; returns 1 on success. */
int QVBalEditSetMaxLength(int family, QVBalWindowHandle edit, int length)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditSetMaxLength : ui->EditSetMaxLength)(edit, length) : 0;
}

/* Sets an edit control's text; returns 1 on success. */
int QVBalEditSetText(int family, QVBalWindowHandle edit, const uint16_t* text)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditSetText : ui->EditSetText)(edit, text) : 0;
}

/* Returns the length of an edit control's text in UTF-16 units. */
int QVBalEditTextLength(int family, QVBalWindowHandle edit)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditTextLength : ui->EditTextLength)(edit) : 0;
}

/* Reads an edit control's text into a buffer of `characters` units; returns the units read. */
int QVBalEditGetText(int family, QVBalWindowHandle edit, uint16_t* buffer, int characters)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditGetText : ui->EditGetText)(edit, buffer, characters) : 0;
}

/* Sets an edit control's input mode; returns 1 on success. */
int QVBalEditSetInputMode(int family, QVBalWindowHandle edit, int mode)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditSetInputMode : ui->EditSetInputMode)(edit, mode) : 0;
}

/* Switches an allowed-character mask of an edit control on or off; returns 1 on success. */
int QVBalEditSetMask(int family, QVBalWindowHandle edit, int mask, int on)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? (family == 2 ? ui->SecretEditSetMask : ui->EditSetMask)(edit, mask, on) : 0;
}

/* Creates a main window at the screen's origin; returns it or -1. */
QVBalWindowHandle QVBalCreateListMainWindow(int w, int h, uint32_t style, const KrtWmHandlerRange* table)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->MainWindowCreate(0, 0, w, h, style, 0, table) : QVBAL_INVALID_WINDOW;
}

/* Sets a main window's title; returns 1 on success. */
int QVBalSetMainWindowTitle(QVBalWindowHandle window, const uint16_t* title)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->MainWindowSetTitle(window, title) : 0;
}

/* Creates a list control in a window; returns it or -1. */
QVBalWindowHandle QVBalCreateList(QVBalWindowHandle window, uint32_t style, int rows, int x, int y, int w, int h,
    const KrtWmHandlerRange* table)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListCreate(window, style, rows, x, y, w, h, table) : QVBAL_INVALID_WINDOW;
}

/* Appends a text item; returns its index or -1. */
int QVBalListAppendItem(QVBalWindowHandle list, const uint16_t* text)
{
    const KrtUiControlService* ui = qvbalUi();
    KrtListItem item = { 1, text };
    return ui ? ui->ListAppendItem(list, &item) : -1;
}

/* Sets an item's check mark; returns 1 on success. */
int QVBalListSetItemCheck(QVBalWindowHandle list, int checked, int index)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListSetItemCheck(list, checked, 1, index) : 0;
}

/* Returns 1 when the item's check mark is set. */
int QVBalListItemChecked(QVBalWindowHandle list, int index)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListItemChecked(list, 1, index) : 0;
}

/* Sets whether an item can be chosen; returns 1 on success. */
int QVBalListSetItemSelectable(QVBalWindowHandle list, int selectable, int index)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListSetItemSelectable(list, selectable, index) : 0;
}

/* Makes an item the current one; returns 1 on success. */
int QVBalListSelectItem(QVBalWindowHandle list, int index)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListSelectItem(list, 1, index) : 0;
}

/* Returns the number of items. */
int QVBalListItemCount(QVBalWindowHandle list)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListItemCount(list) : 0;
}

/* Returns the current item, or -1. */
int QVBalListCurrentItem(QVBalWindowHandle list)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListCurrentItem(list) : -1;
}

/* Sets the text an empty list shows; returns 1 on success. */
int QVBalListSetEmptyText(QVBalWindowHandle list, const uint16_t* text)
{
    const KrtUiControlService* ui = qvbalUi();
    return ui ? ui->ListSetEmptyText(list, text) : 0;
}

/* Writes the screen size; returns 1 on success. */
int QVBalGetScreenSize(int* width, int* height)
{
    const KrtGraphicsService* g = qvbalWindows();
    int32_t w = 0, h = 0;
    if (!g || !g->WinGetScreenSize(&w, &h))
        return 0;
    *width = w;
    *height = h;
    return 1;
}

/* Returns 1 while the window exists. */
int QVBalIsWindowValid(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalWindows();
    return g && window != QVBAL_INVALID_WINDOW ? g->WinIsValid(window) : 0;
}

/* Returns 1 when the window is shown. */
int QVBalIsWindowShown(QVBalWindowHandle window)
{
    const KrtGraphicsService* g = qvbalWindows();
    return g && window != QVBAL_INVALID_WINDOW ? g->WinIsShown(window) : 0;
}

/* Closes a window; returns 1 on success. */
int QVBalCloseWindow(QVBalWindowHandle window, const char* file, int line)
{
    const KrtGraphicsService* g = qvbalWindows();
    return g && window != QVBAL_INVALID_WINDOW ? g->WinClose(window, 0, 0, file, line) : 0;
}
