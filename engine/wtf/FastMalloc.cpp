#include "engine/wtf/FastMalloc.h"

#include "memory/Allocator.h"
#include "memory/InstanceScope.h"

#include <cstdlib>
#include <cstring>

namespace WTF {

namespace {

    constexpr uint32_t kFromInstance = 0x514D4D49; // "QMMI"
    constexpr uint32_t kFromCLibrary = 0x514D4D4C; // "QMML"

    // Kept before every block, so that a block goes back to where it came from whatever scope
    // frees it. A control's blocks must be freed before its instance is released.
    struct alignas(alignof(std::max_align_t)) BlockHeader {
        uint32_t origin;
    };

    // A control's instance takes the block; process-wide data (instance 0) and everything
    // made while no memory manager runs lives outside the instances, because it outlives the
    // memory manager (which is torn down with the last control).
    bool routedToInstance()
    {
        if (!WMM::Allocator::exists())
            return false;
        WMM::InstanceId id = WMM::Allocator::currentInstance();
        return id > 0 && WMM::HeapInstances::isLive(id);
    }

    BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

    void* allocateBlock(size_t size, bool& fromInstance)
    {
        if (size > SIZE_MAX - sizeof(BlockHeader))
            return nullptr;
        size_t total = sizeof(BlockHeader) + size;
        fromInstance = routedToInstance();
        BlockHeader* header = static_cast<BlockHeader*>(fromInstance ? WMM::Allocator::allocate(total) : std::malloc(total));
        if (!header)
            return nullptr;
        header->origin = fromInstance ? kFromInstance : kFromCLibrary;
        return header + 1;
    }

    bool isLiveInstanceBlock(const BlockHeader* header)
    {
        return header->origin == kFromInstance && WMM::Allocator::exists();
    }

} // namespace

void* tryFastMalloc(size_t size)
{
    bool fromInstance = false;
    return allocateBlock(size, fromInstance);
}

void* fastMalloc(size_t size)
{
    bool fromInstance = false;
    void* block = allocateBlock(size, fromInstance);
    if (block || !fromInstance)
        return block;
    // The engine does not expect these to fail: a control's instance that cannot supply the
    // block puts the memory manager in the out-of-memory state, whose guards wind the page's
    // work down, and the block comes from the global instance so that the work in hand (and
    // the page's teardown) can finish.
    WMM::Allocator::setOOMState();
    WMM::InstanceScope global(0);
    BlockHeader* header = size <= SIZE_MAX - sizeof(BlockHeader) ? static_cast<BlockHeader*>(WMM::Allocator::allocate(sizeof(BlockHeader) + size)) : nullptr;
    if (!header)
        return nullptr;
    header->origin = kFromInstance;
    return header + 1;
}

void* fastZeroedMalloc(size_t size)
{
    void* p = fastMalloc(size);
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

void* tryFastCalloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void* p = tryFastMalloc(count * size);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* tryFastRealloc(void* p, size_t size)
{
    if (!p)
        return tryFastMalloc(size);
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    BlockHeader* header = headerOf(p);
    size_t total = sizeof(BlockHeader) + size;
    if (header->origin == kFromCLibrary) {
        BlockHeader* grown = static_cast<BlockHeader*>(std::realloc(header, total));
        return grown ? grown + 1 : nullptr;
    }
    if (!isLiveInstanceBlock(header))
        return nullptr;
    // The block stays in the instance it was taken from.
    BlockHeader* grown = static_cast<BlockHeader*>(WMM::Allocator::reallocate(header, total));
    return grown ? grown + 1 : nullptr;
}

void* fastRealloc(void* p, size_t size)
{
    void* grown = tryFastRealloc(p, size);
    if (grown || !p || headerOf(p)->origin != kFromInstance || !WMM::Allocator::exists())
        return grown;
    // As fastMalloc: a new block (from the global instance when need be) takes the contents.
    void* moved = fastMalloc(size);
    if (!moved)
        return nullptr;
    size_t old = WMM::Heap::usableSize(headerOf(p)) - sizeof(BlockHeader);
    std::memcpy(moved, p, old < size ? old : size);
    fastFree(p);
    return moved;
}

void fastFree(void* p)
{
    if (!p)
        return;
    BlockHeader* header = headerOf(p);
    uint32_t origin = header->origin;
    header->origin = 0;
    if (origin == kFromCLibrary) {
        std::free(header);
        return;
    }
    // Without the memory manager its blocks went back to the platform with it.
    if (origin != kFromInstance || !WMM::Allocator::exists())
        return;
    WMM::Allocator::deallocate(header);
}

int32_t instanceOfBlock(const void* p)
{
    if (!p)
        return WMM::WMM_INVALID_INSTANCE;
    const BlockHeader* header = static_cast<const BlockHeader*>(p) - 1;
    if (!isLiveInstanceBlock(header))
        return WMM::WMM_INVALID_INSTANCE;
    return WMM::Allocator::instanceOf(header);
}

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

bool precheckMemory(size_t bytes, bool trial)
{
    if (!WMM::Allocator::exists() || currentAllocatorInstance() <= 0)
        return true;
    return WMM::Allocator::precheck(bytes, trial);
}

} // namespace WTF
