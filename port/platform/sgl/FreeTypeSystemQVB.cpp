// FreeType's memory over the platform heap: FreeType allocates nothing by itself.
#include "platform/QVBalMemory.h"
#include "sgl/SglFontHost.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

static void* ftAlloc(FT_Memory, long size)
{
    // FreeType takes null as a failed allocation, so a size of zero or less is refused without
    // asking the heap.
    return size > 0 ? QVBalMemAlloc(static_cast<size_t>(size)) : nullptr;
}

static void ftFree(FT_Memory, void* block)
{
    if (block)
        QVBalMemFree(block);
}

static void* ftRealloc(FT_Memory, long, long newSize, void* block)
{
    // The old size is not needed by the platform call. A negative new size is passed as zero.
    return QVBalMemRealloc(block, newSize > 0 ? static_cast<size_t>(newSize) : 0);
}

FT_MemoryRec_* SglFontHost::NewFTMemory()
{
    // The record comes from the same heap as the blocks it hands out and must go back through
    // DoneFTMemory.
    FT_Memory memory = static_cast<FT_Memory>(QVBalMemAlloc(sizeof(FT_MemoryRec_)));
    if (!memory)
        return nullptr;
    memory->user = nullptr;
    memory->alloc = ftAlloc;
    memory->free = ftFree;
    memory->realloc = ftRealloc;
    return memory;
}

void SglFontHost::DoneFTMemory(FT_MemoryRec_* memory)
{
    if (memory)
        QVBalMemFree(memory);
}
