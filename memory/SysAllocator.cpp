/*
 * Supplies a heap instance with runs of equal segments cut from registry chunks, tracking their
 * use in 64-bit maps. allocate searches the chunks in list order and adds a chunk when no run
 * fits; release clears the bits and can return emptied chunks. A committed growth only queues its
 * allocator on a list shared by all instances. runPendingRefills later drains that list, and
 * refillReserve then restores the free reserve, turning to the collector and finally to the
 * out-of-memory state.
 */
#include "memory/SysAllocator.h"

#include "memory/Allocator.h"
#include "memory/MemoryState.h"
#include "memory/PlatformChunkRegistry.h"
#include "memory/WMMAssert.h"
#include "memory/WMMPlatform.h"
#include "memory/WMMSanitizer.h"

namespace WMM {

// Linked through m_nextPending; m_refillPending keeps an allocator from being queued twice.
SysAllocator* SysAllocator::s_pendingHead = nullptr;
bool SysAllocator::s_refilling = false;

static inline uint64_t runMask(uint32_t count, uint32_t index)
{
    // Shifting a 64-bit value by 64 is undefined, so a full map is a case of its own. Count 3 at
    // index 2 gives binary 11100; count 0 gives an empty mask.
    uint64_t bits = count >= 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1);
    return bits << index;
}

uint32_t SegmentChunk::freeSegments() const
{
    return m_chunk ? m_maxSegments - static_cast<uint32_t>(__builtin_popcountll(m_allocMap)) : 0;
}

int SegmentChunk::findRun(uint32_t count) const
{
    if (!m_chunk || !count || count > m_maxSegments)
        return -1;
    // A bit that survives ANDing the next count-1 shifted copies starts a free run.
    uint64_t free = ~m_allocMap & runMask(m_maxSegments, 0);
    uint64_t starts = free;
    // With four segments and only segment 1 used, free is 1101. For a count of 2, ANDing with 0110
    // leaves 0100, so the run starts at segment 2. Zeros shifted in from above keep a run from
    // crossing the chunk's end.
    for (uint32_t shift = 1; shift < count && starts; ++shift)
        starts &= free >> shift;
    // __builtin_ctzll is undefined for zero, hence the test first.
    return starts ? __builtin_ctzll(starts) : -1;
}

size_t SysAllocator::chunkSizeForKind(uint8_t kind)
{
    switch (kind) {
    case WMM_KIND_SMALL:
        return 0x20000;
    case WMM_KIND_LARGE:
        return 0x200000;
    default:
        return 0x100000;
    }
}

size_t SysAllocator::granularityForKind(uint8_t kind)
{
    size_t granularity = chunkSizeForKind(kind) / 4;
    return granularity < 4 ? 4096 : granularity;
}

SysAllocator* SysAllocator::create(uint8_t kind)
{
    if (kind > WMM_KIND_LARGE)
        return nullptr;
    SysAllocator* allocator = new SysAllocator;
    if (!allocator)
        return nullptr;
    allocator->m_kind = kind;
    SegmentChunk* first = allocator->newChunk(allocator->chunkSize());
    if (!first) {
        delete allocator;
        return nullptr;
    }
    allocator->appendChunk(first);
    return allocator;
}

void SysAllocator::destroy()
{
    // The shared pending list would otherwise keep a pointer to this object after it is deleted.
    cancelPendingRefill();
    while (SegmentChunk* chunk = m_chunkHead) {
        m_chunkHead = chunk->m_next;
        deleteChunk(chunk);
    }
    delete this;
}

size_t SysAllocator::roundToSegments(size_t size) const
{
    size_t unit = granularity();
    if (!size)
        return unit;
    // With 0x8000-byte segments, 0x8001 becomes 0x10000; an exact multiple stays as it is.
    return (size + unit - 1) / unit * unit;
}

// A new chunk record for a request of `size`, its memory taken from the registry; null when
// the request needs more segments than one map holds or the platform refuses the memory.
SegmentChunk* SysAllocator::newChunk(size_t size)
{
    size_t unit = chunkSize();
    // Memory is taken in multiples of the chunk size. For the small kind, a request of 0x28000
    // takes 0x40000, which makes 8 segments of 0x8000.
    size_t bytes = size ? (size + unit - 1) / unit * unit : unit;
    size_t segments = bytes / granularity();
    // A result below the request means the rounding wrapped around.
    if (bytes < size || segments > SegmentChunk::s_mapBits)
        return nullptr;
    PlatformChunkRegistry* registry = PlatformChunkRegistry::instance();
    if (!registry)
        return nullptr;
    SegmentChunk* chunk = new SegmentChunk;
    if (!chunk)
        return nullptr;
    chunk->m_chunk = registry->take(bytes);
    chunk->m_maxSegments = static_cast<uint32_t>(segments);
    chunk->m_granularity = static_cast<uint32_t>(granularity());
    chunk->m_allocMap = 0;
    chunk->m_continuationMap = 0;
    chunk->m_next = nullptr;
    WMM_ASSERT(((8U) * sizeof(chunk->m_allocMap)) >= chunk->m_maxSegments, "((8U) * sizeof(m_allocMap)) >= m_maxSegments");
    // Tested before the null check below, so a chunk the registry refused can also start an
    // out-of-memory episode.
    if (registry->isLowOnMemory())
        setAllocatorInOOMState();
    if (!chunk->m_chunk) {
        delete chunk;
        return nullptr;
    }
    return chunk;
}

void SysAllocator::appendChunk(SegmentChunk* chunk)
{
    // Appending at the tail makes allocateFromChunks try older chunks first.
    SegmentChunk** link = &m_chunkHead;
    while (*link)
        link = &(*link)->m_next;
    *link = chunk;
}

void SysAllocator::deleteChunk(SegmentChunk* chunk)
{
    if (chunk->m_chunk) {
        // When the registry is already gone, its destroy has given back the memory, and only the
        // record is left to delete.
        if (PlatformChunkRegistry* registry = PlatformChunkRegistry::instance())
            registry->giveBack(chunk->m_chunk);
    }
    delete chunk;
}

void* SysAllocator::allocateFromChunks(uint32_t segments)
{
    for (SegmentChunk* chunk = m_chunkHead; chunk; chunk = chunk->m_next) {
        int index = chunk->findRun(segments);
        if (index < 0)
            continue;
        uint64_t mask = runMask(segments, static_cast<uint32_t>(index));
        WMM_ASSERT(!(chunk->m_allocMap & mask), "!(m_allocMap & ((((0x1L << (aNumOfSeg)) - 1)) << (aSegNum)))");
        chunk->m_allocMap |= mask;
        // The last segment's bit stays clear to mark the end of the run, which separates
        // neighbouring runs. Three segments at index 2 set bits 2 to 4 in the allocation map but
        // only 2 and 3 here.
        chunk->m_continuationMap |= runMask(segments - 1, static_cast<uint32_t>(index));
        return chunk->begin() + size_t(index) * chunk->m_granularity;
    }
    return nullptr;
}

void* SysAllocator::allocate(size_t size, bool commit)
{
    size = roundToSegments(size);
    size_t segments = size / granularity();
    if (segments > SegmentChunk::s_mapBits)
        return nullptr;
    void* address = allocateFromChunks(static_cast<uint32_t>(segments));
    if (!address) {
        SegmentChunk* chunk = newChunk(size);
        if (!chunk)
            return nullptr;
        appendChunk(chunk);
        // The new chunk was sized from the rounded request, so it has room for the whole run.
        address = allocateFromChunks(static_cast<uint32_t>(segments));
    }
    if (commit) {
        WMM_ASSERT(address, "retPtr");
        // Only queued, because the refill may call the collector, and heap calls made from inside
        // another heap call are refused.
        schedulePendingRefill();
    }
    if (address)
        m_currentEnd = static_cast<char*>(address) + size;
    return address;
}

void SysAllocator::release(void* address, size_t size, bool freeEmptyChunk)
{
    WMM_ASSERT(size, "0 != aSize");
    if (!size)
        return;
    size = roundToSegments(size);
    unpoisonMemory(address, size);
    char* cursor = static_cast<char*>(address);
    // A range the heap merged may run over into an adjacent chunk.
    while (size) {
        SegmentChunk** link = &m_chunkHead;
        while (*link && !(*link)->holds(cursor))
            link = &(*link)->m_next;
        SegmentChunk* chunk = *link;
        WMM_ASSERT(chunk, "0");
        if (!chunk)
            return;
        size_t offset = static_cast<size_t>(cursor - chunk->begin());
        WMM_ASSERT(!(offset % chunk->m_granularity), "0 == (offset % m_granularity)");
        uint32_t first = static_cast<uint32_t>(offset / chunk->m_granularity);
        uint32_t count = static_cast<uint32_t>(size / chunk->m_granularity);
        // Clips the range to this chunk. With four-segment chunks, freeing three segments from
        // segment 2 clears two here, and the next pass clears the third in the adjacent chunk.
        if (count > chunk->m_maxSegments - first)
            count = chunk->m_maxSegments - first;
        uint64_t mask = runMask(count, first);
        chunk->m_allocMap &= ~mask;
        chunk->m_continuationMap &= ~mask;
        // The segment before the range, if still in use, now ends its run.
        if (first)
            chunk->m_continuationMap &= ~(uint64_t(1) << (first - 1));
        cursor += size_t(count) * chunk->m_granularity;
        size -= size_t(count) * chunk->m_granularity;
        // The cursor and remaining size have already moved on, so the loop does not need the chunk
        // after it is deleted.
        if (freeEmptyChunk && !chunk->m_allocMap) {
            *link = chunk->m_next;
            deleteChunk(chunk);
        }
    }
    m_currentEnd = static_cast<char*>(address);
}

// A trial answers whether one contiguous run can be had, giving the size or 0. Otherwise the
// answer is a sum of free segments that may be scattered, and it can fall short of the request or
// exceed it. Both forms may add a chunk, which stays in the list for later use.
size_t SysAllocator::available(size_t size, bool trial, bool headroom)
{
    if (headroom)
        size += 2 * granularity();
    if (trial) {
        if (size >= s_trialLimit)
            return 0;
        // Both allocate and release move m_currentEnd, so it is saved around the probe.
        char* end = m_currentEnd;
        size_t whole = roundToSegments(size);
        void* address = allocate(whole, false);
        if (!address)
            return 0;
        release(address, whole, false);
        // A probe does not move the heap's break.
        m_currentEnd = end;
        return size;
    }
    // The list may be empty: a chunk left empty by a release goes back to the platform.
    size_t sum = 0;
    // Counting stops once the request is covered, so the sum may be less than all free bytes.
    for (SegmentChunk* chunk = m_chunkHead; chunk && sum < size; chunk = chunk->m_next)
        sum += size_t(chunk->freeSegments()) * chunk->m_granularity;
    if (sum >= size)
        return sum;
    PlatformChunkRegistry* registry = PlatformChunkRegistry::instance();
    // When memory is low, the shortfall is reported instead of taking another chunk.
    if (!registry || registry->isLowOnMemory())
        return sum;
    if (SegmentChunk* chunk = newChunk(size)) {
        appendChunk(chunk);
        sum += size_t(chunk->freeSegments()) * chunk->m_granularity;
    }
    return sum;
}

size_t SysAllocator::freeBytes() const
{
    size_t sum = 0;
    for (const SegmentChunk* chunk = m_chunkHead; chunk; chunk = chunk->m_next)
        sum += size_t(chunk->freeSegments()) * chunk->m_granularity;
    return sum;
}

size_t SysAllocator::heldBytes() const
{
    size_t sum = 0;
    for (const SegmentChunk* chunk = m_chunkHead; chunk; chunk = chunk->m_next) {
        if (chunk->m_chunk)
            sum += size_t(chunk->m_maxSegments) * chunk->m_granularity;
    }
    return sum;
}

unsigned SysAllocator::check() const
{
    unsigned failures = 0;
    for (const SegmentChunk* chunk = m_chunkHead; chunk; chunk = chunk->m_next) {
        uint64_t valid = runMask(chunk->m_maxSegments, 0);
        if (chunk->m_maxSegments > SegmentChunk::s_mapBits || chunk->m_granularity != granularity()) {
            WMM_REPORT("((8U) * sizeof(m_allocMap)) >= m_maxSegments");
            // Shifted right by one, the allocation map shows whether each segment's successor is
            // used. With map 0110, continuation 0010 passes, while 0100 fails because segment 3 is
            // free.
            ++failures;
        }
        // Continuation bits only inside used runs, and never on the last segment.
        if ((chunk->m_allocMap & ~valid) || (chunk->m_continuationMap & ~chunk->m_allocMap)
            || (chunk->m_continuationMap & ~(chunk->m_allocMap >> 1))) {
            WMM_REPORT("segment map of a chunk is inconsistent");
            ++failures;
        }
    }
    return failures;
}

void SysAllocator::schedulePendingRefill()
{
    if (m_refillPending)
        return;
    m_refillPending = true;
    m_nextPending = s_pendingHead;
    s_pendingHead = this;
}

void SysAllocator::cancelPendingRefill()
{
    if (!m_refillPending)
        return;
    SysAllocator** link = &s_pendingHead;
    while (*link && *link != this)
        link = &(*link)->m_nextPending;
    if (*link)
        *link = m_nextPending;
    m_refillPending = false;
    m_nextPending = nullptr;
}

// Collector allocations end in a nested call to this method, which returns at once and leaves
// their growth to the outer loop.
void SysAllocator::runPendingRefills()
{
    if (s_refilling)
        return;
    s_refilling = true;
    // Growth inside a refill (the collector may allocate) is served by the same loop.
    while (SysAllocator* allocator = s_pendingHead) {
        // Unlinked and unflagged before the refill, so that growth during it can queue the same
        // allocator again.
        s_pendingHead = allocator->m_nextPending;
        allocator->m_nextPending = nullptr;
        allocator->m_refillPending = false;
        allocator->refillReserve();
    }
    s_refilling = false;
}

void SysAllocator::refillReserve()
{
    if (!MemoryState::exists())
        return;
    size_t unit = granularity();
    size_t reserve = s_reserveSegments * unit;
    // available may itself add a chunk, so the collector is troubled only if that does not cover
    // the reserve.
    if (available(reserve, false, false) >= reserve)
        return;
    MemoryState* state = MemoryState::instance();
    IMemoryCollector* collector = state->collector();
    state->setState(WMM_STATE_REFILLING);
    if (collector)
        collector->collectAll();
    bool collectedEverything = false;
    // The full collection runs only if the first one left the reserve short and the collector
    // reports that two segments' worth can be collected.
    if (collector && available(reserve, false, false) < reserve && collector->canCollect(static_cast<int>(2 * unit))) {
        collector->collect(-1);
        collectedEverything = true;
    }
    size_t have = available(reserve, false, false);
    // Two free segments are the minimum. With 0x40000-byte segments, less than 0x80000 enters the
    // out-of-memory state, while anything from there up to 0xC0000 only warns the script notifier.
    if (have < 2 * unit) {
        setAllocatorInOOMState();
        return;
    }
    if (have < reserve)
        notifyScriptShortage();
    // Has no effect if the state word became out of memory during the refill, since setState does
    // not leave that state.
    state->setState(collectedEverything ? WMM_STATE_COLLECTED : WMM_STATE_NORMAL);
}

void SysAllocator::setAllocatorInOOMState()
{
    if (!MemoryState::exists())
        return;
    MemoryState* state = MemoryState::instance();
    // The flag is set before anything is posted or notified, so a shortage met again during those
    // calls returns here, and further ones do too until clearOOMState.
    if (!state->enterOOMState())
        return;
    Allocator::markOutOfMemoryEntered();
    QVBalDebug(QVBAL_TRACE_ERROR, "BRMEMMGR: SysAllocator::setAllocatorInOOMState : Posting a OOM message !!!\n");
    // The event still goes out without its data block when even 4 bytes are short.
    int32_t* instance = static_cast<int32_t*>(QVBalMemAlloc(sizeof(int32_t)));
    if (instance)
        *instance = Allocator::currentInstance();
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_OUT_OF_MEMORY, instance, 0, 0, nullptr);
    // setState tells the out-of-memory notifier; the script notifier has to be told separately.
    state->setState(WMM_STATE_OUT_OF_MEMORY);
    notifyScriptShortage();
}

} // namespace WMM
