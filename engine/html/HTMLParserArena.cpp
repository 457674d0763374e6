#include "engine/html/HTMLParserArena.h"

#include "engine/wtf/FastMalloc.h"

#include <new>

namespace WebCore {

namespace {

    // Kept right before every block: the size class it goes back to.
    struct alignas(16) BlockHeader {
        uint64_t unused;
        uint64_t sizeClass;
    };

    // The size class of a request and the bytes a block of that class holds.
    unsigned sizeClassOf(size_t size, size_t& capacity)
    {
        if (size <= 1024) {
            size_t granules = size ? (size + 15) / 16 : 1;
            capacity = granules * 16;
            return (unsigned)(granules - 1);
        }
        unsigned power = 11;
        while ((size_t(1) << power) < size)
            ++power;
        capacity = size_t(1) << power;
        return 64 + (power - 11);
    }

    constexpr unsigned largestPower = 16;

} // namespace

struct HTMLParserArena::Chunk {
    Chunk* next;
    size_t size;
};

// A block too big for the size classes, taken and freed on its own.
struct alignas(16) HTMLParserArena::LargeBlock {
    LargeBlock* previous;
    LargeBlock* next;
    BlockHeader header;
};

HTMLParserArena::~HTMLParserArena()
{
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        fastFree(m_chunks);
        m_chunks = next;
    }
    while (m_large) {
        LargeBlock* next = m_large->next;
        fastFree(m_large);
        m_large = next;
    }
}

GumboOptions HTMLParserArena::options()
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = deallocate;
    options.userdata = this;
    options.max_errors = 0;
    return options;
}

// Nothing with a destructor lives in this frame, so the jump back skips no cleanup.
GumboOutput* HTMLParserArena::parse(const GumboOptions& options, const char* utf8, size_t length)
{
    if (setjmp(m_unwind))
        return nullptr;
    return gumbo_parse_with_options(&options, utf8, length);
}

void HTMLParserArena::fail()
{
    m_failed = true;
    std::longjmp(m_unwind, 1);
}

void* HTMLParserArena::allocate(void* arena, size_t size) { return static_cast<HTMLParserArena*>(arena)->allocate(size); }

void HTMLParserArena::deallocate(void* arena, void* block) { static_cast<HTMLParserArena*>(arena)->deallocate(block); }

// Bytes from the current chunk, a new one when it is used up; the chunks grow as the parse does.
void* HTMLParserArena::cut(size_t total)
{
    static_assert(sizeof(Chunk) == sizeof(BlockHeader), "blocks start aligned after a chunk's header");
    if ((size_t)(m_end - m_cursor) < total) {
        size_t size = m_nextChunkSize;
        while (size < total + sizeof(BlockHeader))
            size *= 2;
        Chunk* chunk = static_cast<Chunk*>(WTF::tryFastMalloc(size));
        if (!chunk)
            fail();
        chunk->next = m_chunks;
        chunk->size = size;
        m_chunks = chunk;
        // Blocks start 16-byte aligned after the chunk's own header.
        m_cursor = reinterpret_cast<unsigned char*>(chunk) + sizeof(BlockHeader);
        m_end = reinterpret_cast<unsigned char*>(chunk) + size;
        if (m_nextChunkSize < 256 * 1024)
            m_nextChunkSize *= 2;
    }
    void* block = m_cursor;
    m_cursor += total;
    return block;
}

void* HTMLParserArena::allocate(size_t size)
{
    if (size > (size_t(1) << largestPower)) {
        if (size > SIZE_MAX - sizeof(LargeBlock))
            fail();
        LargeBlock* large = static_cast<LargeBlock*>(WTF::tryFastMalloc(sizeof(LargeBlock) + size));
        if (!large)
            fail();
        large->previous = nullptr;
        large->next = m_large;
        if (m_large)
            m_large->previous = large;
        m_large = large;
        large->header.sizeClass = largeClass;
        return large + 1;
    }
    size_t capacity = 0;
    unsigned sizeClass = sizeClassOf(size, capacity);
    if (void* reused = m_free[sizeClass]) {
        m_free[sizeClass] = *static_cast<void**>(reused);
        return reused;
    }
    BlockHeader* header = static_cast<BlockHeader*>(cut(sizeof(BlockHeader) + capacity));
    header->sizeClass = sizeClass;
    return header + 1;
}

void HTMLParserArena::deallocate(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->sizeClass == largeClass) {
        LargeBlock* large = reinterpret_cast<LargeBlock*>(header + 1) - 1;
        if (large->previous)
            large->previous->next = large->next;
        else
            m_large = large->next;
        if (large->next)
            large->next->previous = large->previous;
        fastFree(large);
        return;
    }
    *static_cast<void**>(block) = m_free[header->sizeClass];
    m_free[header->sizeClass] = block;
}

} // namespace WebCore
