// Allocation hooks of the 2D library's decoders.
#include "sgl/SglMemory.h"

#include <cstdlib>

// Routes the decoders' allocations through one table of three functions, which starts out as the C
// library's malloc, realloc and free.
static void* defaultAlloc(size_t n) { return std::malloc(n); }
static void* defaultRealloc(void* block, size_t n) { return std::realloc(block, n); }
static void defaultFree(void* block) { std::free(block); }

static const SglMemoryProcs s_defaultProcs = { defaultAlloc, defaultRealloc, defaultFree };
static SglMemoryProcs s_procs = s_defaultProcs;

void SglSetMemoryProcs(const SglMemoryProcs* procs)
{
    // A table with a null entry is refused as a whole, so blocks are not allocated by one heap and
    // freed by another.
    s_procs = procs && procs->alloc && procs->realloc && procs->free ? *procs : s_defaultProcs;
}

const SglMemoryProcs& SglGetMemoryProcs() { return s_procs; }

void* sgl_malloc(size_t n) { return s_procs.alloc(n ? n : 1); }

void* sgl_realloc(void* block, size_t n) { return s_procs.realloc(block, n ? n : 1); }

void sgl_free(void* block)
{
    if (block)
        s_procs.free(block);
}
