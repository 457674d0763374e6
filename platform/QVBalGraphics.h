/*
 * Graphics contexts, windows and image-codec queries through the platform's graphics service
 * (group 57) and image codec (group 131), the colour and image-type tables, and the backing
 * store's own pixel copy between GCs.
 */
#ifndef QVBAL_GRAPHICS_H
#define QVBAL_GRAPHICS_H

#include "krt/KrtGraphicsService.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t QVBalGCHandle;
typedef int32_t QVBalWindowHandle;
#define QVBAL_INVALID_GC (-1)
#define QVBAL_INVALID_WINDOW (-1)

QVBalGCHandle QVBalCreateMemGC32(QVBalWindowHandle window, int x, int y, int w, int h);
QVBalGCHandle QVBalCreateMemGC(QVBalWindowHandle window, int x, int y, int w, int h);
QVBalGCHandle QVBalCreateClientGC(QVBalWindowHandle window);
QVBalGCHandle QVBalCreateClientGCRect(QVBalWindowHandle window, int x, int y, int w, int h);
int QVBalDeleteGC(QVBalGCHandle gc);
int QVBalGetGCInfo(QVBalGCHandle gc, KrtGCInfo* info);
int QVBalGetGCOriginX(QVBalGCHandle gc, int* x);
int QVBalGetGCOriginY(QVBalGCHandle gc, int* y);
int QVBalGetGCType(QVBalGCHandle gc);
int QVBalGetGCBitsPerPixel(QVBalGCHandle gc, int* bitsPerPixel);
int QVBalGetGCPixels(QVBalGCHandle gc, void** pixels);
int QVBalGetGCBitmapInfo(QVBalGCHandle gc, int* width, int* height, int* bitsPerPixel);
int QVBalGetGCViewport(QVBalGCHandle gc, int* width, int* height, int* x, int* y);
int QVBalBitBlt(QVBalGCHandle dst, int dx, int dy, QVBalGCHandle src, int sx, int sy, int w, int h);
int QVBalFlushGC(QVBalGCHandle gc);
int QVBalFlushGCRect(QVBalGCHandle gc, int x, int y, int w, int h);
int QVBalSetGCColor(QVBalGCHandle gc, int colorIndex);
unsigned short QVBalGetColorRGB565(int colorIndex);

/* The backing store's copy of a w x h rectangle from (sx, sy) of src to (dx, dy) of dst; with
 * usePlatform 1 the graphics service copies. Returns 1 when pixels were copied. */
int QVBalCopyGC(QVBalGCHandle dst, int dx, int dy, QVBalGCHandle src, int sx, int sy, int w, int h, int usePlatform);

QVBalWindowHandle QVBalGetTopWindow(void);
int QVBalGetWindowRect(QVBalWindowHandle window, int rect[4]);
int QVBalIsWindowOnTop(QVBalWindowHandle window);
int QVBalIsValidAppWindow(QVBalWindowHandle window);
int QVBalInvalidateWindow(QVBalWindowHandle window);
int QVBalSetTopWindow(QVBalWindowHandle window);
int QVBalUpdateWindow(QVBalWindowHandle window);

int QVBalGetImageType(const unsigned char* data, int length);
int QVBalGetImageInfo(const unsigned char* data, int length, int* width, int* height, int* decodeSize);
int QVBalNormalizeImageType(int type);

#ifdef __cplusplus
}
#endif

#endif
