/*
 * The open store handles of the module (cache and cookie handles) by kind and folder. Folders
 * are compared in their normalised form, so "/User/Br/x/Cookie/" and "/User/Br/x//Cookie" name
 * one handle and one file.
 */
#ifndef QVB_STORE_REGISTRY_H
#define QVB_STORE_REGISTRY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QVB_STORE_KIND_CACHE = 1,
    QVB_STORE_KIND_COOKIE = 2 };

/* Writes the normalised form of an absolute platform folder into out (repeated "/" joined,
   "." dropped, ".." taken back, no trailing "/" except for the root); 1 when the folder is
   absolute, stays inside the root and fits size bytes with its terminator. */
int QVBStoreNormaliseFolder(const char* folder, char* out, size_t size);
/* The open handle of the kind on the normalised folder with one use more, or null. */
void* QVBStoreRegistryUse(int kind, const char* folder);
/* Registers a new handle of the kind on a normalised folder with one use; 0 when `limit`
   handles of the kind are open already. */
int QVBStoreRegistryAdd(int kind, const char* folder, void* handle, int limit);
/* Takes one use of a handle back; the uses left (0: the caller closes it, and it is no longer
   registered), -1 for a handle that is not registered. */
int QVBStoreRegistryRelease(const void* handle);
/* Uses of a registered handle, 0 for any other. */
int QVBStoreRegistryUses(const void* handle);

#ifdef __cplusplus
}
#endif

#endif
