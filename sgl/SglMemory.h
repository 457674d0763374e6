// The memory the 2D library's decoders take. The port routes it to the platform heap; until
// then the C library's allocator serves.
#pragma once

#include <cstddef>

struct SglMemoryProcs {
    void* (*alloc)(size_t);
    void* (*realloc)(void*, size_t);
    void (*free)(void*);
};

// Installs the allocation functions (null restores the C library's).
void SglSetMemoryProcs(const SglMemoryProcs*);
// The functions in use now; a block must be freed with the procs that allocated it.
const SglMemoryProcs& SglGetMemoryProcs();

// A block of n bytes from the current procs, null when memory is short (never for n 0).
void* sgl_malloc(size_t n);
void* sgl_realloc(void* block, size_t n);
void sgl_free(void* block);
