/*
 * Engine memory of the WMLScript compiler, interpreter and controller, taken from the platform
 * memory service. It needs nothing of the engine parts that use it.
 */
#ifndef WMLS_WEBCORE_INTERFACE_H
#define WMLS_WEBCORE_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Engine memory: zero-filled allocation, reallocation, and a free that ignores null. */
void* WmlsMemCalloc(uint32_t count, uint32_t size);
void* WmlsMemRealloc(void* block, uint32_t size);
void WmlsMemFree(void* block);
/* Makes the allocation after `count` more succeed fail, once (fault tests); -1 turns it off. */
void WmlsMemFailAfter(int32_t count);

#ifdef __cplusplus
}
#endif

#endif
