/*
 * The segment allocator of one heap instance. It carves platform chunks into equal segments
 * (a quarter of the instance's chunk size) and hands out runs of whole segments, which the
 * heap uses as its system memory. After each committed growth it keeps a reserve of three
 * free segments; that refill may ask the memory collector for memory, so it runs only once
 * the heap call that grew has returned (runPendingRefills).
 */
#ifndef WMM_SYS_ALLOCATOR_H
#define WMM_SYS_ALLOCATOR_H

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

namespace WMM {

// One platform chunk of an instance and the use of its segments.
struct SegmentChunk : PlatformAllocator {
    static constexpr uint32_t s_mapBits = 64;

    void* m_chunk;
    uint32_t m_maxSegments;
    uint32_t m_granularity;
    uint64_t m_allocMap; // bit i set: segment i in use
    uint64_t m_continuationMap; // bit i set: segment i is followed by another of its run
    SegmentChunk* m_next;

    char* begin() const { return static_cast<char*>(m_chunk); }
    char* end() const { return begin() + size_t(m_maxSegments) * m_granularity; }
    bool holds(const void* address) const { return address >= begin() && address < end(); }
    uint32_t freeSegments() const;
    // Index of the lowest run of `count` free segments, or -1.
    int findRun(uint32_t count) const;
};

class SysAllocator : public PlatformAllocator {
public:
    static constexpr uint32_t s_reserveSegments = 3;
    static constexpr size_t s_trialLimit = 0x200000;

    static size_t chunkSizeForKind(uint8_t kind);
    static size_t granularityForKind(uint8_t kind);

    // A segment allocator with one first chunk, or null when the platform refuses it.
    static SysAllocator* create(uint8_t kind);
    // Gives every chunk back and deletes the allocator.
    void destroy();

    int32_t addRef() { return ++m_refCount; }
    int32_t releaseRef() { return --m_refCount; }
    int32_t refCount() const { return m_refCount; }

    // The start of a run of whole segments covering `size`, or null. With `commit` the
    // reserve is refilled once the current heap call has returned.
    void* allocate(size_t size, bool commit);
    // Frees the segments of a range handed out before; with `freeEmptyChunk` a chunk left
    // empty goes back to the platform.
    void release(void* address, size_t size, bool freeEmptyChunk);
    // How much of `size` (plus two segments with `headroom`) can be supplied.
    size_t available(size_t size, bool trial, bool headroom);

    size_t freeBytes() const;
    size_t heldBytes() const;
    size_t granularity() const { return granularityForKind(m_kind); }
    size_t chunkSize() const { return chunkSizeForKind(m_kind); }
    uint8_t kind() const { return m_kind; }
    void* currentEnd() const { return m_currentEnd; }
    const SegmentChunk* chunks() const { return m_chunkHead; }
    // Verifies the segment maps; answers the number of faults reported.
    unsigned check() const;

    // Keeps three free segments, asking the collector and entering the out-of-memory state
    // when it cannot.
    void refillReserve();
    // Runs the refills that committed growths left pending; does nothing inside a refill.
    static void runPendingRefills();
    static bool hasPendingRefills() { return s_pendingHead; }

    // Enters the out-of-memory state: posts BAL_EVENT_OUT_OF_MEMORY and tells both notifiers,
    // once per episode.
    static void setAllocatorInOOMState();

private:
    size_t roundToSegments(size_t) const;
    SegmentChunk* newChunk(size_t size);
    void appendChunk(SegmentChunk*);
    void deleteChunk(SegmentChunk*);
    void* allocateFromChunks(uint32_t segments);
    void schedulePendingRefill();
    void cancelPendingRefill();

    static SysAllocator* s_pendingHead;
    static bool s_refilling;

    int32_t m_refCount { 1 };
    SegmentChunk* m_chunkHead { nullptr };
    uint8_t m_kind { 0 };
    char* m_currentEnd { nullptr };
    bool m_refillPending { false };
    SysAllocator* m_nextPending { nullptr };
};

} // namespace WMM

#endif
