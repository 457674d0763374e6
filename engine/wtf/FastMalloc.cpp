#include "engine/wtf/FastMalloc.h"

#include "memory/Allocator.h"

#include <cstdlib>
#include <cstring>

namespace WTF {

// The one place where engine allocations meet the system allocator: the C library, until the
// memory manager's routing (allocator instance of the current scope) is put here.
static void* systemMalloc(size_t size) { return std::malloc(size ? size : 1); }
static void* systemRealloc(void* p, size_t size) { return std::realloc(p, size ? size : 1); }
static void systemFree(void* p) { std::free(p); }

void* fastMalloc(size_t size) { return systemMalloc(size); }

void* tryFastMalloc(size_t size) { return systemMalloc(size); }

void* fastZeroedMalloc(size_t size)
{
    void* p = systemMalloc(size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void* fastCalloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    return fastZeroedMalloc(count * size);
}

void* fastRealloc(void* p, size_t size) { return systemRealloc(p, size); }

void fastFree(void* p) { systemFree(p); }

char* fastStrDup(const char* src)
{
    size_t length = std::strlen(src) + 1;
    char* copy = static_cast<char*>(fastMalloc(length));
    if (copy)
        std::memcpy(copy, src, length);
    return copy;
}

int32_t currentAllocatorInstance()
{
    WMM::InstanceId id = WMM::Allocator::currentInstance();
    // Before the memory manager starts everything belongs to the process.
    return id == WMM::WMM_INVALID_INSTANCE ? 0 : id;
}

bool isOutOfMemory() { return WMM::Allocator::exists() && WMM::Allocator::isInOOMState(); }

} // namespace WTF
