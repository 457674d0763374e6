/*
 * Module service (group 27): a module asks the host to unload it.
 */
#ifndef KRT_MODULE_SERVICE_H
#define KRT_MODULE_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtModuleService {
    KRT_RESERVED_SLOTS(0, 32);
    /* Asks the host to detach and unload the module once the current event is done; 1 when taken. */
    int32_t (*UnloadModule)(int32_t moduleId); /* slot 32 */
} KrtModuleService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtModuleService, UnloadModule, 32);
#endif

#endif
