#pragma once

#include "engine/wtf/FastMalloc.h"

#include <cstddef>
#include <cstdint>

namespace WebCore {

// The memory of one document's nodes. Blocks are cut from chunks taken through fastMalloc (so
// they are charged to the control that builds the page) and a freed block is kept for the next
// node of its size; the chunks go in one loop, not one free per node, once the document and
// the last of its nodes are gone. A node may outlive its document: the arena waits for it.
class NodeArena {
    WTF_MAKE_FAST_ALLOCATED;

public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // A block of `size` bytes from `arena`, or a block of its own when the arena is null or the
    // size too big for its classes; throws std::bad_alloc when there is no memory.
    static void* allocate(NodeArena*, size_t);
    // Gives a block of allocate() back to where it came from.
    static void deallocate(void*);
    // The owning document is gone: the arena goes with its last block.
    void ownerDestroyed();

private:
    struct Chunk;
    ~NodeArena();
    void* allocate(size_t);
    void deallocate(void*, unsigned sizeClass);
    void* cut(size_t);

    static constexpr size_t granule = 16;
    static constexpr unsigned classCount = 32; // blocks up to 512 bytes

    Chunk* m_chunks { nullptr };
    unsigned char* m_cursor { nullptr };
    unsigned char* m_end { nullptr };
    size_t m_nextChunkSize { 4 * 1024 };
    void* m_free[classCount] {};
    size_t m_liveBlocks { 0 };
    bool m_ownerDestroyed { false };
};

} // namespace WebCore
