#pragma once

#include "memory/InstanceScope.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace WTF {

// Every allocation of the engine layer goes through these entry points: a block made while a
// control's allocator instance is current is charged to that instance, process-wide data
// lives outside the instances. Frees and resizes follow the block, not the current scope.
// The non-"try" forms enter the out-of-memory state when an instance cannot supply a block.
void* fastMalloc(size_t);
void* fastZeroedMalloc(size_t);
void* fastCalloc(size_t count, size_t size);
void* fastRealloc(void*, size_t);
void fastFree(void*);
char* fastStrDup(const char*);

// Allocation that answers null instead of failing hard; the callers check.
void* tryFastMalloc(size_t);
void* tryFastCalloc(size_t count, size_t size);
void* tryFastRealloc(void*, size_t);

// The allocator instance a block of these entry points was charged to; -1 for a block that
// lives outside the instances.
int32_t instanceOfBlock(const void*);

// Whether the memory manager is out of memory; long loops poll it and stop early.
bool isOutOfMemory();

// The allocator instance the current allocation is charged to (0 is the process-wide one).
int32_t currentAllocatorInstance();
// Whether `bytes` more can be had in the current control's instance (trial: probe only;
// otherwise the collector may give memory back and the out-of-memory state is entered when
// it still falls short). Always true outside a control's instance.
bool precheckMemory(size_t bytes, bool trial);

// Process-wide tables (atom table, memory cache maps, factories) are created inside this
// scope so that they are charged to the process, not to the control that happens to run.
class ProcessWideAllocationScope {
public:
    ProcessWideAllocationScope()
        : m_scope(0)
    {
    }
    ProcessWideAllocationScope(const ProcessWideAllocationScope&) = delete;
    ProcessWideAllocationScope& operator=(const ProcessWideAllocationScope&) = delete;

private:
    WMM::InstanceScope m_scope;
};

// std allocator over fastMalloc, for the container aliases.
template <typename T>
class FastAllocator {
public:
    typedef T value_type;
    FastAllocator() noexcept = default;
    template <typename U>
    FastAllocator(const FastAllocator<U>&) noexcept { }
    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* p = fastMalloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { fastFree(p); }
    template <typename U>
    bool operator==(const FastAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const FastAllocator<U>&) const noexcept { return false; }
};

} // namespace WTF

// Routes a class's own new and delete through fastMalloc.
#define WTF_MAKE_FAST_ALLOCATED                                                \
public:                                                                        \
    void* operator new(size_t size) { return ::WTF::fastMallocOrThrow(size); } \
    void operator delete(void* p) { ::WTF::fastFree(p); }                      \
    void* operator new(size_t, void* place) noexcept { return place; }         \
    void operator delete(void*, void*) noexcept { }                            \
                                                                               \
private:                                                                       \
    typedef int __thisIsHereToForceASemicolonAfterThisMacro

namespace WTF {
inline void* fastMallocOrThrow(size_t size)
{
    void* p = fastMalloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace WTF

using WTF::fastCalloc;
using WTF::fastFree;
using WTF::fastMalloc;
using WTF::fastRealloc;
using WTF::fastZeroedMalloc;
using WTF::isOutOfMemory;
