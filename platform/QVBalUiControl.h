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

QVBalWindowHandle QVBalCreateListMainWindow(int w, int h, uint32_t style, const KrtWmHandlerRange* table);
int QVBalSetMainWindowTitle(QVBalWindowHandle window, const uint16_t* title);
QVBalWindowHandle QVBalCreateList(QVBalWindowHandle window, uint32_t style, int rows, int x, int y, int w, int h,
    const KrtWmHandlerRange* table);
int QVBalListAppendItem(QVBalWindowHandle list, const uint16_t* text);
int QVBalListSetItemCheck(QVBalWindowHandle list, int checked, int index);
int QVBalListItemChecked(QVBalWindowHandle list, int index);
int QVBalListSetItemSelectable(QVBalWindowHandle list, int selectable, int index);
int QVBalListSelectItem(QVBalWindowHandle list, int index);
int QVBalListItemCount(QVBalWindowHandle list);
int QVBalListCurrentItem(QVBalWindowHandle list);
int QVBalListSetEmptyText(QVBalWindowHandle list, const uint16_t* text);
int QVBalGetScreenSize(int* width, int* height);
int QVBalIsWindowValid(QVBalWindowHandle window);
int QVBalIsWindowShown(QVBalWindowHandle window);
int QVBalCloseWindow(QVBalWindowHandle window, const char* file, int line);

#ifdef __cplusplus
}
#endif

#endif
