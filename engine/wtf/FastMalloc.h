#pragma once

#include "memory/InstanceScope.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace WTF {

// The allocation entry points of the engine layer. Today they take blocks from the C library;
// the scripts and memory work routes them to the memory manager's allocator instance of the
// current owner, which is why engine code allocates only through them.
void* fastMalloc(size_t);
void* fastZeroedMalloc(size_t);
void* fastCalloc(size_t count, size_t size);
void* fastRealloc(void*, size_t);
void fastFree(void*);
char* fastStrDup(const char*);

// Allocation that answers null instead of failing hard; the callers check.
void* tryFastMalloc(size_t);

// Whether the memory manager is out of memory; long loops poll it and stop early.
bool isOutOfMemory();

// The allocator instance the current allocation is charged to (0 is the process-wide one).
int32_t currentAllocatorInstance();

// Process-wide tables (atom table, memory cache maps, factories) are created inside this
// scope: it makes the process-wide allocator instance current (what currentAllocatorInstance
// answers), so that they will be charged to the process, not to the control that happens to
// run, once the entry points above are routed.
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
