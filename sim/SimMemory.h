// The platform heap: a bounded heap with exact total, used and largest-free figures, and the
// 64 KB block service. Blocks come from the host allocator (so sanitizers see every block);
// the bound is enforced by accounting. Used bytes count the sizes asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace krtsim {

class Heap {
public:
    Heap(size_t heapSize, size_t vmSize);
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    void* alloc(size_t size);
    void* calloc(size_t count, size_t size);
    // Null on failure (the old block stays); a null block allocates; size 0 frees and gives null.
    void* realloc(void* block, size_t size);
    // False for a block the heap did not hand out (nothing is freed then).
    bool free(void* block);
    bool owns(const void* block) const { return m_blocks.count(const_cast<void*>(block)) != 0; }

    size_t total() const { return m_total; }
    size_t used() const { return m_used; }
    size_t largestFree() const { return m_total - m_used; }
    size_t blockCount() const { return m_blocks.size(); }
    // Changes the bound (never below what is used).
    void setTotal(size_t total) { m_total = total < m_used ? m_used : total; }
    // Makes the next `count` allocations fail whatever their size.
    void failNext(int count) { m_failNext = count; }

    // The 64 KB block service.
    void* allocVM(size_t size);
    bool freeVM(void* block);
    size_t vmTotal() const { return m_vmTotal; }
    size_t vmFree() const { return m_vmTotal - m_vmUsed; }

private:
    bool take(size_t size);
    size_t m_total;
    size_t m_used = 0;
    int m_failNext = 0;
    std::unordered_map<void*, size_t> m_blocks;
    size_t m_vmTotal;
    size_t m_vmUsed = 0;
    std::unordered_map<void*, size_t> m_vmBlocks;
};

} // namespace krtsim
