/*
 * Serves objects that must not depend on a heap instance by passing their new and delete to the
 * platform heap.
 */
#include "memory/PlatformAllocator.h"

#include "memory/WMMPlatform.h"

namespace WMM {

static void* platformAllocate(size_t bytes)
{
    if (!bytes)
        bytes = 1;
    return QVBalMemAlloc(bytes);
}

// Being noexcept, a null result makes the new expression yield null and skip the constructor,
// which callers test for.
void* PlatformAllocator::operator new(size_t bytes) noexcept
{
    return platformAllocate(bytes);
}

void* PlatformAllocator::operator new[](size_t bytes) noexcept
{
    return platformAllocate(bytes);
}

void PlatformAllocator::operator delete(void* block) noexcept
{
    if (block)
        QVBalMemFree(block);
}

void PlatformAllocator::operator delete[](void* block) noexcept
{
    if (block)
        QVBalMemFree(block);
}

} // namespace WMM
