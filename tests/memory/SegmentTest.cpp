// Segment allocators and the platform chunk registry.
#include "memory/InstanceScope.h"
#include "memory/PlatformChunkRegistry.h"
#include "memory/SysAllocator.h"
#include "tests/memory/MemoryFixture.h"

#include <cstring>
#include <vector>

using namespace WMM;

namespace {

// A chunk's map has one bit per segment, so 64 of these, 2 MB, are the most one chunk of this kind
// can hold.
const size_t kSmallSegment = 0x8000; // a quarter of a kind-1 chunk

// Reaches below the heap of an instance to its segment allocator, so tests can compare segment
// maps with what the registry and the platform report.
class SegmentTest : public MemoryTest {
protected:
    static SysAllocator* segmentsOf(InstanceId id) { return HeapInstances::heap(id).sysAllocator(); }
    static size_t registryTotal() { return PlatformChunkRegistry::instance()->totalBytes(); }
    // Walks the instance's chunk list and returns null when no chunk holds the address, so callers
    // check the result before reading a map.
    static const SegmentChunk* chunkHolding(SysAllocator* segments, const void* address)
    {
        for (const SegmentChunk* chunk = segments->chunks(); chunk; chunk = chunk->m_next) {
            if (chunk->holds(address))
                return chunk;
        }
        return nullptr;
    }
};

TEST_F(SegmentTest, ALargeRequestTakesOneChunkOfItsOwn)
{
    startMemoryManager();
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    SysAllocator* segments = segmentsOf(id);

    void* run = segments->allocate(0x180000, false);
    ASSERT_TRUE(run);
    const SegmentChunk* chunk = chunkHolding(segments, run);
    ASSERT_TRUE(chunk);
    // 0x180000 / 0x8000 = 48 segments, and the chunk is exactly that long, which is why the run
    // starts at the chunk's own address.
    EXPECT_EQ(48u, chunk->m_maxSegments);
    EXPECT_EQ(run, chunk->m_chunk);
    // Shifting out 16 of the 64 bits leaves the low 48 set: each segment of the chunk is in use.
    EXPECT_EQ(~uint64_t(0) >> 16, chunk->m_allocMap);
    // One bit fewer than the allocation map. Bits 0 to 46 say that the run goes on into the next
    // segment; bit 47 is clear and ends it, which is how the map records where a run stops.
    EXPECT_EQ(~uint64_t(0) >> 17, chunk->m_continuationMap);

    // Single segments never come from inside that run.
    std::vector<void*> singles;
    for (int i = 0; i < 8; ++i) {
        void* single = segments->allocate(kSmallSegment, false);
        ASSERT_TRUE(single);
        EXPECT_NE(chunk, chunkHolding(segments, single));
        singles.push_back(single);
    }
    EXPECT_EQ(0u, segments->check());

    // Giving the run back without the flag keeps the chunk; with it the chunk goes back.
    size_t held = registryTotal();
    segments->release(run, 0x180000, false);
    EXPECT_EQ(held, registryTotal());
    // The emptied chunk is still listed, so a request of the same size must reuse it at the same
    // address instead of taking new platform memory. That also keeps the chunk pointer valid for
    // the comparison.
    run = segments->allocate(0x180000, false);
    EXPECT_EQ(chunk->m_chunk, run);
    size_t used = platformUsed();
    // The chunk goes back to the platform here, so the chunk pointer must not be read from this
    // point on.
    segments->release(run, 0x180000, true);
    EXPECT_EQ(held - 0x180000, registryTotal());
    EXPECT_GE(used - platformUsed(), size_t(0x180000));
    for (void* single : singles)
        segments->release(single, kSmallSegment, false);

    // Through the heap, 1.5 MB fits one chunk of the instance.
    {
        InstanceScope scope(id);
        void* block = Allocator::allocate(0x180000);
        ASSERT_TRUE(block);
        EXPECT_LE(chunkHolding(segments, block)->m_maxSegments, 64u);
        Allocator::deallocate(block);
    }
}

TEST_F(SegmentTest, RequestsBeyond64SegmentsFailWithoutTakingMemory)
{
    startMemoryManager();
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    SysAllocator* segments = segmentsOf(id);
    // Taken after the instance exists, so its own setup is not counted and any difference comes
    // from the refused requests.
    size_t used = platformUsed();

    // 65 segments are 0x208000 bytes, one segment more than a 64-bit map can describe.
    EXPECT_EQ(nullptr, segments->allocate(65 * kSmallSegment, false));
    // 0x280000 is 80 segments. The flag does not lift the limit, and available must agree by
    // reporting 0 for the same size.
    EXPECT_EQ(nullptr, segments->allocate(0x280000, true));
    EXPECT_EQ(0u, segments->available(0x280000, true, false));
    EXPECT_EQ(used, platformUsed());
    {
        InstanceScope scope(id);
        EXPECT_EQ(nullptr, Allocator::allocate(0x300000));
        // A request too large for the kind is a plain failure, not a shortage, so it must leave
        // the out-of-memory state alone.
        EXPECT_FALSE(Allocator::isInOOMState());
    }
    EXPECT_EQ(used, platformUsed());

    // Exactly 64 segments still work.
    void* whole = segments->allocate(64 * kSmallSegment, false);
    ASSERT_TRUE(whole);
    // A full chunk has all 64 bits set.
    EXPECT_EQ(~uint64_t(0), chunkHolding(segments, whole)->m_allocMap);
    segments->release(whole, 64 * kSmallSegment, true);
    EXPECT_EQ(0u, segments->check());
}

TEST_F(SegmentTest, ReleasingAnInstanceReturnsItsChunksToThePlatform)
{
    startMemoryManager();
    // Taken before the instance is created, so the equality at the end also covers the instance's
    // own bookkeeping.
    size_t before = platformUsed();
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    {
        InstanceScope scope(id);
        // Eight rounds of 1000 to 50000 bytes add up to 10.2 MB. The pointers are dropped on
        // purpose: releasing the instance has to reclaim blocks that nobody freed.
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(Allocator::allocate(size_t(1000) * (i % 50 + 1)));
        // 5 MB is more than the 2 MB a small-kind chunk can hold, so this needs the large kind.
        ASSERT_TRUE(Allocator::allocate(0x500000));
    }
    EXPECT_GE(Allocator::reservedBytes(id), size_t(0x500000));
    EXPECT_GT(platformUsed(), before + 0x500000);
    Allocator::releaseInstance(id);
    EXPECT_EQ(before, platformUsed());
    EXPECT_EQ(0u, Allocator::reservedBytes(id));
}

TEST_F(SegmentTest, FreedTopAndEmptySegmentsGoBackToTheSegmentAllocator)
{
    startMemoryManager();
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    InstanceScope scope(id);
    SysAllocator* segments = segmentsOf(id);
    size_t idle = segments->freeBytes();
    void* small = Allocator::allocate(100);
    void* big = Allocator::allocate(0x400000);
    void* after = Allocator::allocate(100);
    ASSERT_TRUE(small && big && after);
    size_t grown = segments->freeBytes();
    // Freed in reverse order of allocation, so big is released once the block requested after it
    // is gone.
    Allocator::deallocate(after);
    Allocator::deallocate(big);
    // At least 3 MB of the 4 MB block has to return to the segment allocator; the rest may stay
    // with the heap.
    EXPECT_GT(segments->freeBytes(), grown + 0x300000);
    Allocator::deallocate(small);
    // The heap may keep up to three 0x80000 pieces, 1.5 MB, compared with its idle state.
    EXPECT_GE(segments->freeBytes() + 3 * 0x80000, idle);
    EXPECT_EQ(0u, checkAllHeaps());
}

TEST_F(SegmentTest, FixedBudgetRefusesLargeChunksAndTurnsLowAt6MB)
{
    startMemoryManager(kDefaultHeap, WMM_MODE_FIXED_BUDGET);
    EXPECT_TRUE(Allocator::isFixedBudget());
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    InstanceScope scope(id);
    // The instance is of the large kind, which serves 5 MB in the default mode, so the refusal of
    // 3 MB comes from the fixed budget.
    EXPECT_EQ(nullptr, Allocator::allocate(0x300000));
    std::vector<void*> blocks;
    // Grows by 1 MB until the state changes. Each request must succeed, including the one that
    // crosses the limit: turning low is a warning and does not refuse that block.
    while (!Allocator::isInOOMState()) {
        void* block = Allocator::allocate(0x100000);
        ASSERT_TRUE(block);
        blocks.push_back(block);
    }
    EXPECT_GE(registryTotal(), PlatformChunkRegistry::s_fixedBudgetLimit);
    EXPECT_EQ(1, outOfMemoryEvents());
    for (void* block : blocks)
        Allocator::deallocate(block);
}

TEST_F(SegmentTest, AChunkTakenUnderLowPlatformMemoryServesAndEntersTheOOMStateOnce)
{
    startMemoryManager(16u << 20);
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    InstanceScope scope(id);
    std::vector<void*> blocks;
    // Fill to just above 81 % used, then ask for more.
    while (platformUsed() + 0x200000 < platformTotal() * 0.80)
        blocks.push_back(Allocator::allocate(0x100000));
    EXPECT_FALSE(Allocator::isInOOMState());
    for (int i = 0; i < 3; ++i) {
        // Three requests of 1.5 MB push usage past the threshold. A null result is accepted, since
        // the platform may have no chunk left for the later ones.
        void* block = Allocator::allocate(0x180000);
        if (block)
            blocks.push_back(block);
    }
    EXPECT_TRUE(Allocator::isInOOMState());
    // Several requests may run under low memory, but only the transition into the state is
    // reported: one event, and one call for each notifier.
    EXPECT_EQ(1, outOfMemoryEvents());
    EXPECT_EQ(1, oomNotifier.shortages);
    EXPECT_EQ(1, jsNotifier.shortages);
    EXPECT_TRUE(traced("BRMEMMGR: SysAllocator::setAllocatorInOOMState : Posting a OOM message !!!\n"));
    for (void* block : blocks)
        Allocator::deallocate(block);
}

} // namespace
