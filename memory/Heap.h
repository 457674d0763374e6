/*
 * One heap instance: a boundary-tagged allocator with small bins, tree bins, a designated
 * victim, a top chunk and a list of segments. Its system memory comes only from the instance's
 * segment allocator. Every chunk head word carries the owning instance id in bits 26 to 31, so
 * a block can be returned to its heap from anywhere.
 *
 * An all-zero Heap is a free instance slot; the heap's own state is set up on its first
 * allocation.
 */
#ifndef WMM_HEAP_H
#define WMM_HEAP_H

#include "memory/WMMTypes.h"

namespace WMM {

class SysAllocator;

// The mallinfo record of one heap.
struct HeapInfo {
    size_t arena; // bytes taken from the segment allocator
    size_t ordblks; // free chunks
    size_t smblks;
    size_t hblks;
    size_t hblkhd;
    size_t usmblks; // highest arena
    size_t fsmblks;
    size_t uordblks; // bytes in use
    size_t fordblks; // bytes free
    size_t keepcost; // top chunk size
};

class Heap {
public:
    // Chunk sizes live in bits 0 to 25 of the head word, so no chunk reaches 64 MB.
    static constexpr unsigned s_instanceShift = 26;
    static constexpr size_t s_maxRequest = (size_t(1) << s_instanceShift) - 256;

    // Makes this free slot the heap of `id`, fed by `sysAllocator` in `granularity` steps.
    void setup(InstanceId, SysAllocator*, size_t granularity);

    SysAllocator* sysAllocator() const { return m_sysAllocator; }
    bool isLive() const { return m_sysAllocator; }

    void* allocate(size_t bytes);
    void* allocateZeroed(size_t count, size_t size);
    void* allocateAligned(size_t alignment, size_t bytes);
    // `mem` must belong to this heap (see instanceOf).
    void deallocate(void* mem);
    void* reallocate(void* mem, size_t bytes);

    // The instance id stored in the head word of the block's chunk.
    static InstanceId instanceOf(const void* mem)
    {
        const size_t* head = static_cast<const size_t*>(mem) - 1;
        return static_cast<InstanceId>((*head >> s_instanceShift) & 0x3F);
    }
    // Bytes the block can hold.
    static size_t usableSize(const void* mem);

    // Free bytes inside the heap: top plus its footer plus every free chunk, stopping once
    // `limit` is reached; `largest` receives the largest free chunk seen.
    size_t freeBytes(size_t limit = size_t(-1), size_t* largest = nullptr) const;
    HeapInfo info() const;
    // Writes the three-line malloc statistics to the error stream.
    void printStats() const;
    // Walks every segment, bin and tree and verifies their invariants; reports each broken
    // one through the assertion report and answers the number found.
    unsigned check() const;
    // Releases top memory above `pad` and wholly free segments to the segment allocator.
    bool trim(size_t pad);

    struct Chunk;
    struct TreeChunk;
    struct Segment {
        char* base;
        size_t size;
        Segment* next;
    };

private:
    static constexpr unsigned s_smallBins = 64;
    static constexpr unsigned s_treeBins = 32;

    bool isInitialized() const { return m_top; }
    Chunk* smallBinAt(unsigned index) { return reinterpret_cast<Chunk*>(&m_smallBins[index << 1]); }
    const Chunk* smallBinAt(unsigned index) const { return reinterpret_cast<const Chunk*>(&m_smallBins[index << 1]); }
    TreeChunk** treeBinAt(unsigned index) { return &m_treeBins[index]; }
    bool okAddress(const void* p) const { return static_cast<const char*>(p) >= m_leastAddr; }

    void* mallocChunk(size_t nb);
    void* mallocSmallFromTree(size_t nb);
    void* mallocLargeFromTree(size_t nb);
    void* takeTreeChunk(TreeChunk*, size_t nb, size_t rsize, bool remainderBecomesVictim);
    void* systemAllocate(size_t nb);
    char* moreCore(ptrdiff_t);
    void initTop(Chunk*, size_t);
    void initBins();
    void addSegment(char* base, size_t);
    Segment* segmentHolding(const char*);
    const Segment* segmentHolding(const char*) const;
    size_t releaseUnusedSegments();
    bool releaseIfWholeSegment(Chunk*, size_t);
    void disposeChunk(Chunk*, size_t);
    Chunk* tryReallocChunk(Chunk*, size_t nb);

    void insertSmallChunk(Chunk*, size_t);
    void unlinkSmallChunk(Chunk*, size_t);
    void unlinkFirstSmallChunk(Chunk* bin, Chunk*, unsigned index);
    void insertLargeChunk(TreeChunk*, size_t);
    void unlinkLargeChunk(TreeChunk*);
    void insertChunk(Chunk*, size_t);
    void unlinkChunk(Chunk*, size_t);
    void replaceDesignatedVictim(Chunk*, size_t);

    void setInUse(Chunk*, size_t);
    void setInUseAndPrevInUse(Chunk*, size_t);
    void setSizeAndPrevInUseOfInUseChunk(Chunk*, size_t);
    void setSizeAndPrevInUseOfFreeChunk(Chunk*, size_t);
    void setFreeWithPrevInUse(Chunk*, size_t, Chunk* next);

    void corruptionError() const;
    void usageError(const void*) const;

    unsigned checkAnyChunk(const Chunk*) const;
    unsigned checkTopChunk(const Chunk*) const;
    unsigned checkInUseChunk(const Chunk*) const;
    unsigned checkFreeChunk(const Chunk*) const;
    unsigned checkMallocedChunk(const void* mem, size_t) const;
    unsigned checkTree(const TreeChunk*) const;
    unsigned checkTreeBin(unsigned) const;
    unsigned checkSmallBin(unsigned) const;
    bool binFind(const Chunk*) const;
    unsigned traverseAndCheck(size_t& sum) const;

    uint64_t m_smallMap;
    uint32_t m_treeMap;
    size_t m_dvSize;
    size_t m_topSize;
    char* m_leastAddr;
    Chunk* m_dv;
    Chunk* m_top;
    size_t m_trimCheck;
    size_t m_releaseChecks;
    size_t m_magic;
    Chunk* m_smallBins[(s_smallBins + 1) * 2];
    TreeChunk* m_treeBins[s_treeBins];
    size_t m_footprint;
    size_t m_maxFootprint;
    size_t m_headBits; // the instance id, shifted into place in every head word
    size_t m_granularity;
    Segment m_seg;
    SysAllocator* m_sysAllocator;
};

} // namespace WMM

#endif
