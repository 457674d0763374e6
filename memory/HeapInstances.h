/*
 * The table of the 20 heap instances, the current instance, and the entry points that route
 * each allocation to its heap: new blocks to the current instance, frees and resizes to the
 * instance named in the block's head word.
 */
#ifndef WMM_HEAP_INSTANCES_H
#define WMM_HEAP_INSTANCES_H

#include "memory/Heap.h"
#include "memory/SysAllocator.h"

namespace WMM {

class HeapInstances {
public:
    static InstanceId current() { return s_current; }
    static void setCurrent(InstanceId id) { s_current = id; }
    // The heap state of `id` (0 to 19).
    static Heap& heap(InstanceId id) { return m_gm[id]; }
    static bool isLive(InstanceId id) { return id >= 0 && id < InstanceId(WMM_MAX_INSTANCES) && m_gm[id].isLive(); }

    // Gives instance 0 its kind-0 segment allocator; false when that fails.
    static bool createGlobal();
    // With id -1 a new instance of `kind`; with the id of a live instance 1 to 19 one more
    // reference to it (refused while out of memory). Answers the id or -1.
    static InstanceId createOrShare(uint8_t kind, InstanceId id, bool outOfMemory);
    // Drops one reference; the last lets the collector drop what it keeps of the instance,
    // then frees every chunk and clears the slot.
    static void release(InstanceId);
    static void releaseAll();

    static inline void* allocate(size_t bytes);
    static void* allocateZeroed(size_t count, size_t size);
    static void* allocateAligned(size_t alignment, size_t bytes);
    static inline void deallocate(void* block);
    static void* reallocate(void* block, size_t bytes);

    // The instance kept in the block's head word, or -1 after an assertion when that is not
    // a live instance.
    static InstanceId instanceOf(const void* block);
    static size_t freeHeapBytes(InstanceId, size_t limit = size_t(-1), size_t* largest = nullptr);
    // The malloc statistics and the mallinfo record of the current instance.
    static void printStats();
    static HeapInfo info() { return info(s_current); }
    // The mallinfo record of `id`; all zero when that is not a live instance.
    static HeapInfo info(InstanceId);

private:
    static Heap* currentHeap();
    // A heap call made from inside another (a notifier or collector called from within the
    // heap) is refused, so no heap is ever re-entered.
    static bool enterHeap()
    {
        if (__builtin_expect(s_inHeap, 0))
            return reportReentry();
        s_inHeap = true;
        return true;
    }
    static void leaveHeap()
    {
        s_inHeap = false;
        afterHeapCall();
    }
    static bool reportReentry();
    static void* reportNoCurrentHeap();
    static void reportForeignBlock(const void*);
    static void afterHeapCall()
    {
        if (__builtin_expect(SysAllocator::hasPendingRefills(), 0))
            SysAllocator::runPendingRefills();
    }
    static void freeInstance(InstanceId);

    static Heap m_gm[WMM_MAX_INSTANCES];
    static InstanceId s_current;
    static bool s_inHeap;
};

// The two hot paths are inline so that an allocation costs one call into the heap.

void* HeapInstances::allocate(size_t bytes)
{
    InstanceId id = s_current;
    if (__builtin_expect(static_cast<uint32_t>(id) >= WMM_MAX_INSTANCES || !m_gm[id].isLive(), 0))
        return reportNoCurrentHeap();
    if (!enterHeap())
        return nullptr;
    void* block = m_gm[id].allocate(bytes);
    leaveHeap();
    return block;
}

void HeapInstances::deallocate(void* block)
{
    if (!block)
        return;
    InstanceId id = Heap::instanceOf(block);
    if (__builtin_expect(static_cast<uint32_t>(id) >= WMM_MAX_INSTANCES || !m_gm[id].isLive(), 0)) {
        reportForeignBlock(block);
        return;
    }
    // The block's instance is current while it is freed.
    if (!enterHeap())
        return;
    InstanceId saved = s_current;
    s_current = id;
    m_gm[id].deallocate(block);
    leaveHeap();
    s_current = saved;
}

} // namespace WMM

#endif
