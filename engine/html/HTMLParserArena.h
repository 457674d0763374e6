#pragma once

#include "engine/wtf/FastMalloc.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <gumbo.h>

namespace WebCore {

// The memory of one gumbo parse. Blocks are cut from chunks and a freed block is kept for the
// next request of its size, since gumbo frees and reallocates many small buffers as it grows
// them; the whole parse tree goes in one loop over the chunks instead of gumbo's recursive
// teardown, which a deeply nested page would run off the stack. A failed allocation ends the
// parse: gumbo cannot go on without the block it asked for.
class HTMLParserArena {
    WTF_MAKE_FAST_ALLOCATED;

public:
    HTMLParserArena() = default;
    ~HTMLParserArena();
    HTMLParserArena(const HTMLParserArena&) = delete;
    HTMLParserArena& operator=(const HTMLParserArena&) = delete;

    // Gumbo's default options with this arena's allocator and no error records.
    GumboOptions options();
    // Runs gumbo on the text; null when an allocation failed.
    GumboOutput* parse(const GumboOptions&, const char* utf8, size_t length);
    bool failed() const { return m_failed; }

private:
    struct Chunk;
    struct LargeBlock;

    static void* allocate(void* arena, size_t);
    static void deallocate(void* arena, void* block);
    void* allocate(size_t);
    void deallocate(void* block);
    void* cut(size_t total);
    [[noreturn]] void fail();

    static constexpr unsigned largeClass = 0xFFFFFFFF;

    Chunk* m_chunks { nullptr };
    unsigned char* m_cursor { nullptr };
    unsigned char* m_end { nullptr };
    size_t m_nextChunkSize { 8 * 1024 };
    LargeBlock* m_large { nullptr };
    // Freed blocks by size class: 16-byte steps up to 1 KB, then powers of two up to 64 KB.
    void* m_free[64 + 6] {};
    bool m_failed { false };
    std::jmp_buf m_unwind;
};

} // namespace WebCore
