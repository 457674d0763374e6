/*
 * Drives the process-wide memory system through static calls: start-up builds the memory state,
 * then the chunk registry, then instance 0, and teardown takes them down in reverse. Allocation
 * requests pass to HeapInstances, which picks the heap, while out-of-memory questions go to
 * MemoryState. precheck joins the two: it weighs free segment and heap space, turns to the
 * collector for the shortfall and enters the out-of-memory state when that fails. While that state
 * lasts, precheck and hasHeadroom refuse at once.
 */
#include "memory/Allocator.h"

#include "memory/HeapInstances.h"
#include "memory/MemoryState.h"
#include "memory/PlatformChunkRegistry.h"
#include "memory/SysAllocator.h"

#include <limits.h>
#include <string.h>

namespace WMM {

Allocator* Allocator::s_allocator = nullptr;

void Allocator::create(IMemoryCollector* collector, IWMMNotifier* const notifiers[WMM_NOTIFIER_COUNT], int32_t mode)
{
    if (s_allocator)
        return;
    Allocator* allocator = new Allocator;
    if (!allocator)
        return;
    if (!MemoryState::create(collector, notifiers, mode)) {
        delete allocator;
        return;
    }
    if (!PlatformChunkRegistry::create(mode)) {
        MemoryState::destroy();
        delete allocator;
        return;
    }
    // Published before instance 0 exists because destroy returns at once while s_allocator is
    // null; the failure path below relies on it to undo everything.
    s_allocator = allocator;
    if (!HeapInstances::createGlobal()) {
        destroy();
        return;
    }
    HeapInstances::setCurrent(0);
}

void Allocator::destroy()
{
    if (!s_allocator)
        return;
    HeapInstances::releaseAll();
    HeapInstances::setCurrent(WMM_INVALID_INSTANCE);
    PlatformChunkRegistry::destroy();
    MemoryState::destroy();
    delete s_allocator;
    s_allocator = nullptr;
}

InstanceId Allocator::createInstance(uint8_t kind, InstanceId id)
{
    if (!s_allocator)
        return WMM_INVALID_INSTANCE;
    return HeapInstances::createOrShare(kind, id, isInOOMState());
}

void Allocator::releaseInstance(InstanceId id)
{
    HeapInstances::release(id);
}

void Allocator::setCurrentInstance(InstanceId id)
{
    HeapInstances::setCurrent(id);
}

InstanceId Allocator::currentInstance()
{
    return HeapInstances::current();
}

InstanceId Allocator::instanceOf(const void* block)
{
    return block ? HeapInstances::instanceOf(block) : WMM_INVALID_INSTANCE;
}

void* Allocator::allocateZeroed(size_t count, size_t size)
{
    return HeapInstances::allocateZeroed(count, size);
}

void* Allocator::allocateAligned(size_t alignment, size_t size)
{
    void* block = HeapInstances::allocateAligned(alignment, size);
    if (block)
        memset(block, 0, alignment < size ? alignment : size);
    return block;
}

void* Allocator::reallocate(void* block, size_t bytes)
{
    return HeapInstances::reallocate(block, bytes);
}

static SysAllocator* currentSysAllocator()
{
    // Null when the current id names no live instance, so callers check before use.
    InstanceId id = HeapInstances::current();
    return HeapInstances::isLive(id) ? HeapInstances::heap(id).sysAllocator() : nullptr;
}

size_t Allocator::freeBytes()
{
    SysAllocator* allocator = currentSysAllocator();
    if (!allocator)
        return 0;
    return allocator->freeBytes() + HeapInstances::freeHeapBytes(HeapInstances::current());
}

size_t Allocator::reservedBytes(InstanceId id)
{
    return HeapInstances::isLive(id) ? HeapInstances::heap(id).sysAllocator()->heldBytes() : 0;
}

static int clampToInt(size_t bytes)
{
    // The collector takes an int: a shortfall of 3 GB is asked for as INT_MAX instead of turning
    // negative.
    return bytes > size_t(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

static size_t collected(int bytes)
{
    // Zero or negative answers count as nothing freed, so they cannot wrap the unsigned total.
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

bool Allocator::precheck(size_t size, bool trial)
{
    if (!s_allocator || isInOOMState())
        return false;
    SysAllocator* allocator = currentSysAllocator();
    if (!allocator)
        return false;
    if (allocator->available(size, trial, false) >= size)
        return true;

    // A trial settles the matter with a real allocation that is given back at once. It returns
    // before the collector is asked, and at 2 MB or more it refuses without trying.
    if (trial) {
        if (size >= s_trialAllocationLimit)
            return false;
        void* probe = HeapInstances::allocate(size);
        if (!probe)
            return false;
        HeapInstances::deallocate(probe);
        return true;
    }

    MemoryState* state = MemoryState::instance();
    IMemoryCollector* collector = state->collector();
    size_t total = 0;
    if (collector) {
        total += collected(collector->collectAll());
        if (total >= size)
            return true;
    }
    // total is below size here, so the subtraction cannot wrap. For a 10 MB request after 4 MB
    // were collected, missing is 6 MB, and 8 MB of free heap adds just 6 MB.
    size_t missing = size - total;
    size_t heapFree = HeapInstances::freeHeapBytes(HeapInstances::current(), missing);
    total += heapFree < missing ? heapFree : missing;
    if (total >= size)
        return true;
    if (collector) {
        // The second collector call names the remaining shortfall, and success through this call
        // alone is recorded as WMM_STATE_COLLECTED.
        total += collected(collector->collect(clampToInt(size - total)));
        if (total >= size) {
            state->setState(WMM_STATE_COLLECTED);
            return true;
        }
    }
    SysAllocator::setAllocatorInOOMState();
    return false;
}

bool Allocator::hasHeadroom(size_t size)
{
    if (!s_allocator || isInOOMState())
        return false;
    SysAllocator* allocator = currentSysAllocator();
    if (!allocator)
        return false;
    // With 64 KB segments a 1 MB request needs 1 MB plus 128 KB.
    return allocator->available(size, false, true) >= size + 2 * allocator->granularity();
}

bool Allocator::isInOOMState()
{
    return MemoryState::exists() && MemoryState::instance()->isOutOfMemory();
}

int32_t Allocator::memoryState()
{
    MemoryState* state = MemoryState::instance();
    return state ? state->state() : WMM_STATE_NORMAL;
}

void Allocator::setMemoryState(int32_t value)
{
    if (MemoryState* state = MemoryState::instance())
        state->setState(value);
}

bool Allocator::isFixedBudget()
{
    MemoryState* state = MemoryState::instance();
    return state && state->mode() == WMM_MODE_FIXED_BUDGET;
}

void Allocator::setOOMState()
{
    SysAllocator::setAllocatorInOOMState();
}

void Allocator::clearOOMState()
{
    if (MemoryState* state = MemoryState::instance())
        state->clearOOMState();
}

void Allocator::markOutOfMemoryEntered()
{
    if (s_allocator)
        s_allocator->m_outOfMemoryEntered = 1;
}

} // namespace WMM
