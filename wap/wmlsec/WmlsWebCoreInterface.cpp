/*
 * Engine memory of the WMLScript engine, taken from the platform memory service.
 */
#include "wap/wmlsec/WmlsWebCoreInterface.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

/* Allocations left before a simulated failure; negative for none. */
static int32_t s_failCountdown = -1;

/* Makes the allocation after `count` more succeed fail (for tests); -1 turns it off. */
void WmlsMemFailAfter(int32_t count)
{
    s_failCountdown = count;
}

/* Whether this allocation is the one to fail. */
static int simulatedFailure(void)
{
    if (s_failCountdown < 0)
        return 0;
    if (s_failCountdown == 0) {
        s_failCountdown = -1;
        return 1;
    }
    --s_failCountdown;
    return 0;
}

/* Zero-filled allocation of count * size bytes; null on failure, overflow or 0 bytes. */
void* WmlsMemCalloc(uint32_t count, uint32_t size)
{
    if (!count || !size || (uint64_t)count * size > 0x7FFFFFFFu || simulatedFailure())
        return NULL;
    return QVBalMemCalloc(count, size);
}

/* Resizes an engine block; null on failure (the block stays valid). */
void* WmlsMemRealloc(void* block, uint32_t size)
{
    if (!size || size > 0x7FFFFFFFu || simulatedFailure())
        return NULL;
    return QVBalMemRealloc(block, size);
}

/* Frees an engine block; null is ignored. */
void WmlsMemFree(void* block)
{
    if (block)
        QVBalMemFree(block);
}
