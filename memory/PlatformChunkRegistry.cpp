/*
 * Tracks the blocks held from the platform in a linked list with a 32-bit running total. take
 * pushes an entry, giveBack finds it again by the block's start address, and isLowOnMemory judges
 * either the total or the platform's own figures, depending on the mode given to create.
 */
#include "memory/PlatformChunkRegistry.h"

#include "memory/WMMAssert.h"
#include "memory/WMMPlatform.h"
#include "memory/WMMSanitizer.h"

#include <string.h>

namespace WMM {

PlatformChunkRegistry* PlatformChunkRegistry::m_instance = nullptr;

// Creates the registry; answers false when it exists already or cannot be allocated.
bool PlatformChunkRegistry::create(int32_t mode)
{
    WMM_ASSERT(!m_instance, "0 == m_instance");
    if (m_instance)
        return false;
    m_instance = new PlatformChunkRegistry;
    if (!m_instance)
        return false;
    m_instance->m_mode = static_cast<int8_t>(mode);
    return true;
}

// Gives back every chunk still registered, then the registry itself.
void PlatformChunkRegistry::destroy()
{
    if (!m_instance)
        return;
    while (m_instance->m_entries)
        m_instance->giveBack(m_instance->m_entries->memory);
    delete m_instance;
    m_instance = nullptr;
}

void* PlatformChunkRegistry::take(size_t bytes)
{
    // Subtracting on the right keeps the total from wrapping: with 0xFFF00000 held, only 0xFFFFF
    // remain, so a request of 0x100000 is refused.
    if (!bytes || bytes > UINT32_MAX - m_totalBytes)
        return nullptr;
    if (m_mode == WMM_MODE_FIXED_BUDGET && bytes > s_fixedBudgetMaxChunk)
        return nullptr;
    Entry* entry = new Entry;
    if (!entry)
        return nullptr;
    void* memory = QVBalMemAllocIfAvailable(bytes);
    if (!memory) {
        delete entry;
        return nullptr;
    }
    entry->memory = memory;
    entry->size = bytes;
    entry->next = m_entries;
    m_entries = entry;
    m_totalBytes += static_cast<uint32_t>(bytes);
    QVBalDebug(QVBAL_TRACE_ERROR, "WMM : Total %u bytes allocated from platform, current = %u bytes\n", m_totalBytes,
        static_cast<uint32_t>(bytes));
    return memory;
}

void PlatformChunkRegistry::giveBack(void* memory)
{
    // link addresses the pointer that leads to the entry, so unlinking the head needs no special
    // case.
    Entry** link = &m_entries;
    while (*link && (*link)->memory != memory)
        link = &(*link)->next;
    WMM_ASSERT(*link, "0");
    if (!*link)
        return;
    Entry* entry = *link;
    *link = entry->next;
    m_totalBytes -= static_cast<uint32_t>(entry->size);
    QVBalDebug(QVBAL_TRACE_ERROR, "WMM : Total %u bytes allocated from platform, current = -%u bytes\n", m_totalBytes,
        static_cast<uint32_t>(entry->size));
    // Poison left on parts of the block must be lifted before the fill writes over them.
    unpoisonMemory(memory, entry->size);
    memset(memory, 0xFF, entry->size);
    QVBalMemFree(memory);
    delete entry;
}

bool PlatformChunkRegistry::isLowOnMemory() const
{
    if (m_mode == WMM_MODE_FIXED_BUDGET)
        return m_totalBytes >= s_fixedBudgetLimit;
    size_t total = QVBalMemGetTotalSize();
    size_t used = QVBalMemGetUsedSize();
    size_t free = used < total ? total - used : 0;
    // Low means under about 19 percent free: of 100 MB, less than 19 MB. Usage at or above the
    // total counts as zero free.
    return free < total * (1.0 - 0.81);
}

} // namespace WMM
