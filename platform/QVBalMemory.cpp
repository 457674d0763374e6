/*
 * Platform memory wrappers: heap 0 of the memory service, the heap figures and the 64 KB
 * block service. Calls carry this file's fixed source tag, not the caller's.
 */
#include "platform/QVBalMemory.h"

#include "krt/KrtCLibService.h"
#include "krt/KrtMemoryService.h"
#include "platform/QVBalService.h"

static const char kQVBalMemTag[] = "Src\\KRT\\QVBalMemoryKrt.cpp";

/* The memory service, or null. */
static const KrtMemoryService* QVBalMemService(void)
{
    return QVBAL_GROUP(KrtMemoryService, KRT_GROUP_MEMORY);
}

/* n bytes of heap 0, or null (always for 0 bytes). */
void* QVBalMemAlloc(size_t n)
{
    const KrtMemoryService* mem = QVBalMemService();
    if (!n || !mem || !mem->Alloc)
        return 0;
    return mem->Alloc(0, n, kQVBalMemTag, __LINE__);
}

/* n bytes when the largest free block holds them, else null without asking the allocator. */
void* QVBalMemAllocIfAvailable(size_t n)
{
    if (!n || QVBalMemGetLargestFreeBlock() < n)
        return 0;
    return QVBalMemAlloc(n);
}

/* A zeroed block of count x size bytes, or null. */
void* QVBalMemCalloc(size_t count, size_t size)
{
    const KrtMemoryService* mem = QVBalMemService();
    if (!mem || !mem->Calloc)
        return 0;
    return mem->Calloc(0, count, size, kQVBalMemTag, __LINE__);
}

/* The block resized to n bytes, or null (the old block then stays valid). */
void* QVBalMemRealloc(void* block, size_t n)
{
    const KrtMemoryService* mem = QVBalMemService();
    if (!mem || !mem->Realloc)
        return 0;
    return mem->Realloc(0, block, n, kQVBalMemTag, __LINE__);
}

/* Frees a block of heap 0; null is ignored. */
void QVBalMemFree(void* block)
{
    const KrtMemoryService* mem = QVBalMemService();
    if (!block || !mem || !mem->Free)
        return;
    mem->Free(0, block, kQVBalMemTag, __LINE__);
}

/* The largest block heap 0 can hand out now. */
size_t QVBalMemGetLargestFreeBlock(void)
{
    const KrtMemoryService* mem = QVBalMemService();
    return mem && mem->GetLargestFreeBlock ? mem->GetLargestFreeBlock(0) : 0;
}

/* Total bytes of heap 0. */
size_t QVBalMemGetTotalSize(void)
{
    const KrtMemoryService* mem = QVBalMemService();
    size_t total = 0;
    if (mem && mem->GetHeapInfo)
        mem->GetHeapInfo(0, &total, 0);
    return total;
}

/* Used bytes of heap 0. */
size_t QVBalMemGetUsedSize(void)
{
    const KrtMemoryService* mem = QVBalMemService();
    size_t used = 0;
    if (mem && mem->GetHeapInfo)
        mem->GetHeapInfo(0, 0, &used);
    return used;
}

/* A block of whole 64 KB units, or null. */
void* QVBalAllocVMBlock(size_t n)
{
    const KrtMemoryService* mem = QVBalMemService();
    return mem && mem->AllocVMBlock ? mem->AllocVMBlock(n) : 0;
}

/* Returns a 64 KB-unit block. */
void QVBalFreeVMBlock(void* block)
{
    const KrtMemoryService* mem = QVBalMemService();
    if (block && mem && mem->FreeVMBlock)
        mem->FreeVMBlock(block);
}

/* Bytes still free in the block service. */
size_t QVBalGetFreeVMSize(void)
{
    const KrtMemoryService* mem = QVBalMemService();
    return mem && mem->GetFreeVMSize ? mem->GetFreeVMSize() : 0;
}

/* Start hook of the module's memory; nothing to prepare. */
void QVBalMemInit(void)
{
}

/* End hook of the module's memory; nothing to release. */
void QVBalMemExit(void)
{
}

/* Copies n bytes through the C-library service; nothing for n below 1. Returns dest. */
void* QVBalMemCopy(void* dest, const void* src, int32_t n)
{
    const KrtCLibService* clib = QVBAL_GROUP(KrtCLibService, KRT_GROUP_CLIB);
    if (n < 1 || !dest || !src || !clib || !clib->Memcpy)
        return dest;
    return clib->Memcpy(dest, src, (size_t)n, kQVBalMemTag, __LINE__);
}

/* Fills n bytes through the C-library service; nothing for n below 1. Returns dest. */
void* QVBalMemSet(void* dest, int value, int32_t n)
{
    const KrtCLibService* clib = QVBAL_GROUP(KrtCLibService, KRT_GROUP_CLIB);
    if (n < 1 || !dest || !clib || !clib->Memset)
        return dest;
    return clib->Memset(dest, value, (size_t)n, kQVBalMemTag, __LINE__);
}

/* A hook that does nothing. */
void QVBalMemoryNop(void*)
{
}
