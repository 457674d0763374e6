// Platform memory, string and device wrappers.
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "platform/QVBalSystem.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>

namespace {

// Uses a small heap and block area of known size, so that the tests can check exact figures and
// exhaust them.
class MemoryStringTest : public qvbtest::PlatformTest {
protected:
    bool attachOnSetUp() override { return false; }
    krtsim::PlatformSettings settings() override
    {
        krtsim::PlatformSettings s = qvbtest::testPlatformSettings();
        s.heapSize = 1 << 20;
        // The extra 100 bytes do not fill a 64 KB unit and must not be counted as free space.
        s.vmSize = 4 * 65536 + 100;
        return s;
    }
    krtsim::Heap& heap() { return platform().heap(); }
};

// The used size counts the bytes asked for: 1000 + 100 = 1100, and 2100 once the first block has
// grown to 2000.
TEST_F(MemoryStringTest, HeapFiguresFollowAllocations)
{
    EXPECT_EQ(QVBalMemGetTotalSize(), size_t(1) << 20);
    EXPECT_EQ(QVBalMemGetUsedSize(), 0u);
    void* a = QVBalMemAlloc(1000);
    void* b = QVBalMemCalloc(10, 10);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(b)[99], 0);
    EXPECT_EQ(QVBalMemGetUsedSize(), 1100u);
    EXPECT_EQ(QVBalMemGetLargestFreeBlock(), (size_t(1) << 20) - 1100);
    a = QVBalMemRealloc(a, 2000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QVBalMemGetUsedSize(), 2100u);
    // The result is not assigned to a, because a failed realloc leaves the old block allocated and
    // it still has to be freed below.
    EXPECT_EQ(QVBalMemRealloc(a, size_t(2) << 20), nullptr);
    EXPECT_EQ(QVBalMemGetUsedSize(), 2100u);
    QVBalMemFree(a);
    QVBalMemFree(b);
    QVBalMemFree(nullptr);
    EXPECT_EQ(QVBalMemGetUsedSize(), 0u);
    EXPECT_TRUE(platform().debug().assertions().empty());
}

// Requests that cannot succeed are turned down by the wrapper itself, before the allocator is
// called.
TEST_F(MemoryStringTest, ZeroBytesAndTooLargeRequestsNeverReachTheAllocator)
{
    EXPECT_EQ(QVBalMemAlloc(0), nullptr);
    EXPECT_EQ(QVBalMemAllocIfAvailable(0), nullptr);
    // A failure armed for the next allocator call shows whether the wrapper made one.
    heap().failNext(1);
    EXPECT_EQ(QVBalMemAllocIfAvailable(QVBalMemGetLargestFreeBlock() + 1), nullptr);
    EXPECT_EQ(heap().blockCount(), 0u);
    EXPECT_EQ(QVBalMemAlloc(8), nullptr); // the armed failure is still there
    // A request for exactly the largest free block is still allowed.
    void* p = QVBalMemAllocIfAvailable(QVBalMemGetLargestFreeBlock());
    EXPECT_NE(p, nullptr);
    QVBalMemFree(p);
}

// One byte costs a whole aligned unit, so three of the four remain; the next request takes those
// and a further one gets null.
TEST_F(MemoryStringTest, BlockServiceHandsOutWhole64KUnits)
{
    EXPECT_EQ(QVBalGetFreeVMSize(), 4u * 65536);
    void* a = QVBalAllocVMBlock(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 65536, 0u);
    EXPECT_EQ(QVBalGetFreeVMSize(), 3u * 65536);
    void* b = QVBalAllocVMBlock(3 * 65536);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(QVBalAllocVMBlock(1), nullptr);
    QVBalFreeVMBlock(a);
    QVBalFreeVMBlock(b);
    EXPECT_EQ(QVBalGetFreeVMSize(), 4u * 65536);
}

// The length is signed. A negative one passed on to memcpy or memset would turn into a huge size.
TEST_F(MemoryStringTest, CopyAndFillIgnoreLengthsBelowOne)
{
    char dest[4] = { 'x', 'x', 'x', 'x' };
    QVBalMemCopy(dest, "abcd", -1);
    QVBalMemCopy(dest, "abcd", 0);
    QVBalMemSet(dest, 'z', -5);
    EXPECT_EQ(std::memcmp(dest, "xxxx", 4), 0);
    QVBalMemCopy(dest, "ab", 2);
    QVBalMemSet(dest + 2, 'z', 2);
    EXPECT_EQ(std::memcmp(dest, "abzz", 4), 0);
}

TEST_F(MemoryStringTest, StringWrappers)
{
    char* copy = QVBalStrDup("Hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Hello");
    EXPECT_EQ(QVBalStrICmp(copy, "hELLO"), 0);
    EXPECT_NE(QVBalStrICmp(copy, "help"), 0);
    EXPECT_EQ(QVBalStrNICmp(copy, "HELP", 3), 0);
    EXPECT_EQ(QVBalStrStr(copy, "ll"), copy + 2);
    EXPECT_EQ(QVBalStrStr(copy, "x"), nullptr);
    EXPECT_STREQ(QVBalStrConvert(copy), "hello");
    QVBalMemFree(copy);

    char small[4];
    // The size includes the terminator, so four bytes hold three characters. In the next call the
    // count of 2 is the tighter limit.
    EXPECT_STREQ(QVBalStrCopy(small, sizeof(small), "abcdef"), "abc");
    EXPECT_STREQ(QVBalStrNCopy(small, sizeof(small), "abcdef", 2), "ab");
    EXPECT_EQ(QVBalAtoi("-42x"), -42);
    char number[34];
    EXPECT_STREQ(QVBalItoa(-1234, number, 10), "-1234");
    // One more than the largest 32-bit int, so this needs a 64-bit long.
    EXPECT_STREQ(QVBalLtoa(2147483648L, number, 10), "2147483648");
    EXPECT_STREQ(QVBalItoa(255, number, 16), "ff");

    const uint16_t wide[] = { 'a', 'b', 0x263A, 0 };
    EXPECT_EQ(QVBalWStrLen(wide), 3);
    // Null gives -1 and also an assertion report, unlike an empty string, whose length is a valid
    // 0.
    EXPECT_EQ(QVBalWStrLen(nullptr), -1);
    ASSERT_EQ(platform().debug().assertions().size(), 1u);
    EXPECT_EQ(platform().debug().assertions()[0].expression, "mszInText");
    EXPECT_EQ(platform().debug().assertions()[0].kind, "ASSERTION_REQUIRE");
}

// With no C library group the comparison cannot be made, so it reports an assertion and answers
// non-zero, which callers read as different.
TEST_F(MemoryStringTest, CaseBlindComparisonsWithoutTheCLibraryNeverAnswerEqual)
{
    const void* clib = platform().group(KRT_GROUP_CLIB);
    platform().setGroup(KRT_GROUP_CLIB, nullptr);
    // Results are kept in locals so that the group is back in place before anything is checked.
    int equal = QVBalStrICmp("same", "same");
    int prefix = QVBalStrNICmp("same", "same", 4);
    platform().setGroup(KRT_GROUP_CLIB, clib);
    EXPECT_NE(equal, 0);
    EXPECT_NE(prefix, 0);
    ASSERT_EQ(platform().debug().assertions().size(), 2u);
    EXPECT_EQ(platform().debug().assertions()[0].kind, "ASSERTION_ASSERT");
}

TEST_F(MemoryStringTest, StrDupReturnsNullWhenTheHeapIsExhausted)
{
    // Leaves exactly three bytes: "abc" needs four with its terminator and fails, while "ab" needs
    // three and fits.
    heap().setTotal(heap().used() + 3);
    EXPECT_EQ(QVBalStrDup("abc"), nullptr);
    char* fits = QVBalStrDup("ab");
    EXPECT_NE(fits, nullptr);
    QVBalMemFree(fits);
    EXPECT_EQ(QVBalStrDup(nullptr), nullptr);
}

// The address of a local was never handed out by the heap, so the free is reported and the program
// carries on.
TEST_F(MemoryStringTest, FreeingABlockFromElsewhereIsReported)
{
    int local = 0;
    QVBalMemFree(&local);
    ASSERT_EQ(platform().debug().assertions().size(), 1u);
    EXPECT_EQ(platform().debug().assertions()[0].kind, "ASSERTION_REQUIRE");
}

// The return value tells whether a message was posted: 1 for null, 0 for a valid pointer.
TEST_F(MemoryStringTest, SystemMessageIsPostedOnlyForNull)
{
    int value = 0;
    EXPECT_EQ(QVBalPostSystemMessage(&value), 0);
    EXPECT_EQ(QVBalPostSystemMessage(nullptr), 1);
}

} // namespace
