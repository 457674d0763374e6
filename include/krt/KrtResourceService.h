/*
 * Resource service (group 143): bitmaps of the platform's resource files and system pictures.
 */
#ifndef KRT_RESOURCE_SERVICE_H
#define KRT_RESOURCE_SERVICE_H

#include "krt/KrtGraphicsService.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtResourceService {
    KRT_RESERVED_SLOTS(0, 76);
    /* Loads item `item` of a resource file ("QVBrowserRsrc.rbm"); null when there is none.
     * The caller gives it back with ResFreeBitmap. */
    KrtBitmap* (*ResLoadBitmap)(const char* resourceFile, int32_t item); /* slot 76 */
    void (*ResFreeBitmap)(KrtBitmap* bitmap); /* slot 80 */
    /* A system picture by number; it stays the platform's. Null when there is none. */
    const KrtBitmap* (*ResGetSystemBitmap)(int32_t number); /* slot 84 */
} KrtResourceService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtResourceService, ResLoadBitmap, 76);
KRT_CHECK_SLOT(KrtResourceService, ResGetSystemBitmap, 84);
#endif

#endif
