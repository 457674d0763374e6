/*
 * Utility service (group 31): growable pointer lists and the MIME type of a file extension.
 */
#ifndef KRT_UTILITY_SERVICE_H
#define KRT_UTILITY_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A list header; the caller allocates it zero-filled and owns the items. */
typedef struct KrtList {
    void** items;
    int32_t count;
    int32_t capacity;
} KrtList;

typedef struct KrtUtilityService {
    /* Number of items; 0 for a null list. */
    int32_t (*ListGetCount)(const KrtList* list); /* slot 0 */
    /* The item at index, or null when the index is out of range. */
    void* (*ListGetAt)(const KrtList* list, int32_t index); /* slot 4 */
    /* Appends an item; the source position is for the platform's records. 1 on success. */
    int32_t (*ListAppend)(KrtList* list, void* item, const char* file, int32_t line); /* slot 8 */
    /* Frees the list's item storage (not the items) and empties the header. */
    void (*ListFree)(KrtList* list); /* slot 12 */
    /* The MIME type for a file extension without its dot ("png"), or null. */
    const char* (*GetMimeTypeByExtension)(const char* extension); /* slot 16 */
} KrtUtilityService;

#ifdef __cplusplus
}
#endif

#endif
