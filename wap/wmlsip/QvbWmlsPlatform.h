/*
 * Platform wrappers used by the WMLScript engine: trace output, assertion reports, platform
 * memory and text conversion. Until the platform layer's own library is in the tree these are
 * thin local stand-ins with the same calls; they trace to stderr when QVB_WMLS_TRACE is set.
 */
#ifndef QVB_WMLS_PLATFORM_H
#define QVB_WMLS_PLATFORM_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define QVBAL_TRACE_DEBUG 136
#define QVBAL_TRACE_ERROR 184

/* Prints one trace line on a channel. */
static inline void QVBalDebug(int channel, const char* format, ...)
{
    static int enabled = -1;
    if (enabled < 0)
        enabled = getenv("QVB_WMLS_TRACE") ? 1 : 0;
    if (!enabled || !format)
        return;
    va_list args;
    va_start(args, format);
    fprintf(stderr, "[%d] ", channel);
    vfprintf(stderr, format, args);
    va_end(args);
}

/* Reports an assertion; the caller continues afterwards. */
static inline void QVBalAssert(int level, const char* kind, const char* expression, const char* path, int line)
{
    fprintf(stderr, "%s(%d): %s \"%s\" at %s:%d\n", kind, level, kind, expression, path, line);
}

/* Zero-filled allocation of count * size bytes; null for 0 bytes or on failure. */
static inline void* QVBalMemCalloc(size_t count, size_t size)
{
    if (!count || !size)
        return NULL;
    return calloc(count, size);
}

/* Allocation of n bytes; null for 0 bytes. */
static inline void* QVBalMemAlloc(size_t n)
{
    return n ? malloc(n) : NULL;
}

/* Resizes a block. */
static inline void* QVBalMemRealloc(void* block, size_t n)
{
    return realloc(block, n);
}

/* Frees a block. */
static inline void QVBalMemFree(void* block)
{
    free(block);
}

#endif
