/*
 * The loader entries of the module's exported interface table (slots 9 to 12): URIs, load
 * groups and cookie storage for other modules. The module registers them with the platform
 * layer (module/QVBalEntry.cpp).
 */
#ifndef URILOADER_ENTRIES_H
#define URILOADER_ENTRIES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A URI object for the URL through *out; 1 or a failure code. */
int32_t CreateURI(const char* url, void** out);
/* A load group for the application through *out; 1 or a failure code. */
int32_t CreateLoadGroup(const char* appName, void** out);
/* Deletes a live load group; 1 or a failure code. */
int32_t DestroyLoadGroup(void* group);
/* A cookie storage over the cookie store of the directory, or null. */
void* CreateCookieStorage(const char* directory);

#ifdef __cplusplus
}
#endif

#endif
