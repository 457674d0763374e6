#include "engine/dom/NodeArena.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed block stays unreadable until it is handed out again, so that a use after free of a
// node is still caught.
#define POISON_BLOCK(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define UNPOISON_BLOCK(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define POISON_BLOCK(block, size) ((void)(block), (void)(size))
#define UNPOISON_BLOCK(block, size) ((void)(block), (void)(size))
#endif

namespace WebCore {

namespace {

    // Kept right before every block: the arena it belongs to (null: a block of its own) and
    // its size class.
    struct alignas(16) BlockHeader {
        NodeArena* arena;
        uint64_t sizeClass;
    };

    constexpr size_t largestChunk = 64 * 1024;

} // namespace

struct alignas(16) NodeArena::Chunk {
    Chunk* next;
    size_t size;
};

NodeArena::~NodeArena()
{
    while (m_chunks) {
        UNPOISON_BLOCK(m_chunks, m_chunks->size);
        Chunk* next = m_chunks->next;
        fastFree(m_chunks);
        m_chunks = next;
    }
}

void NodeArena::ownerDestroyed()
{
    m_ownerDestroyed = true;
    if (!m_liveBlocks)
        delete this;
}

void* NodeArena::allocate(NodeArena* arena, size_t size)
{
    if (arena && size <= granule * classCount)
        return arena->allocate(size);
    if (size > SIZE_MAX - sizeof(BlockHeader))
        throw std::bad_alloc();
    BlockHeader* header = static_cast<BlockHeader*>(WTF::fastMallocOrThrow(sizeof(BlockHeader) + size));
    header->arena = nullptr;
    header->sizeClass = 0;
    return header + 1;
}

void NodeArena::deallocate(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (!header->arena) {
        fastFree(header);
        return;
    }
    header->arena->deallocate(block, static_cast<unsigned>(header->sizeClass));
}

// Bytes from the current chunk, a new one when it is used up; the chunks grow with the page.
void* NodeArena::cut(size_t total)
{
    static_assert(sizeof(Chunk) == sizeof(BlockHeader), "blocks start aligned after a chunk's header");
    if (static_cast<size_t>(m_end - m_cursor) < total) {
        size_t size = m_nextChunkSize;
        Chunk* chunk = static_cast<Chunk*>(WTF::fastMallocOrThrow(size));
        chunk->next = m_chunks;
        chunk->size = size;
        m_chunks = chunk;
        m_cursor = reinterpret_cast<unsigned char*>(chunk) + sizeof(Chunk);
        m_end = reinterpret_cast<unsigned char*>(chunk) + size;
        if (m_nextChunkSize < largestChunk)
            m_nextChunkSize *= 2;
    }
    void* block = m_cursor;
    m_cursor += total;
    return block;
}

void* NodeArena::allocate(size_t size)
{
    unsigned sizeClass = size ? static_cast<unsigned>((size - 1) / granule) : 0;
    void* block = m_free[sizeClass];
    if (block) {
        UNPOISON_BLOCK(block, (sizeClass + 1) * granule);
        m_free[sizeClass] = *static_cast<void**>(block);
    } else {
        BlockHeader* header = static_cast<BlockHeader*>(cut(sizeof(BlockHeader) + (sizeClass + 1) * granule));
        header->arena = this;
        header->sizeClass = sizeClass;
        block = header + 1;
    }
    ++m_liveBlocks;
    return block;
}

void NodeArena::deallocate(void* block, unsigned sizeClass)
{
    *static_cast<void**>(block) = m_free[sizeClass];
    m_free[sizeClass] = block;
    POISON_BLOCK(block, (sizeClass + 1) * granule);
    if (!--m_liveBlocks && m_ownerDestroyed)
        delete this;
}

} // namespace WebCore
