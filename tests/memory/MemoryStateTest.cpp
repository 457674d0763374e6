// Pre-check, head-room, the memory-state word, the out-of-memory state and the reserve refill.
#include "memory/MemoryState.h"
#include "memory/InstanceScope.h"
#include "memory/SysAllocator.h"
#include "tests/memory/MemoryFixture.h"

#include <vector>

using namespace WMM;

namespace {

class MemoryStateTest : public MemoryTest {
protected:
    // Fills the current instance until the platform heap has less than `leave` bytes left;
    // the low platform memory that leaves is then forgotten.
    void fillPlatform(size_t leave)
    {
        while (platformTotal() - platformUsed() > leave + 0x40000) {
            void* block = Allocator::allocate(0x20000);
            if (!block)
                break;
            m_filler.push_back(block);
        }
        resetCounts();
    }
    void freeFiller()
    {
        for (void* block : m_filler)
            Allocator::deallocate(block);
        m_filler.clear();
    }
    void TearDown() override
    {
        freeFiller();
        MemoryTest::TearDown();
    }
    std::vector<void*> m_filler;
};

TEST_F(MemoryStateTest, TrialPrecheckNeverAsksTheCollector)
{
    startMemoryManager(8u << 20);
    collector.collectAllResult = 100 << 20;
    collector.canCollectResult = true;
    EXPECT_TRUE(Allocator::precheck(0x8000, true));
    EXPECT_TRUE(Allocator::precheck(0x1F0000, true));
    // 3 MB: refused from 2 MB up although the platform heap could hold it.
    EXPECT_FALSE(Allocator::precheck(3u << 20, true));
    EXPECT_EQ(WMM_STATE_NORMAL, Allocator::memoryState());
    // More than what the platform heap can still give.
    fillPlatform(0x100000);
    EXPECT_FALSE(Allocator::precheck(0x1F0000, true));
    EXPECT_EQ(0, collector.calls());
}

TEST_F(MemoryStateTest, CollectorPrecheckEndsInTheStateThePathCallsFor)
{
    struct Case {
        const char* name;
        int collectAll;
        int collect;
        bool answer;
        int32_t state;
        int collectCalls;
        int oomShortages;
    };
    const Case cases[] = {
        { "satisfied by collectAll", 4 << 20, 0, true, WMM_STATE_NORMAL, 0, 0 },
        { "satisfied after collect", 1 << 20, 3 << 20, true, WMM_STATE_COLLECTED, 1, 1 },
        { "falls short", 1 << 20, 1 << 20, false, WMM_STATE_OUT_OF_MEMORY, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMemoryManager(8u << 20);
        collector.collectAllResult = c.collectAll;
        collector.collectResult = c.collect;
        fillPlatform(0x40000);
        const size_t request = 4u << 20;
        EXPECT_EQ(c.answer, Allocator::precheck(request, false));
        EXPECT_EQ(c.state, Allocator::memoryState());
        EXPECT_EQ(1, collector.collectAllCalls);
        EXPECT_EQ(c.collectCalls, collector.collectCalls);
        if (c.collectCalls) {
            // collect is asked for what collectAll and the heap's free bytes left missing.
            EXPECT_GT(collector.lastCollectRequest, 0);
            EXPECT_LE(collector.lastCollectRequest, int(request) - c.collectAll);
        }
        EXPECT_EQ(c.oomShortages, oomNotifier.shortages);
        EXPECT_EQ(c.answer ? 0 : 1, outOfMemoryEvents());
        EXPECT_EQ(!c.answer, Allocator::isInOOMState());
        freeFiller();
        Allocator::destroy();
    }
}

TEST_F(MemoryStateTest, OneEpisodePostsOneEventAndTellsBothNotifiersOnce)
{
    startMemoryManager();
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    {
        InstanceScope scope(id);
        Allocator::setOOMState();
        Allocator::setOOMState();
        EXPECT_FALSE(Allocator::precheck(16, true));
    }
    EXPECT_FALSE(Allocator::precheck(100, false));
    EXPECT_FALSE(Allocator::hasHeadroom(100));
    EXPECT_TRUE(Allocator::isInOOMState());
    EXPECT_EQ(WMM_STATE_OUT_OF_MEMORY, Allocator::memoryState());
    EXPECT_EQ(1, outOfMemoryEvents());
    EXPECT_EQ(1, oomNotifier.shortages);
    EXPECT_EQ(1, jsNotifier.shortages);
    EXPECT_EQ(0, collector.calls());
    EXPECT_TRUE(Allocator::hasBeenOutOfMemory());

    // The state word stays 1 until the out-of-memory state is cleared.
    for (int32_t state : { WMM_STATE_NORMAL, WMM_STATE_COLLECTED, WMM_STATE_REFILLING }) {
        Allocator::setMemoryState(state);
        EXPECT_EQ(WMM_STATE_OUT_OF_MEMORY, Allocator::memoryState());
    }

    Allocator::clearOOMState();
    EXPECT_FALSE(Allocator::isInOOMState());
    EXPECT_EQ(WMM_STATE_NORMAL, Allocator::memoryState());
    EXPECT_EQ(1, jsNotifier.recoveries);
    EXPECT_TRUE(Allocator::precheck(100, false));
    EXPECT_TRUE(Allocator::hasHeadroom(100));

    // A new episode posts a new event.
    Allocator::setOOMState();
    EXPECT_EQ(2, outOfMemoryEvents());
    EXPECT_TRUE(Allocator::hasBeenOutOfMemory());
}

TEST_F(MemoryStateTest, SetStateStoresOnlyNewBitsAndTellsTheOOMNotifierOf1And16)
{
    startMemoryManager();
    Allocator::setMemoryState(WMM_STATE_COLLECTED);
    Allocator::setMemoryState(WMM_STATE_COLLECTED);
    EXPECT_EQ(1, oomNotifier.shortages);
    Allocator::setMemoryState(WMM_STATE_REFILLING);
    EXPECT_EQ(WMM_STATE_REFILLING, Allocator::memoryState());
    Allocator::setMemoryState(WMM_STATE_NORMAL);
    EXPECT_EQ(WMM_STATE_NORMAL, Allocator::memoryState());
    EXPECT_EQ(1, oomNotifier.shortages);
    EXPECT_EQ(0, outOfMemoryEvents());
}

TEST_F(MemoryStateTest, HeadroomCountsTwoSegmentsAndAsksNoCollector)
{
    startMemoryManager(8u << 20);
    EXPECT_TRUE(Allocator::hasHeadroom(0x80000));
    EXPECT_EQ(0, collector.calls());
    fillPlatform(0x80000);
    // Platform low: no new chunk is taken, and what is left falls short of the two segments.
    EXPECT_FALSE(Allocator::hasHeadroom(Allocator::freeBytes()));
    EXPECT_EQ(0, collector.calls());
}

TEST_F(MemoryStateTest, RefillRunsAfterTheHeapCallSoCollectorFreesAreSafe)
{
    startMemoryManager(8u << 20);
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    InstanceScope scope(id);
    // Blocks the collector owns, some in the growing instance and some in instance 0.
    std::vector<void*> cached;
    for (int i = 0; i < 64; ++i)
        cached.push_back(Allocator::allocate(3000 + i * 100));
    {
        InstanceScope global(0);
        for (int i = 0; i < 16; ++i)
            cached.push_back(Allocator::allocate(2000));
    }
    // A collector called from inside the heap would have its frees refused with an
    // assertion; the fixture fails on any assertion.
    unsigned faultsSeen = 0;
    auto dropCache = [&]() {
        faultsSeen += checkAllHeaps();
        int freed = 0;
        for (void* block : cached) {
            Allocator::deallocate(block);
            freed += 3000;
        }
        cached.clear();
        // The collector may allocate too.
        void* scratch = Allocator::allocate(5000);
        Allocator::deallocate(scratch);
        faultsSeen += checkAllHeaps();
        return freed;
    };
    collector.onCollectAll = dropCache;
    collector.canCollectResult = true;
    collector.onCollect = [&](int) { return dropCache(); };

    std::vector<void*> growth;
    for (int i = 0; i < 200 && !collector.collectAllCalls; ++i) {
        void* block = Allocator::allocate(0x60000);
        if (block)
            growth.push_back(block);
    }
    EXPECT_GE(collector.collectAllCalls, 1);
    EXPECT_TRUE(cached.empty());
    EXPECT_TRUE(assertions().empty());
    EXPECT_EQ(0u, faultsSeen);
    EXPECT_EQ(0u, checkAllHeaps());
    for (void* block : cached)
        Allocator::deallocate(block);
    for (void* block : growth)
        Allocator::deallocate(block);
}

TEST_F(MemoryStateTest, RefillReactsToHowManySegmentsAreLeft)
{
    // Too little left for two segments: out of memory. Fewer than three after collecting:
    // only the script engine is told, and the word shows that the collector ran.
    startMemoryManager(8u << 20);
    InstanceId id = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    InstanceScope scope(id);
    SysAllocator* segments = HeapInstances::heap(id).sysAllocator();
    std::vector<void*> taken;
    while (void* run = segments->allocate(0x80000, false))
        taken.push_back(run);
    ASSERT_GE(taken.size(), 3u);
    resetCounts();
    // Free two and a half segments' worth by handing back runs from the collector.
    collector.canCollectResult = true;
    collector.onCollect = [&](int bytes) {
        EXPECT_EQ(-1, bytes);
        for (int i = 0; i < 2; ++i) {
            segments->release(taken.back(), 0x80000, false);
            taken.pop_back();
        }
        return 0x100000;
    };
    segments->refillReserve();
    EXPECT_EQ(1, collector.collectAllCalls);
    EXPECT_EQ(1, collector.collectCalls);
    EXPECT_EQ(1, jsNotifier.shortages);
    EXPECT_FALSE(Allocator::isInOOMState());
    EXPECT_EQ(WMM_STATE_COLLECTED, Allocator::memoryState());

    // Now nothing comes back: fewer than two segments is the out-of-memory state.
    while (void* run = segments->allocate(0x80000, false))
        taken.push_back(run);
    collector.onCollect = nullptr;
    collector.canCollectResult = false;
    resetCounts();
    segments->refillReserve();
    EXPECT_TRUE(Allocator::isInOOMState());
    EXPECT_EQ(WMM_STATE_OUT_OF_MEMORY, Allocator::memoryState());
    EXPECT_EQ(1, outOfMemoryEvents());

    // A refill while out of memory leaves the word at 1.
    collector.canCollectResult = true;
    collector.onCollect = [&](int) {
        segments->release(taken.back(), 0x80000, false);
        taken.pop_back();
        return 0x80000;
    };
    segments->release(taken.back(), 0x80000, false);
    taken.pop_back();
    segments->release(taken.back(), 0x80000, false);
    taken.pop_back();
    segments->refillReserve();
    EXPECT_EQ(WMM_STATE_OUT_OF_MEMORY, Allocator::memoryState());
    EXPECT_TRUE(Allocator::isInOOMState());
    EXPECT_EQ(1, outOfMemoryEvents());
    for (void* run : taken)
        segments->release(run, 0x80000, false);
}

TEST_F(MemoryStateTest, ReleasingAnInstanceFirstLetsTheCollectorDropItsBlocks)
{
    startMemoryManager();
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    // A process-wide table in instance 0 holding a block of the control's instance.
    void** table;
    {
        InstanceScope global(0);
        table = static_cast<void**>(Allocator::allocate(sizeof(void*)));
    }
    {
        InstanceScope scope(id);
        *table = Allocator::allocate(500);
    }
    collector.onCollectInstance = [&](InstanceId released) {
        EXPECT_TRUE(HeapInstances::isLive(released));
        if (*table && Allocator::instanceOf(*table) == released) {
            Allocator::deallocate(*table);
            *table = nullptr;
        }
    };
    EXPECT_EQ(id, Allocator::createInstance(WMM_KIND_SMALL, id));
    Allocator::releaseInstance(id);
    EXPECT_TRUE(collector.releasedInstances.empty());
    Allocator::releaseInstance(id);
    EXPECT_EQ(std::vector<InstanceId>({ id }), collector.releasedInstances);
    EXPECT_EQ(nullptr, *table);
    collector.onCollectInstance = nullptr;
    Allocator::deallocate(table);
}

} // namespace
