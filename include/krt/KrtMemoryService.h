/*
 * Memory service (group 7): the platform heap (heap 0 in every call) and the 64 KB block
 * service. Every heap call carries a source position for the platform's records.
 */
#ifndef KRT_MEMORY_SERVICE_H
#define KRT_MEMORY_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KRT_VM_BLOCK_SIZE 65536

typedef struct KrtMemoryService {
    KRT_RESERVED_SLOTS(0, 12);
    /* Blocks of whole 64 KB units (the size is rounded up), aligned to 64 KB; null when short. */
    void* (*AllocVMBlock)(size_t size); /* slot 12 */
    void (*FreeVMBlock)(void* block); /* slot 16 */
    /* Bytes still free in the block service. */
    size_t (*GetFreeVMSize)(void); /* slot 20 */
    /* Heap allocation; null when the heap cannot hold it. */
    void* (*Alloc)(int32_t heap, size_t size, const char* file, int32_t line); /* slot 24 */
    void (*Free)(int32_t heap, void* block, const char* file, int32_t line); /* slot 28 */
    void* (*Calloc)(int32_t heap, size_t count, size_t size, const char* file, int32_t line); /* slot 32 */
    /* Resizes (a null block allocates); null on failure, the old block then stays valid. */
    void* (*Realloc)(int32_t heap, void* block, size_t size, const char* file, int32_t line); /* slot 36 */
    /* The largest block the heap can hand out now. */
    size_t (*GetLargestFreeBlock)(int32_t heap); /* slot 40 */
    /* Total and used bytes of the heap through non-null pointers; 1 on success. */
    int32_t (*GetHeapInfo)(int32_t heap, size_t* total, size_t* used); /* slot 44 */
} KrtMemoryService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtMemoryService, AllocVMBlock, 12);
KRT_CHECK_SLOT(KrtMemoryService, GetFreeVMSize, 20);
KRT_CHECK_SLOT(KrtMemoryService, Alloc, 24);
KRT_CHECK_SLOT(KrtMemoryService, Realloc, 36);
KRT_CHECK_SLOT(KrtMemoryService, GetHeapInfo, 44);
#endif

#endif
