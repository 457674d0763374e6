// The module's global allocation operators: the module's own new and delete take blocks from
// the platform heap, not yet from the memory manager's allocator instance of the current owner
// (the scripts and memory work routes them there); the engine's fastMalloc family and the
// Debian libraries inside the module still allocate from the C library. Before the module
// entry has stored the service table (static construction) and when the platform has no
// memory service, blocks come from the C library too.
// A small header before each block records where it came from, so that each block goes back
// to the allocator that gave it, whenever it is freed. An exhausted platform heap fails the
// allocation (std::bad_alloc, or null for the nothrow forms).
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr uint32_t kFromPlatform = 0x51564250; // "QVBP"
constexpr uint32_t kFromCLibrary = 0x5156424C; // "QVBL"

// Keeps the payload aligned as operator new promises.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    uint32_t origin;
};

// Set while the platform heap is being asked, so that a platform whose heap itself allocates
// through these operators (one image holding both) gets C-library blocks instead of recursing.
thread_local bool t_inPlatformHeap = false;

void* allocate(std::size_t size)
{
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    std::size_t total = sizeof(BlockHeader) + (size ? size : 1);
    BlockHeader* header = nullptr;
    uint32_t origin = kFromPlatform;
    bool platformHeap = !t_inPlatformHeap && QVBalGetGroup(KRT_GROUP_MEMORY);
    if (platformHeap) {
        t_inPlatformHeap = true;
        header = static_cast<BlockHeader*>(QVBalMemAlloc(total));
        t_inPlatformHeap = false;
    } else {
        header = static_cast<BlockHeader*>(std::malloc(total));
        origin = kFromCLibrary;
    }
    if (!header)
        return nullptr;
    header->origin = origin;
    return header + 1;
}

void release(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->origin == kFromCLibrary) {
        header->origin = 0;
        std::free(header);
        return;
    }
    header->origin = 0;
    bool nested = t_inPlatformHeap;
    t_inPlatformHeap = true;
    QVBalMemFree(header);
    t_inPlatformHeap = nested;
}

void* allocateOrThrow(std::size_t size)
{
    void* block = allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
