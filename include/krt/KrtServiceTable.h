/*
 * The handset platform's service table, as the host hands it to the module entry.
 *
 * The table is an array of group entries. Entry i points at a pointer whose value is the
 * function table of group i; a call is a plain call of one slot of that function table with
 * the service's own arguments. Each group's function table is a struct of function pointers
 * declared in its own header (KrtDebugService.h, KrtWindowManager.h ...); the comment beside
 * each member gives its slot, the byte offset the platform documents for it.
 */
#ifndef KRT_SERVICE_TABLE_H
#define KRT_SERVICE_TABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Group indexes of the services the module uses. */
enum {
    KRT_GROUP_CLIB = 1,
    KRT_GROUP_DEBUG = 3,
    KRT_GROUP_TASK = 5,
    KRT_GROUP_MEMORY = 7,
    KRT_GROUP_FILE = 9,
    KRT_GROUP_LANGUAGE = 15,
    KRT_GROUP_CONFIG = 17,
    KRT_GROUP_CLOCK = 19,
    KRT_GROUP_WINDOW_MANAGER = 21,
    KRT_GROUP_POWER = 23,
    KRT_GROUP_MODULE = 27,
    KRT_GROUP_UTILITY = 31,
    KRT_GROUP_INPUT = 41,
    KRT_GROUP_DEVICE_INFO = 45,
    KRT_GROUP_GRAPHICS = 57,
    KRT_GROUP_UI_CONTROL = 59,
    KRT_GROUP_MEDIA = 65,
    KRT_GROUP_PROTO = 69,
    KRT_GROUP_HTTP = 73,
    KRT_GROUP_WSP = 77,
    KRT_GROUP_IMAGE_CODEC = 131,
    KRT_GROUP_RESOURCE = 143,
    KRT_GROUP_SETTINGS = 147,
    KRT_GROUP_SYSTEM_MESSAGE = 151,
    KRT_GROUP_ZLIB = 153,
    KRT_GROUP_PLUGIN_REGISTRY = 239,
    KRT_GROUP_LIMIT = 256
};

/* Platform handles are signed 32-bit values; -1 means none. */
typedef int32_t KrtHandle;
#define KRT_INVALID_HANDLE (-1)

typedef struct KrtServiceTable {
    const void* const* groups[KRT_GROUP_LIMIT];
} KrtServiceTable;

/* The function table of group `index`, or null when the platform does not offer it. */
static inline const void* KrtServiceGroup(const KrtServiceTable* table, int index)
{
    if (!table || index <= 0 || index >= KRT_GROUP_LIMIT || !table->groups[index])
        return 0;
    return *table->groups[index];
}

#ifdef __cplusplus
}
#endif

#endif
