/*
 * Engine memory of the WMLScript engine, taken from the platform memory service.
 */
#include "wap/wmlsec/WmlsController.h"

#include "wap/wmlsip/QvbWmlsPlatform.h"

/* Zero-filled allocation of count * size bytes; null on failure, overflow or 0 bytes. */
void* WmlsMemCalloc(uint32_t count, uint32_t size)
{
    if (!count || !size || (uint64_t)count * size > 0x7FFFFFFFu)
        return NULL;
    return QVBalMemCalloc(count, size);
}

/* Resizes an engine block; null on failure (the block stays valid). */
void* WmlsMemRealloc(void* block, uint32_t size)
{
    if (!size || size > 0x7FFFFFFFu)
        return NULL;
    return QVBalMemRealloc(block, size);
}

/* Frees an engine block; null is ignored. */
void WmlsMemFree(void* block)
{
    if (block)
        QVBalMemFree(block);
}
