// Heap instances: blocks go back to the instance in their head word, instance ids, sharing.
#include "memory/CObjectBase.h"
#include "memory/InstanceScope.h"
#include "memory/WMMSanitizer.h"
#include "tests/memory/MemoryFixture.h"

#include <cstring>
#include <vector>

using namespace WMM;

namespace {

class HeapInstancesTest : public MemoryTest {
protected:
    void SetUp() override
    {
        // The base class makes a platform first; startMemoryManager then replaces it with a fresh
        // one and creates the manager there.
        MemoryTest::SetUp();
        startMemoryManager();
    }
    static size_t heapFree(InstanceId id) { return HeapInstances::freeHeapBytes(id); }
};

TEST_F(HeapInstancesTest, BlocksFreedOrResizedFromAnotherScopeStayInTheirInstance)
{
    InstanceId a = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    InstanceId b = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    InstanceId c = Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE);
    // Ids are handed out from 1 upwards whatever the kind, as instance 0 already exists.
    ASSERT_EQ(3, c);
    ASSERT_EQ(1, a);
    ASSERT_EQ(2, b);

    void* small;
    void* grown;
    void* keep;
    {
        InstanceScope scope(c);
        small = Allocator::allocate(100);
        grown = Allocator::allocate(64);
        keep = Allocator::allocate(64); // stops `grown` from growing in place into top
        memset(grown, 0x5A, 64);
    }
    ASSERT_EQ(c, Allocator::instanceOf(small));
    ASSERT_EQ(0, Allocator::currentInstance());

    // Free bytes are sampled for both instances, so the free below can be seen to land in c and
    // leave instance 0 unchanged although 0 is current.
    size_t globalFree = heapFree(0);
    size_t instanceFree = heapFree(c);
    Allocator::deallocate(small);
    EXPECT_EQ(0, Allocator::currentInstance());
    EXPECT_EQ(globalFree, heapFree(0));
    EXPECT_GT(heapFree(c), instanceFree);

    {
        InstanceScope scope(a);
        // Growing from 64 to 200000 bytes can't happen in place because of `keep`, so a new block
        // is needed. It must come from c, the owner of the old block, and not from the scope's
        // instance a.
        grown = Allocator::reallocate(grown, 200000);
        ASSERT_TRUE(grown);
        EXPECT_EQ(a, Allocator::currentInstance());
    }
    EXPECT_EQ(c, Allocator::instanceOf(grown));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0x5A, static_cast<unsigned char>(static_cast<char*>(grown)[i]));
    // Shrinking is done with instance 0 current, and the block must still belong to c.
    void* shrunk = Allocator::reallocate(grown, 10);
    EXPECT_EQ(c, Allocator::instanceOf(shrunk));
    Allocator::deallocate(shrunk);
    Allocator::deallocate(keep);
    EXPECT_EQ(0, Allocator::currentInstance());
}

TEST_F(HeapInstancesTest, NestedScopesRestoreInOrder)
{
    // Instances 3 and 5 were not created here; the test looks just at how the current id is saved
    // and restored, including an inner scope that selects 0.
    Allocator::setCurrentInstance(3);
    {
        InstanceScope outer(5);
        {
            InstanceScope inner(0);
            EXPECT_EQ(0, Allocator::currentInstance());
        }
        EXPECT_EQ(5, Allocator::currentInstance());
    }
    EXPECT_EQ(3, Allocator::currentInstance());
    Allocator::setCurrentInstance(0);
}

TEST_F(HeapInstancesTest, IdsRunOutAt19AndTheLowestFreeIdIsReused)
{
    // Instance 0 takes one of the 20 ids, which leaves 1 to 19 for these calls.
    for (InstanceId expected = 1; expected <= 19; ++expected)
        ASSERT_EQ(expected, Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE));
    // The refused creation reports an assertion, which TearDown would otherwise turn into a
    // failure.
    expectNoAssertions = false;
    EXPECT_EQ(WMM_INVALID_INSTANCE, Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE));
    EXPECT_TRUE(asserted("(20U) > retInstance"));

    // Ids 7 and 4 become free in that order, yet 4 is handed out first, even for a different kind.
    // Then 7 follows, and the table is full again.
    Allocator::releaseInstance(7);
    Allocator::releaseInstance(4);
    EXPECT_EQ(4, Allocator::createInstance(WMM_KIND_LARGE, WMM_INVALID_INSTANCE));
    EXPECT_EQ(7, Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE));
    EXPECT_EQ(WMM_INVALID_INSTANCE, Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE));
}

TEST_F(HeapInstancesTest, OnlyALiveControlInstanceCanBeShared)
{
    InstanceId live = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    InstanceId released = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    Allocator::releaseInstance(released);

    // The list covers the global instance 0, negative ids, 20 as the first id past the end, and
    // one that was live but has been released. Assertions still fail this test, so each refusal
    // has to be silent.
    for (InstanceId refused : { InstanceId(0), InstanceId(-2), InstanceId(20), InstanceId(63), released, InstanceId(-100000) })
        EXPECT_EQ(WMM_INVALID_INSTANCE, Allocator::createInstance(WMM_KIND_SMALL, refused)) << refused;

    // A shared instance lives until its last reference goes.
    EXPECT_EQ(live, Allocator::createInstance(WMM_KIND_SMALL, live));
    // The creation and the sharing each hold a reference, so the first release leaves the instance
    // live and the second ends it.
    Allocator::releaseInstance(live);
    EXPECT_TRUE(HeapInstances::isLive(live));
    Allocator::releaseInstance(live);
    EXPECT_FALSE(HeapInstances::isLive(live));

    // No sharing while out of memory.
    InstanceId other = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    // `other` is live and could be shared, which leaves the out-of-memory state as the reason for
    // the refusal.
    Allocator::setOOMState();
    EXPECT_EQ(WMM_INVALID_INSTANCE, Allocator::createInstance(WMM_KIND_SMALL, other));
}

TEST_F(HeapInstancesTest, AllocationEntryPoints)
{
    // Requests for zero bytes still return distinct blocks that have to be freed.
    void* a = Allocator::allocate(0);
    void* b = Allocator::allocate(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);

    // The product of 2^40 and 2^40 wraps to 0 in a 64-bit size_t. Without an overflow check the
    // call would return a tiny block instead of null.
    EXPECT_EQ(nullptr, Allocator::allocateZeroed(size_t(1) << 40, size_t(1) << 40));
    // 2^27 bytes is 128 MB, twice the 64 MB platform heap of this fixture.
    EXPECT_EQ(nullptr, Allocator::allocate(size_t(1) << 27));

    // Filling and freeing 4000 bytes leaves dirty memory for the request of 1000 * 4 bytes to pick
    // up, so zeros can't come from untouched memory by luck.
    unsigned char* dirty = static_cast<unsigned char*>(Allocator::allocate(4000));
    memset(dirty, 0xEE, 4000);
    Allocator::deallocate(dirty);
    unsigned char* zeroed = static_cast<unsigned char*>(Allocator::allocateZeroed(1000, 4));
    ASSERT_TRUE(zeroed);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(0, zeroed[i]);

    const size_t block = 64 * 1024;
    unsigned char* aligned = static_cast<unsigned char*>(Allocator::allocateAligned(block, block));
    ASSERT_TRUE(aligned);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % block);
    // The odd step of 511 samples the block at shifting offsets, 129 reads instead of 65536.
    for (size_t i = 0; i < block; i += 511)
        ASSERT_EQ(0, aligned[i]);

    // Reallocating null acts as an allocation from the current instance, here 0.
    void* fresh = Allocator::reallocate(nullptr, 24);
    EXPECT_EQ(0, Allocator::instanceOf(fresh));
    // Freeing null must be accepted without an assertion.
    Allocator::deallocate(nullptr);
    for (void* p : { a, b, static_cast<void*>(zeroed), static_cast<void*>(aligned), fresh })
        Allocator::deallocate(p);
}

struct Counted : CObjectBase {
    int value[10];
};

TEST_F(HeapInstancesTest, ObjectsOfCObjectBaseComeFromTheCurrentInstance)
{
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    Counted* one;
    Counted* many;
    {
        InstanceScope scope(id);
        one = new Counted;
        many = new Counted[3];
    }
    EXPECT_EQ(id, Allocator::instanceOf(one));
    EXPECT_EQ(id, Allocator::instanceOf(many));
    // Both deletes run after the scope has ended, with instance 0 current, so the blocks have to
    // find their own way back.
    delete one;
    delete[] many;
}

TEST_F(HeapInstancesTest, NoCurrentInstanceAndForeignBlocksAreReported)
{
    expectNoAssertions = false;
    // With no instance selected, an allocation must return null and report, not fall back to
    // instance 0.
    Allocator::setCurrentInstance(WMM_INVALID_INSTANCE);
    EXPECT_EQ(nullptr, Allocator::allocate(10));
    EXPECT_TRUE(asserted("WMM_INVALID_INSTANCE != (_gm_.current())"));
    Allocator::setCurrentInstance(0);

    // A block whose head word names instance 45.
    alignas(16) size_t fake[4] = { 0, (size_t(45) << 26) | 0x33, 0, 0 };
    // The head word sits right before the address passed in, so it is fake[1]. Its bits from 26 up
    // hold 45, which is outside the 20 instances, and the free has to be refused before any heap
    // is touched.
    Allocator::deallocate(&fake[2]);
    EXPECT_TRUE(asserted("WMM::WMM_INVALID_INSTANCE < retInstance && (20U) > retInstance"));
}

} // namespace

namespace {

TEST_F(HeapInstancesTest, FreeBytesCountTopAndFreeChunksUpToTheLimit)
{
    InstanceId id = Allocator::createInstance(WMM_KIND_SMALL, WMM_INVALID_INSTANCE);
    // A new instance holds no free bytes until its first allocation.
    EXPECT_EQ(0u, HeapInstances::freeHeapBytes(id));
    InstanceScope scope(id);
    std::vector<void*> blocks;
    // Even positions get 500 bytes and odd ones 3000. Freeing the odd ones leaves live blocks
    // between them, so the free chunks can't all merge into one.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(Allocator::allocate(i % 2 ? 3000 : 500));
    for (size_t i = 1; i < blocks.size(); i += 2)
        Allocator::deallocate(blocks[i]);

    size_t largest = 0;
    // A limit of size_t(-1) is never reached, so the walk covers the whole heap.
    size_t all = HeapInstances::freeHeapBytes(id, size_t(-1), &largest);
    HeapInfo info = HeapInstances::info();
    EXPECT_EQ(all, info.fordblks);
    EXPECT_EQ(info.arena, info.uordblks + info.fordblks);
    // Twenty live blocks of 500 give at least 10000 bytes in use, and twenty freed ones of 3000 at
    // least 60000 free.
    EXPECT_GE(info.uordblks, 20u * 500);
    EXPECT_GE(all, 20u * 3000);
    EXPECT_GE(largest, 3000u);
    // The walk stops once the limit is reached.
    size_t limited = HeapInstances::freeHeapBytes(id, info.keepcost + 3000);
    // The limit lies 3000 bytes above the top chunk, so top alone can't satisfy it and some free
    // chunks must be added, but far from all twenty.
    EXPECT_GE(limited, info.keepcost + 3000);
    EXPECT_LT(limited, all);
    // Free segment capacity counts too.
    EXPECT_GE(Allocator::freeBytes(), all);
    for (size_t i = 0; i < blocks.size(); i += 2)
        Allocator::deallocate(blocks[i]);
}

} // namespace

#ifdef WMM_WITH_ASAN
namespace {

TEST_F(HeapInstancesTest, TouchingAFreedBlockIsCaughtBySanitizer)
{
    // The write at offset 1000 lands well inside the freed block. EXPECT_DEATH performs it in a
    // child process, so this heap stays intact.
    char* freed = static_cast<char*>(Allocator::allocate(2000));
    char* neighbour = static_cast<char*>(Allocator::allocate(100));
    Allocator::deallocate(freed);
    EXPECT_DEATH(freed[1000] = 1, "use-after-poison");
    char* again = static_cast<char*>(Allocator::allocate(2000));
    // Reusing the memory must lift the poison up to the last byte, 1999.
    again[1999] = 1;
    Allocator::deallocate(again);
    Allocator::deallocate(neighbour);
}

} // namespace
#endif
