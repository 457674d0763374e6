/*
 * Keeps a fixed table of heaps indexed by instance id and routes allocation calls to one of them.
 * New blocks come from the heap selected by the current id, while a resize finds its heap through
 * the id stored in the block itself. Slot 0 must be set up first, because no other instance can be
 * created or shared before it. A slot stays live while it holds a segment allocator, whose
 * reference count decides when a released instance is torn down.
 */
#include "memory/HeapInstances.h"

#include "memory/MemoryState.h"
#include "memory/SysAllocator.h"
#include "memory/WMMAssert.h"
#include "memory/WMMPlatform.h"

#include <string.h>

namespace WMM {

// Static storage starts zeroed, so each slot begins as a free one without any setup code.
Heap HeapInstances::m_gm[WMM_MAX_INSTANCES];
InstanceId HeapInstances::s_current = WMM_INVALID_INSTANCE;
bool HeapInstances::s_inHeap = false;

namespace {

    // Makes the block's instance current for one resize and restores the caller's.
    class CurrentInstanceSwitch {
    public:
        explicit CurrentInstanceSwitch(InstanceId id)
            : m_saved(HeapInstances::current())
        {
            HeapInstances::setCurrent(id);
        }
        ~CurrentInstanceSwitch() { HeapInstances::setCurrent(m_saved); }

    private:
        InstanceId m_saved;
    };

} // namespace

bool HeapInstances::createGlobal()
{
    WMM_ASSERT(!m_gm[0].sysAllocator(), "0 == _gm_[0]->sysAllocator");
    if (m_gm[0].isLive())
        return false;
    SysAllocator* allocator = SysAllocator::create(WMM_KIND_GLOBAL);
    if (!allocator)
        return false;
    m_gm[0].setup(0, allocator, allocator->granularity());
    return true;
}

// Passing the invalid id asks for a new instance; another id asks to share that one. Sharing
// returns the same id with one more reference, so each successful share needs its own release.
InstanceId HeapInstances::createOrShare(uint8_t kind, InstanceId id, bool outOfMemory)
{
    if (!m_gm[0].isLive())
        return WMM_INVALID_INSTANCE;
    if (id == WMM_INVALID_INSTANCE) {
        // The scan starts at 1 because slot 0 belongs to the global heap. With slots 1 and 2 live
        // and 3 free, it stops at 3.
        InstanceId free = 1;
        while (free < InstanceId(WMM_MAX_INSTANCES) && m_gm[free].isLive())
            ++free;
        WMM_ASSERT((20U) > static_cast<uint32_t>(free), "(20U) > retInstance");
        if (free >= InstanceId(WMM_MAX_INSTANCES))
            return WMM_INVALID_INSTANCE;
        SysAllocator* allocator = SysAllocator::create(kind);
        if (!allocator)
            return WMM_INVALID_INSTANCE;
        m_gm[free].setup(free, allocator, allocator->granularity());
        return free;
    }
    // A shared id comes from the host: only a live control instance may be shared.
    if (id < 1 || id >= InstanceId(WMM_MAX_INSTANCES) || !m_gm[id].isLive()) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WMM : refused to share instance %d\n", static_cast<int>(id));
        return WMM_INVALID_INSTANCE;
    }
    // Tested before the reference is added, so a refused share leaves the count unchanged.
    if (outOfMemory)
        return WMM_INVALID_INSTANCE;
    m_gm[id].sysAllocator()->addRef();
    return id;
}

void HeapInstances::freeInstance(InstanceId id)
{
    // Process-wide tables may hold blocks of this instance: let the collector drop them
    // while the heap still exists.
    if (MemoryState::exists()) {
        if (IMemoryCollector* collector = MemoryState::instance()->collector())
            collector->collectInstance(id);
    }
    // The pointer must be read before the slot is zeroed, since the slot holds it. Zeroing also
    // makes the slot free for reuse.
    SysAllocator* allocator = m_gm[id].sysAllocator();
    memset(static_cast<void*>(&m_gm[id]), 0, sizeof(Heap));
    allocator->destroy();
}

void HeapInstances::release(InstanceId id)
{
    WMM_ASSERT(WMM_INVALID_INSTANCE != id, "WMM::WMM_INVALID_INSTANCE != anInstance");
    if (!isLive(id))
        return;
    int32_t remaining = m_gm[id].sysAllocator()->releaseRef();
    WMM_ASSERT(remaining >= 0, "retVal >= 0");
    if (remaining <= 0)
        freeInstance(id);
}

// Frees each live slot regardless of how many references remain, so ids shared earlier are dead
// afterwards.
void HeapInstances::releaseAll()
{
    for (InstanceId id = 0; id < InstanceId(WMM_MAX_INSTANCES); ++id) {
        if (m_gm[id].isLive())
            freeInstance(id);
    }
}

Heap* HeapInstances::currentHeap()
{
    InstanceId id = s_current;
    // The range test has to come before the table is indexed.
    if (__builtin_expect(id < 0 || id >= InstanceId(WMM_MAX_INSTANCES), 0)) {
        WMM_REPORT("WMM_INVALID_INSTANCE != (_gm_.current())");
        return nullptr;
    }
    Heap* heap = &m_gm[id];
    if (__builtin_expect(!heap->isLive(), 0)) {
        WMM_REPORT("m_gm[retInstance].sysAllocator");
        return nullptr;
    }
    return heap;
}

bool HeapInstances::reportReentry()
{
    WMM_REPORT("heap entered from inside a heap call");
    return false;
}

void* HeapInstances::reportNoCurrentHeap()
{
    // Called only for the report it makes about the bad current id; the result is dropped.
    currentHeap();
    return nullptr;
}

void HeapInstances::reportForeignBlock(const void* block)
{
    // An id out of range is already reported inside instanceOf, so this reports only an id that is
    // in range.
    if (instanceOf(block) != WMM_INVALID_INSTANCE)
        WMM_REPORT("m_gm[retInstance].sysAllocator");
}

void* HeapInstances::allocateZeroed(size_t count, size_t size)
{
    Heap* heap = currentHeap();
    if (!heap)
        return nullptr;
    // The heap is looked up before entering, so a failed lookup has nothing to undo. Once entered,
    // leaveHeap must run before returning.
    if (!enterHeap())
        return nullptr;
    void* block = heap->allocateZeroed(count, size);
    leaveHeap();
    return block;
}

void* HeapInstances::allocateAligned(size_t alignment, size_t bytes)
{
    Heap* heap = currentHeap();
    if (!heap)
        return nullptr;
    if (!enterHeap())
        return nullptr;
    void* block = heap->allocateAligned(alignment, bytes);
    leaveHeap();
    return block;
}

// The head word has six id bits, so it can yield 0 to 63, but only 0 to 19 pass. A head word of
// 0x08000040 shifted right by 26 gives instance 2.
InstanceId HeapInstances::instanceOf(const void* block)
{
    InstanceId id = Heap::instanceOf(block);
    if (__builtin_expect(!(WMM_INVALID_INSTANCE < id && (20U) > static_cast<uint32_t>(id)), 0)) {
        WMM_REPORT("WMM::WMM_INVALID_INSTANCE < retInstance && (20U) > retInstance");
        return WMM_INVALID_INSTANCE;
    }
    return id;
}

void* HeapInstances::reallocate(void* block, size_t bytes)
{
    // A null block has no head word to read an id from, so this becomes a plain allocation.
    if (!block)
        return allocate(bytes);
    InstanceId id = instanceOf(block);
    if (id == WMM_INVALID_INSTANCE)
        return nullptr;
    if (__builtin_expect(!m_gm[id].isLive(), 0)) {
        WMM_REPORT("m_gm[retInstance].sysAllocator");
        return nullptr;
    }
    if (!enterHeap())
        return nullptr;
    // The block is resized in its own heap even when another instance is current. The caller's
    // selection comes back when this object is destroyed on return, after leaveHeap has run.
    CurrentInstanceSwitch scope(id);
    void* result = m_gm[id].reallocate(block, bytes);
    leaveHeap();
    return result;
}

size_t HeapInstances::freeHeapBytes(InstanceId id, size_t limit, size_t* largest)
{
    if (!isLive(id)) {
        // Written even for a dead instance, so the caller does not read an unset value.
        if (largest)
            *largest = 0;
        return 0;
    }
    return m_gm[id].freeBytes(limit, largest);
}

void HeapInstances::printStats()
{
    // Tests liveness directly instead of calling currentHeap, so having no current heap is not
    // reported as an error here.
    if (isLive(s_current))
        m_gm[s_current].printStats();
}

HeapInfo HeapInstances::info(InstanceId id)
{
    if (isLive(id))
        return m_gm[id].info();
    // An instance that is not live yields a record of zeros.
    HeapInfo empty;
    memset(&empty, 0, sizeof(empty));
    return empty;
}

} // namespace WMM
