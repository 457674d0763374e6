/*
 * Base of the objects that live outside every allocator instance (the allocator itself, the
 * memory state, segment allocators, notifiers, collectors): their memory comes straight from
 * the platform heap.
 */
#ifndef WMM_PLATFORM_ALLOCATOR_H
#define WMM_PLATFORM_ALLOCATOR_H

#include <stddef.h>

namespace WMM {

class PlatformAllocator {
public:
    static void* operator new(size_t) noexcept;
    static void* operator new[](size_t) noexcept;
    static void operator delete(void*) noexcept;
    static void operator delete[](void*) noexcept;
};

} // namespace WMM

#endif
