/* The open store handles by kind and normalised folder. */
#include "network/Cache/QVBStoreRegistry.h"

#include "platform/QVBalFile.h"

#include <string.h>

#define QVB_STORE_REGISTRY_SLOTS 16

/* Module state: one slot per open handle. */
static struct {
    struct {
        int kind;
        int uses;
        const void* handle;
        char folder[QVBAL_MAX_PATH_LENGTH + 1];
    } slots[QVB_STORE_REGISTRY_SLOTS];
} gQVBStoreRegistry;

/* Normalises an absolute folder into out; 1 when it is absolute, inside the root and fits. */
int QVBStoreNormaliseFolder(const char* folder, char* out, size_t size)
{
    if (!folder || folder[0] != '/' || size < 2)
        return 0;
    size_t length = 0;
    const char* at = folder;
    while (*at) {
        while (*at == '/')
            ++at;
        const char* end = at;
        while (*end && *end != '/')
            ++end;
        size_t segment = (size_t)(end - at);
        if (!segment || (segment == 1 && at[0] == '.')) {
            at = end;
            continue;
        }
        if (segment == 2 && at[0] == '.' && at[1] == '.') {
            if (!length)
                return 0;
            while (out[length - 1] != '/')
                --length;
            --length;
            at = end;
            continue;
        }
        if (length + 1 + segment + 1 > size)
            return 0;
        out[length] = '/';
        memcpy(out + length + 1, at, segment);
        length += 1 + segment;
        at = end;
    }
    if (!length)
        out[length++] = '/';
    out[length] = '\0';
    return 1;
}

/* The slot of a handle, or -1. */
static int storeRegistrySlot(const void* handle)
{
    for (int i = 0; handle && i < QVB_STORE_REGISTRY_SLOTS; ++i) {
        if (gQVBStoreRegistry.slots[i].handle == handle)
            return i;
    }
    return -1;
}

/* The open handle of the kind on the folder with one use more, or null. */
void* QVBStoreRegistryUse(int kind, const char* folder)
{
    for (int i = 0; folder && i < QVB_STORE_REGISTRY_SLOTS; ++i) {
        if (gQVBStoreRegistry.slots[i].handle && gQVBStoreRegistry.slots[i].kind == kind
            && !strcmp(gQVBStoreRegistry.slots[i].folder, folder)) {
            ++gQVBStoreRegistry.slots[i].uses;
            return (void*)gQVBStoreRegistry.slots[i].handle;
        }
    }
    return 0;
}

/* Registers a new handle with one use; 0 when the kind has `limit` handles open or no slot is free. */
int QVBStoreRegistryAdd(int kind, const char* folder, void* handle, int limit)
{
    if (!handle || !folder || strlen(folder) > QVBAL_MAX_PATH_LENGTH)
        return 0;
    int open = 0;
    int freeSlot = -1;
    for (int i = 0; i < QVB_STORE_REGISTRY_SLOTS; ++i) {
        if (!gQVBStoreRegistry.slots[i].handle) {
            if (freeSlot < 0)
                freeSlot = i;
        } else if (gQVBStoreRegistry.slots[i].kind == kind)
            ++open;
    }
    if (freeSlot < 0 || open >= limit)
        return 0;
    gQVBStoreRegistry.slots[freeSlot].kind = kind;
    gQVBStoreRegistry.slots[freeSlot].uses = 1;
    gQVBStoreRegistry.slots[freeSlot].handle = handle;
    strcpy(gQVBStoreRegistry.slots[freeSlot].folder, folder);
    return 1;
}

/* Takes one use back; the uses left (0 unregisters), -1 for an unknown handle. */
int QVBStoreRegistryRelease(const void* handle)
{
    int slot = storeRegistrySlot(handle);
    if (slot < 0)
        return -1;
    int uses = --gQVBStoreRegistry.slots[slot].uses;
    if (uses > 0)
        return uses;
    memset(&gQVBStoreRegistry.slots[slot], 0, sizeof(gQVBStoreRegistry.slots[slot]));
    return 0;
}

/* Uses of a registered handle, 0 for any other. */
int QVBStoreRegistryUses(const void* handle)
{
    int slot = storeRegistrySlot(handle);
    return slot < 0 ? 0 : gQVBStoreRegistry.slots[slot].uses;
}
