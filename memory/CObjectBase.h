/*
 * Base of the system's own classes: their objects come from the current allocator instance
 * and go back to the instance they came from. Allocation failure gives null, no exception.
 */
#ifndef WMM_COBJECT_BASE_H
#define WMM_COBJECT_BASE_H

#include <stddef.h>

namespace WMM {

class CObjectBase {
public:
    static void* operator new(size_t) noexcept;
    static void* operator new[](size_t) noexcept;
    static void operator delete(void*) noexcept;
    static void operator delete[](void*) noexcept;
};

} // namespace WMM

#endif
