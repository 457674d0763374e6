/*
 * Graphics service (group 57): graphics contexts (GCs), bitmaps, windows and text conversion.
 *
 * A GC draws into a pixel bitmap: either its own (kind KRT_GC_KIND_BITMAP, the memory GCs) or
 * the display's, through a window (client GCs). Coordinates given to a GC are relative to its
 * drawing rectangle; the GC record says where that lies in the bitmap.
 */
#ifndef KRT_GRAPHICS_SERVICE_H
#define KRT_GRAPHICS_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { KRT_GC_KIND_BITMAP = 1,
    KRT_GC_KIND_CLIENT = 2 };

/* Window kinds the module tells apart. */
enum {
    KRT_WINDOW_KIND_APP = 0x20007,
    KRT_WINDOW_KIND_APP_FULL = 0x20008,
    KRT_WINDOW_KIND_OWNED_POPUP = 0x2001c
};

/*
 * Record of a GC. Offsets are in the bitmap's pixels; the clip rectangle is in bitmap
 * coordinates with right and bottom one past its last pixel. Rows of the bitmap are
 * bitmapWidth pixels of bitsPerPixel / 8 bytes each.
 */
typedef struct KrtGCInfo {
    int32_t kind; /* byte 0 */
    uint8_t reserved1[16];
    int32_t offsetX; /* byte 20: drawing offset of the GC in its bitmap */
    int32_t offsetY; /* byte 24 */
    uint8_t reserved2[24];
    int32_t clipLeft; /* byte 52 */
    int32_t clipTop; /* byte 56 */
    int32_t clipRight; /* byte 60 */
    int32_t clipBottom; /* byte 64 */
    int32_t x; /* byte 68: drawing rectangle, in bitmap coordinates */
    int32_t y; /* byte 72 */
    int32_t width; /* byte 76 */
    int32_t height; /* byte 80 */
    uint8_t reserved3[8];
    int32_t bitmapWidth; /* byte 92 */
    int32_t bitmapHeight; /* byte 96 */
    int32_t offsetApplied; /* byte 100: 0 = callers add the drawing offset to coordinates */
    uint8_t reserved4[672];
    int32_t bitsPerPixel; /* byte 776: 16 (RGB565) or 32 (ARGB8888) */
} KrtGCInfo;

/* A bitmap of the platform: resource pictures and the pixels behind a GC. */
typedef struct KrtBitmap {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel; /* 16 (RGB565) or 32 (ARGB8888) */
    int32_t bytesPerRow;
    void* pixels;
} KrtBitmap;

typedef struct KrtGraphicsService {
    KRT_RESERVED_SLOTS(0, 600);
    /* An off-screen GC with its own bitmap of w x h pixels; bitsPerPixel 16 or 32, or 0 for the
     * window's depth. A handle or -1. */
    KrtHandle (*GcCreateMem)(KrtHandle window, int32_t x, int32_t y, int32_t w, int32_t h,
        int32_t bitsPerPixel); /* slot 600 */
    /* The client GC of a window (its whole client area); a handle or -1. */
    KrtHandle (*GcCreateClient)(KrtHandle window); /* slot 604 */
    /* A client GC limited to a rectangle of the window (window coordinates). */
    KrtHandle (*GcCreateClientRect)(KrtHandle window, int32_t x, int32_t y, int32_t w, int32_t h); /* slot 608 */
    int32_t (*GcDelete)(KrtHandle gc); /* slot 612 */
    /* Fills the GC record; 1 on success. */
    int32_t (*GcGetInfo)(KrtHandle gc, KrtGCInfo* info); /* slot 616 */
    /* The GC kind, or 0 for an invalid GC. */
    int32_t (*GcGetKind)(KrtHandle gc); /* slot 620 */
    /* The address of the GC bitmap's first pixel; 1 on success. */
    int32_t (*GcGetPixels)(KrtHandle gc, void** pixels); /* slot 624 */
    /* Copies a rectangle between GCs (GC coordinates), clipped to both; converts depths. */
    int32_t (*GcBitBlt)(KrtHandle dst, int32_t dx, int32_t dy, KrtHandle src, int32_t sx, int32_t sy,
        int32_t w, int32_t h); /* slot 628 */
    /* Presents a client GC on the display: the whole of it, or one rectangle. */
    int32_t (*GcFlush)(KrtHandle gc); /* slot 632 */
    int32_t (*GcFlushRect)(KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h); /* slot 636 */
    /* Sets the colour that fills draw with (RGB565). */
    int32_t (*GcSetForeground)(KrtHandle gc, uint32_t rgb565); /* slot 640 */
    /* Fills a rectangle (GC coordinates, clipped) with the foreground colour. */
    int32_t (*GcFillRect)(KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h); /* slot 644 */
    /* Draws a bitmap with its top left at (x, y); 1 on success. */
    int32_t (*GcDrawBitmap)(KrtHandle gc, int32_t x, int32_t y, const KrtBitmap* bitmap); /* slot 648 */
    KRT_RESERVED_SLOTS(652, 996);
    /* UTF-8 to UCS-2 (NUL-terminated, destBytes bytes of room): the number of UCS-2 units
     * written, or -1 for text that is not UTF-8, needs characters beyond U+FFFF or does not
     * fit. */
    int32_t (*Utf8ToUcs2)(uint16_t* dest, int32_t destBytes, const char* src); /* slot 996 */
    /* UCS-2 to UTF-8 (NUL-terminated): the number of bytes written, or -1. */
    int32_t (*Ucs2ToUtf8)(char* dest, int32_t destBytes, const uint16_t* src); /* slot 1000 */
    KRT_RESERVED_SLOTS(1004, 1356);
    /* Closes a window; the source position is for the platform's records. */
    int32_t (*WinClose)(KrtHandle window, int32_t reserved1, int32_t reserved2, const char* file,
        int32_t line); /* slot 1356 */
    int32_t (*WinGetScreenSize)(int32_t* width, int32_t* height); /* slot 1360 */
    KRT_RESERVED_SLOTS(1364, 1380);
    /* The window's rectangle on the screen: x, y, width, height. 1 on success. */
    int32_t (*WinGetRect)(KrtHandle window, int32_t rect[4]); /* slot 1380 */
    KRT_RESERVED_SLOTS(1384, 1388);
    /* The window's parent or owner, or -1. */
    KrtHandle (*WinGetParent)(KrtHandle window); /* slot 1388 */
    KRT_RESERVED_SLOTS(1392, 1396);
    int32_t (*WinIsShown)(KrtHandle window); /* slot 1396 */
    KRT_RESERVED_SLOTS(1400, 1404);
    /* The window on top, or -1. */
    KrtHandle (*WinGetTop)(void); /* slot 1404 */
    /* Brings a window on top and gives it the focus. */
    int32_t (*WinSetTop)(KrtHandle window); /* slot 1408 */
    /* Marks the window for redrawing (erase 1: its background is cleared first). */
    int32_t (*WinInvalidate)(KrtHandle window, int32_t erase); /* slot 1412 */
    KRT_RESERVED_SLOTS(1416, 1420);
    /* Redraws an invalidated window now (its paint handler runs). */
    int32_t (*WinUpdate)(KrtHandle window); /* slot 1420 */
    KRT_RESERVED_SLOTS(1424, 1428);
    int32_t (*WinSetStyle)(KrtHandle window, uint32_t style); /* slot 1428 */
    uint32_t (*WinGetStyle)(KrtHandle window); /* slot 1432 */
    KRT_RESERVED_SLOTS(1436, 1444);
    int32_t (*WinSetRect)(KrtHandle window, const int32_t rect[4]); /* slot 1444 */
    KRT_RESERVED_SLOTS(1448, 1500);
    /* The window's kind (0x20007 ...), or 0. */
    int32_t (*WinGetKind)(KrtHandle window); /* slot 1500 */
    KRT_RESERVED_SLOTS(1504, 1512);
    int32_t (*WinIsValid)(KrtHandle window); /* slot 1512 */
} KrtGraphicsService;

#ifdef __cplusplus
}
static_assert(offsetof(KrtGCInfo, offsetX) == 20, "KrtGCInfo layout");
static_assert(offsetof(KrtGCInfo, clipLeft) == 52, "KrtGCInfo layout");
static_assert(offsetof(KrtGCInfo, x) == 68, "KrtGCInfo layout");
static_assert(offsetof(KrtGCInfo, bitmapWidth) == 92, "KrtGCInfo layout");
static_assert(offsetof(KrtGCInfo, offsetApplied) == 100, "KrtGCInfo layout");
static_assert(offsetof(KrtGCInfo, bitsPerPixel) == 776, "KrtGCInfo layout");
KRT_CHECK_SLOT(KrtGraphicsService, GcCreateMem, 600);
KRT_CHECK_SLOT(KrtGraphicsService, GcDrawBitmap, 648);
KRT_CHECK_SLOT(KrtGraphicsService, Utf8ToUcs2, 996);
KRT_CHECK_SLOT(KrtGraphicsService, Ucs2ToUtf8, 1000);
KRT_CHECK_SLOT(KrtGraphicsService, WinClose, 1356);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetScreenSize, 1360);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetRect, 1380);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetParent, 1388);
KRT_CHECK_SLOT(KrtGraphicsService, WinIsShown, 1396);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetTop, 1404);
KRT_CHECK_SLOT(KrtGraphicsService, WinSetTop, 1408);
KRT_CHECK_SLOT(KrtGraphicsService, WinInvalidate, 1412);
KRT_CHECK_SLOT(KrtGraphicsService, WinUpdate, 1420);
KRT_CHECK_SLOT(KrtGraphicsService, WinSetStyle, 1428);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetStyle, 1432);
KRT_CHECK_SLOT(KrtGraphicsService, WinSetRect, 1444);
KRT_CHECK_SLOT(KrtGraphicsService, WinGetKind, 1500);
KRT_CHECK_SLOT(KrtGraphicsService, WinIsValid, 1512);
#endif

#endif
