/*
 * Hands out host memory while keeping the books of a bounded heap. Ordinary blocks and 64 KB
 * blocks have separate maps from address to size and separate totals, so neither uses up the
 * other's room. An address missing from the matching map is refused.
 */
#include "sim/SimMemory.h"

#include "krt/KrtMemoryService.h"

#include <cstdlib>
#include <cstring>

namespace krtsim {

Heap::Heap(size_t heapSize, size_t vmSize)
    : m_total(heapSize)
    , m_vmTotal(vmSize / KRT_VM_BLOCK_SIZE * KRT_VM_BLOCK_SIZE)
{
}

Heap::~Heap()
{
    // Whatever the module left behind belongs to the platform that goes away now.
    for (auto& block : m_blocks)
        std::free(block.first);
    for (auto& block : m_vmBlocks)
        std::free(block.first);
}

// Only asks whether size fits; callers add to m_used once the host has delivered. Each call uses
// up one forced failure if any is left.
bool Heap::take(size_t size)
{
    if (m_failNext > 0) {
        --m_failNext;
        return false;
    }
    return size <= m_total - m_used;
}

void* Heap::alloc(size_t size)
{
    if (!take(size))
        return nullptr;
    // A zero-size request still gets an address of its own, counted as 0 bytes.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    m_blocks[block] = size;
    m_used += size;
    return block;
}

void* Heap::calloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void* block = alloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

void* Heap::realloc(void* block, size_t size)
{
    if (!block)
        return alloc(size);
    auto it = m_blocks.find(block);
    if (it == m_blocks.end())
        return nullptr;
    if (!size) {
        free(block);
        return nullptr;
    }
    size_t old = it->second;
    // Only the growth must fit: from 100 to 150 bytes asks for 50. Shrinking skips take(), so it
    // uses up no forced failure.
    if (size > old && !take(size - old))
        return nullptr;
    void* grown = std::realloc(block, size);
    if (!grown)
        return nullptr;
    // The old address is gone: its entry goes by iterator, never by its value.
    m_blocks.erase(it);
    m_blocks[grown] = size;
    m_used = m_used - old + size;
    return grown;
}

bool Heap::free(void* block)
{
    auto it = m_blocks.find(block);
    if (it == m_blocks.end())
        return false;
    m_used -= it->second;
    m_blocks.erase(it);
    std::free(block);
    return true;
}

void* Heap::allocVM(size_t size)
{
    // Rounds up to whole blocks. Size 0, and a size so large that the sum wraps, both come out as
    // 0 and are refused below.
    size_t rounded = (size + KRT_VM_BLOCK_SIZE - 1) / KRT_VM_BLOCK_SIZE * KRT_VM_BLOCK_SIZE;
    if (!rounded || rounded > m_vmTotal - m_vmUsed)
        return nullptr;
    void* block = std::aligned_alloc(KRT_VM_BLOCK_SIZE, rounded);
    if (!block)
        return nullptr;
    m_vmBlocks[block] = rounded;
    m_vmUsed += rounded;
    return block;
}

bool Heap::freeVM(void* block)
{
    auto it = m_vmBlocks.find(block);
    if (it == m_vmBlocks.end())
        return false;
    m_vmUsed -= it->second;
    m_vmBlocks.erase(it);
    std::free(block);
    return true;
}

} // namespace krtsim
