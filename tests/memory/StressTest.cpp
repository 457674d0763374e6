// Randomized use of many instances at once: random sizes up to well past a segment, frees and
// resizes from random scopes, instances coming and going, pre-checks, and a collector that
// frees cached blocks whenever a refill or a pre-check asks. Every heap's and segment map's
// invariants are verified as it runs, and every block keeps its contents.
#include "memory/InstanceScope.h"
#include "tests/memory/MemoryFixture.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace WMM;

namespace {

// The tag is the byte that fills the whole block. The instance is the one current at allocation,
// and the block must stay there through each resize.
struct Block {
    unsigned char* data;
    size_t size;
    unsigned char tag;
    InstanceId instance;
};

// Choices come from one generator with a fixed seed, so a failing run repeats with the same random
// sequence.
class Stress {
public:
    explicit Stress(uint32_t seed)
        : m_rng(seed)
    {
    }

    // Out of 1000 picks, 700 give 0 to 255 bytes, 250 give 256 to 8255, 45 give 8192 to 208191,
    // and 5 give 512 KB to just under 1.5 MB. Size 0 is included.
    size_t randomSize()
    {
        uint32_t pick = m_rng() % 1000;
        if (pick < 700)
            return m_rng() % 256;
        if (pick < 950)
            return 256 + m_rng() % 8000;
        if (pick < 995)
            return 8192 + m_rng() % 200000;
        return 0x80000 + m_rng() % 0x100000;
    }

    static void fill(const Block& b) { memset(b.data, b.tag, b.size); }
    // Samples each 61st byte plus the last one, where an overrun from a neighbour or a short copy
    // would show. The size test comes first because size - 1 would wrap for an empty block.
    static bool intact(const Block& b)
    {
        for (size_t i = 0; i < b.size; i += 61) {
            if (b.data[i] != b.tag)
                return false;
        }
        return !b.size || b.data[b.size - 1] == b.tag;
    }

    // Needs at least one live instance, or the modulo would divide by zero. The stress loop keeps
    // instance 0 alive for this.
    InstanceId randomLiveInstance()
    {
        std::vector<InstanceId> live;
        for (InstanceId id = 0; id < InstanceId(WMM_MAX_INSTANCES); ++id) {
            if (HeapInstances::isLive(id))
                live.push_back(id);
        }
        return live[m_rng() % live.size()];
    }

    // Blocks held either by the test or by the collector's cache.
    std::vector<Block> blocks;
    // The collector callbacks touch only this list, so they can run in the middle of an allocation
    // without disturbing blocks.
    std::vector<Block> cache;
    std::mt19937 m_rng;
};

class StressTest : public MemoryTest { };

TEST_F(StressTest, ManyInstancesRandomSizesScopesAndACollector)
{
    startMemoryManager(16u << 20);
    Stress s(0x5eed);
    unsigned corrupted = 0;

    // Frees from the back until at least limit bytes are gone or the cache is empty, and returns
    // the bytes freed. With a limit of 100 and blocks of 60 and 70 it frees both and returns 130.
    // Each entry is removed before its block is freed, so the cache never lists a dead block.
    auto dropCached = [&](size_t limit) {
        int freed = 0;
        while (!s.cache.empty() && size_t(freed) < limit) {
            Block b = s.cache.back();
            s.cache.pop_back();
            corrupted += !Stress::intact(b);
            Allocator::deallocate(b.data);
            freed += static_cast<int>(b.size);
        }
        return freed;
    };
    // A cache of four blocks or fewer yields nothing, so allocations also meet a collector that
    // cannot help.
    collector.onCollectAll = [&]() { return dropCached(s.cache.size() > 4 ? 64 * 1024 : 0); };
    // A negative request means everything: size_t(-1) is a limit that the freed count cannot
    // reach.
    collector.onCollect = [&](int bytes) { return dropCached(bytes < 0 ? size_t(-1) : size_t(bytes)); };
    collector.onCanCollect = [&](int) { return !s.cache.empty(); };
    collector.onCollectInstance = [&](InstanceId id) {
        // The last entry moves into the freed slot, so the index advances only when nothing was
        // removed; otherwise the moved entry would be skipped.
        for (size_t i = 0; i < s.cache.size();) {
            if (s.cache[i].instance == id) {
                Allocator::deallocate(s.cache[i].data);
                s.cache[i] = s.cache.back();
                s.cache.pop_back();
            } else
                ++i;
        }
    };

    // Creates kinds 1, 2, 1, 2, 1 beside instance 0, so both kinds compete for the same 16 MB.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(WMM_INVALID_INSTANCE, Allocator::createInstance(uint8_t(1 + i % 2), WMM_INVALID_INSTANCE));

    unsigned faults = 0;
    unsigned char tag = 0;
    const int steps = 40000;
    for (int step = 0; step < steps; ++step) {
        // The scope is picked independently of the block, so frees and resizes often run while an
        // instance other than the owner is current.
        InstanceScope scope(s.randomLiveInstance());
        uint32_t action = s.m_rng() % 100;
        // Of 100 actions, 45 allocate, 35 free, 15 resize, 2 pre-check, 1 replaces an instance and
        // 2 clear the out-of-memory state. An empty list forces an allocation, because the free
        // and resize branches index into it.
        if (action < 45 || s.blocks.empty()) {
            size_t size = s.randomSize();
            Block b { static_cast<unsigned char*>(Allocator::allocate(size)), size, ++tag, Allocator::currentInstance() };
            // Running out is expected on this small platform heap, so a null result is no failure.
            if (!b.data)
                continue;
            EXPECT_EQ(b.instance, Allocator::instanceOf(b.data));
            Stress::fill(b);
            (s.m_rng() % 4 ? s.blocks : s.cache).push_back(b);
        } else if (action < 80) {
            size_t index = s.m_rng() % s.blocks.size();
            Block b = s.blocks[index];
            corrupted += !Stress::intact(b);
            s.blocks[index] = s.blocks.back();
            s.blocks.pop_back();
            Allocator::deallocate(b.data);
        } else if (action < 95) {
            // The reference stays valid across the resize because collector callbacks change only
            // the cache, not this list.
            Block& b = s.blocks[s.m_rng() % s.blocks.size()];
            corrupted += !Stress::intact(b);
            size_t size = s.randomSize();
            unsigned char* moved = static_cast<unsigned char*>(Allocator::reallocate(b.data, size));
            // After a failed resize the entry keeps its old pointer and size, and later steps
            // still check the old contents.
            if (!moved)
                continue;
            b.data = moved;
            // Growing from 100 to 300 bytes preserves 100, and shrinking from 300 to 100 also
            // preserves 100. The rest is undefined until the refill below.
            size_t kept = b.size < size ? b.size : size;
            for (size_t k = 0; k < kept; k += 61)
                corrupted += b.data[k] != b.tag;
            b.size = size;
            Stress::fill(b);
            // A resize must keep the block in its owner's instance, whatever scope is current.
            EXPECT_EQ(b.instance, Allocator::instanceOf(b.data));
        } else if (action < 97) {
            Allocator::precheck(s.randomSize() * 4, s.m_rng() % 2);
        } else if (action < 98) {
            // An instance goes away with everything in it; another takes a free id.
            InstanceId victim = s.randomLiveInstance();
            if (victim == 0)
                continue;
            // Entries are forgotten without being freed, since the release takes the memory with
            // the instance; freeing them afterwards would touch dead memory. Cached entries are
            // left to onCollectInstance.
            for (size_t k = 0; k < s.blocks.size();) {
                if (s.blocks[k].instance == victim) {
                    s.blocks[k] = s.blocks.back();
                    s.blocks.pop_back();
                } else
                    ++k;
            }
            Allocator::releaseInstance(victim);
            Allocator::createInstance(uint8_t(1 + s.m_rng() % 2), WMM_INVALID_INSTANCE);
        } else if (Allocator::isInOOMState())
            Allocator::clearOOMState();
        if (step % 1000 == 0)
            faults += checkAllHeaps();
    }
    faults += checkAllHeaps();
    EXPECT_EQ(0u, faults);
    EXPECT_EQ(0u, corrupted);
    // Shows that memory pressure really occurred; without it the collector paths would go
    // untested.
    EXPECT_GT(collector.collectAllCalls, 0);

    for (const Block& b : s.blocks) {
        corrupted += !Stress::intact(b);
        Allocator::deallocate(b.data);
    }
    dropCached(size_t(-1));
    EXPECT_EQ(0u, corrupted);
    EXPECT_EQ(0u, checkAllHeaps());
}

// Works in instance 0 alone with 256 MB, so here a failed allocation or resize is an error, and no
// collector callbacks are installed.
TEST_F(StressTest, OneInstanceOfMixedSizesKeepsContentsAndInvariants)
{
    startMemoryManager(256u << 20);
    Stress s(1);
    unsigned corrupted = 0;
    unsigned faults = 0;
    unsigned char tag = 0;
    for (int step = 0; step < 60000; ++step) {
        if (s.blocks.size() < 1500 && (s.m_rng() % 2 || s.blocks.empty())) {
            size_t size = s.m_rng() % 10 ? s.m_rng() % 300 : s.m_rng() % 100000;
            Block b { static_cast<unsigned char*>(Allocator::allocate(size)), size, ++tag, 0 };
            ASSERT_TRUE(b.data);
            Stress::fill(b);
            s.blocks.push_back(b);
            continue;
        }
        size_t index = s.m_rng() % s.blocks.size();
        Block& b = s.blocks[index];
        corrupted += !Stress::intact(b);
        if (s.m_rng() % 3 == 0) {
            size_t size = s.m_rng() % 5000;
            b.data = static_cast<unsigned char*>(Allocator::reallocate(b.data, size));
            ASSERT_TRUE(b.data);
            for (size_t k = 0; k < std::min(size, b.size); k += 61)
                corrupted += b.data[k] != b.tag;
            b.size = size;
            Stress::fill(b);
            continue;
        }
        Allocator::deallocate(b.data);
        // The last entry overwrites the freed one, which is harmless when both are the same entry.
        b = s.blocks.back();
        s.blocks.pop_back();
        if (step % 10000 == 0)
            faults += checkAllHeaps();
    }
    for (const Block& b : s.blocks) {
        corrupted += !Stress::intact(b);
        Allocator::deallocate(b.data);
    }
    EXPECT_EQ(0u, corrupted);
    EXPECT_EQ(0u, faults + checkAllHeaps());
    // Everything freed: the heap is back to a few segments.
    EXPECT_LE(Allocator::reservedBytes(0), size_t(4) << 20);
}

} // namespace
