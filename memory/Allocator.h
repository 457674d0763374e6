/*
 * The one object through which the whole system allocates. It owns the heap instances, their
 * segment allocators and the memory state; callers pick the instance later allocations go
 * to, ask beforehand whether a large amount of memory can be had, and read and change the
 * out-of-memory state.
 */
#ifndef WMM_ALLOCATOR_H
#define WMM_ALLOCATOR_H

#include "memory/HeapInstances.h"
#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

namespace WMM {

class Allocator : public PlatformAllocator {
public:
    static constexpr size_t s_trialAllocationLimit = 0x200000;

    // Creates the memory state, the chunk registry and instance 0; does nothing when the
    // allocator exists.
    static void create(IMemoryCollector*, IWMMNotifier* const notifiers[WMM_NOTIFIER_COUNT], int32_t mode);
    // Releases every instance, the chunk registry and the memory state.
    static void destroy();
    static bool exists() { return s_allocator; }

    static InstanceId createInstance(uint8_t kind, InstanceId);
    static void releaseInstance(InstanceId);
    static void setCurrentInstance(InstanceId);
    static InstanceId currentInstance();
    static InstanceId instanceOf(const void* block);

    static void* allocate(size_t bytes) { return HeapInstances::allocate(bytes ? bytes : 1); }
    static void* allocateZeroed(size_t count, size_t size);
    static void* allocateAligned(size_t alignment, size_t size);
    static void* reallocate(void* block, size_t bytes);
    static void deallocate(void* block) { HeapInstances::deallocate(block); }

    // Free segment capacity plus free heap bytes of the current instance.
    static size_t freeBytes();
    // Platform memory held by the chunks of `id`.
    static size_t reservedBytes(InstanceId);

    // Whether `size` more bytes may be had: trial mode probes, collector mode asks the
    // collector and enters the out-of-memory state when it still falls short.
    static bool precheck(size_t size, bool trial);
    // Whether the current instance can supply `size` plus two segments, without a collector.
    static bool hasHeadroom(size_t size);
    static bool isInOOMState();
    static int32_t memoryState();
    static void setMemoryState(int32_t);
    static bool isFixedBudget();
    static void setOOMState();
    static void clearOOMState();

    // Whether the out-of-memory state was entered since the allocator was created.
    static bool hasBeenOutOfMemory() { return s_allocator && s_allocator->m_outOfMemoryEntered; }
    static void markOutOfMemoryEntered();

private:
    static Allocator* s_allocator;

    uint8_t m_outOfMemoryEntered { 0 };
};

} // namespace WMM

#endif
