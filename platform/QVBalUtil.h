/*
 * Small platform-layer services: the platform's lists, the handset language, the system font
 * table, module-wide values and the zoom gesture state of the zoom overlay.
 */
#ifndef QVBAL_UTIL_H
#define QVBAL_UTIL_H

#include "krt/KrtUtilityService.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef KrtList QVBalList;

int QVBalListGetCount(const QVBalList* list);
void* QVBalListGetAt(const QVBalList* list, int index);
int QVBalListAppend(QVBalList* list, void* item);
/* Frees the list's item storage (not the items). */
void QVBalListFree(QVBalList* list);

int QVBalGetLanguageKey(void);
int QVBalGetLanguage(void);

typedef struct SystemFontEntry {
    const char* fileName;
    const char* const* aliases; /* null-terminated */
} SystemFontEntry;

enum { QVBAL_SYSTEM_FONT_COUNT = 14,
    QVBAL_FALLBACK_FONT_ID_COUNT = 8 };

const SystemFontEntry* QVBalGetSystemFontTable(int* count);
const char* QVBalGetSystemFontDir(void);
int QVBalIsDefaultFontNames(const char* const* aliases);
/* Zero-terminated array of QVBAL_FALLBACK_FONT_ID_COUNT + 1 ids, filled by the font host. */
unsigned int* QVBalGetFallbackFontIDs(void);
const char* const* QVBalGetFallbackFontNames(void);

const char* QVBalGetResourceDir(void);
const char* QVBalGetMissingImageName(void);
const char* QVBalGetMissingPluginImageName(void);
int QVBalUseVMBlocks(void);

typedef struct QVBalZoomState {
    float value; /* 0.0 while no gesture runs */
    int position;
    int barRect[4]; /* x, y, width, height */
    void* bitmaps[6]; /* zoom in, zoom in dimmed, zoom out, zoom out dimmed, bar, popup */
} QVBalZoomState;

QVBalZoomState* QVBalZoomResetState(void);
QVBalZoomState* QVBalZoomGetState(void);
void QVBalZoomResetBitmaps(void);
float QVBalZoomGetValue(void);
void QVBalZoomGetBarRect(int rect[4]);

#ifdef __cplusplus
}
#endif

#endif
