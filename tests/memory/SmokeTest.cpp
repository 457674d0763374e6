/*
 * Runs 200,000 random allocations, resizes and frees on heap 0, with at most 2,000 live blocks
 * over a 256 MB platform heap. The platform is reset before the manager is created. Each block is
 * filled with the low byte of its own size, so the stored size is enough to verify its contents
 * later. At the end recorded assertions become failures, and destroying the manager must leave no
 * platform byte in use.
 */
#include "memory/Allocator.h"
#include "memory/HeapInstances.h"
#include "memory/WMMPlatform.h"
#include "tests/memory/PlatformShim.h"
#include <cstring>
#include <gtest/gtest.h>
#include <random>

TEST(Smoke, Basic)
{
    shimReset(256 << 20);
    WMM::IWMMNotifier* n[2] = { nullptr, nullptr };
    WMM::Allocator::create(nullptr, n, 1);
    std::mt19937 rng(1);
    std::vector<std::pair<char*, size_t>> blocks;
    for (int i = 0; i < 200000; ++i) {
        if (blocks.size() < 2000 && (rng() % 2 || blocks.empty())) {
            size_t n = rng() % 10 == 0 ? rng() % 100000 : rng() % 300;
            // The size can be 0, and even then a non-null pointer is required.
            char* p = (char*)WMM::Allocator::allocate(n);
            ASSERT_TRUE(p);
            memset(p, (int)n, n);
            blocks.push_back({ p, n });
        } else {
            size_t k = rng() % blocks.size();
            auto b = blocks[k];
            for (size_t j = 0; j < b.second; j += 97)
                ASSERT_EQ((unsigned char)b.first[j], (unsigned char)b.second);
            if (rng() % 3 == 0) {
                size_t n = rng() % 5000;
                char* p = (char*)WMM::Allocator::reallocate(b.first, n);
                ASSERT_TRUE(p);
                // Only the shorter of the old and new lengths survives a resize, so only that part
                // is compared.
                for (size_t j = 0; j < std::min(n, b.second); j += 97)
                    ASSERT_EQ((unsigned char)p[j], (unsigned char)b.second);
                memset(p, (int)n, n);
                blocks[k] = { p, n };
                continue;
            }
            WMM::Allocator::deallocate(b.first);
            blocks[k] = blocks.back();
            blocks.pop_back();
        }
        if (i % 20000 == 0)
            ASSERT_EQ(0u, WMM::HeapInstances::heap(0).check());
    }
    ASSERT_EQ(0u, WMM::HeapInstances::heap(0).check());
    for (auto& b : blocks)
        WMM::Allocator::deallocate(b.first);
    ASSERT_EQ(0u, WMM::HeapInstances::heap(0).check());
    for (auto& a : shimAssertions())
        ADD_FAILURE() << a;
    WMM::Allocator::destroy();
    EXPECT_EQ(0u, QVBalMemGetUsedSize());
}
