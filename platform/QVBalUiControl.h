/*
 * Native list windows through the platform's UI control service (group 59) and the window
 * calls they need from the graphics service (group 57).
 */
#ifndef QVBAL_UI_CONTROL_H
#define QVBAL_UI_CONTROL_H

#include "krt/KrtUiControlService.h"
#include "platform/QVBalGraphics.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Edit controls of family 1 (plain) or 2 (secret). */
QVBalWindowHandle QVBalCreateEdit(int family, QVBalWindowHandle window, uint32_t style, int x, int y, int w, int h,
    const KrtWmHandlerRange* table);
/* In this group, family 2 picks the secret control's service calls and any other value the plain
   ones. The handle doesn't carry its family, so pass the value the control was created with. */
int QVBalEditSetMaxLength(int family, QVBalWindowHandle edit, int length);
int QVBalEditSetText(int family, QVBalWindowHandle edit, const uint16_t* text);
int QVBalEditTextLength(int family, QVBalWindowHandle edit);
/* The size counts 16-bit units, not bytes: a uint16_t[32] buffer is passed as 32. */
int QVBalEditGetText(int family, QVBalWindowHandle edit, uint16_t* buffer, int characters);
int QVBalEditSetInputMode(int family, QVBalWindowHandle edit, int mode);
int QVBalEditSetMask(int family, QVBalWindowHandle edit, int mask, int on);

QVBalWindowHandle QVBalCreateListMainWindow(int w, int h, uint32_t style, const KrtWmHandlerRange* table);
int QVBalSetMainWindowTitle(QVBalWindowHandle window, const uint16_t* title);
QVBalWindowHandle QVBalCreateList(QVBalWindowHandle window, uint32_t style, int rows, int x, int y, int w, int h,
    const KrtWmHandlerRange* table);
/* An index of 0 is a valid result, so test for -1 to detect a missing service. */
int QVBalListAppendItem(QVBalWindowHandle list, const uint16_t* text);
int QVBalListSetItemCheck(QVBalWindowHandle list, int checked, int index);
int QVBalListItemChecked(QVBalWindowHandle list, int index);
int QVBalListSetItemSelectable(QVBalWindowHandle list, int selectable, int index);
int QVBalListSelectItem(QVBalWindowHandle list, int index);
int QVBalListItemCount(QVBalWindowHandle list);
int QVBalListCurrentItem(QVBalWindowHandle list);
int QVBalListSetEmptyText(QVBalWindowHandle list, const uint16_t* text);
/* On failure neither output is written, so initialize both beforehand; neither pointer may be
   null. */
int QVBalGetScreenSize(int* width, int* height);
/* QVBAL_INVALID_WINDOW gives 0 here and in the next two calls without reaching the platform, so a
   failed create's result can be passed on. */
int QVBalIsWindowValid(QVBalWindowHandle window);
int QVBalIsWindowShown(QVBalWindowHandle window);
int QVBalCloseWindow(QVBalWindowHandle window, const char* file, int line);

#ifdef __cplusplus
}
#endif

#endif
