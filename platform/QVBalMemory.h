/*
 * Platform memory: heap 0 of the platform's memory service, its figures, and the 64 KB block
 * service of the script heap.
 */
#ifndef QVBAL_MEMORY_H
#define QVBAL_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Null for 0 bytes or when the heap cannot hold n bytes. */
void* QVBalMemAlloc(size_t n);
/* Allocates only when n is not 0 and the largest free block holds n bytes; else null. */
void* QVBalMemAllocIfAvailable(size_t n);
void* QVBalMemCalloc(size_t count, size_t size);
/* Null on failure; the old block then stays valid. */
void* QVBalMemRealloc(void* block, size_t n);
void QVBalMemFree(void* block);
size_t QVBalMemGetLargestFreeBlock(void);
size_t QVBalMemGetTotalSize(void);
size_t QVBalMemGetUsedSize(void);
void* QVBalAllocVMBlock(size_t n);
void QVBalFreeVMBlock(void* block);
size_t QVBalGetFreeVMSize(void);
/* Start and end hooks of the module's memory (attach; after the engine-exit event). */
void QVBalMemInit(void);
void QVBalMemExit(void);
/* Copies nothing for n below 1. */
void* QVBalMemCopy(void* dest, const void* src, int32_t n);
/* Fills nothing for n below 1. */
void* QVBalMemSet(void* dest, int value, int32_t n);
void QVBalMemoryNop(void* p);

#ifdef __cplusplus
}
#endif

#endif
