// The module's global allocation operators (module/QVBalNew.cpp), linked into this test binary
// in place of the C++ library's: every block goes back to the allocator it came from.
#include "krt/KrtServiceTable.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

namespace {

// Blocks made while the table is bound may be freed at exit (by the test framework), so the
// platform lives, bound, until the process ends.
krtsim::Platform& platform()
{
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.heapSize = 1 << 20;
        return new krtsim::Platform(settings);
    }();
    return *platform;
}

TEST(ModuleAllocator, BlocksComeFromThePlatformHeapOnceTheTableIsBound)
{
    krtsim::Platform& p = platform();
    // Made before the table is bound: from the C library.
    auto* early = new std::string(2000, 'e');
    QVBalSetServiceTable(p.table(), 1);
    size_t before = p.heap().used();
    auto* text = new std::string(3000, 'x');
    EXPECT_GE(p.heap().used(), before + 3000);
    delete text;
    EXPECT_EQ(p.heap().used(), before);
    delete early; // goes back to the C library, not to the platform heap
    EXPECT_EQ(p.heap().used(), before);
    EXPECT_TRUE(p.debug().assertions().empty());

    auto array = std::make_unique<int[]>(500);
    EXPECT_GE(p.heap().used(), before + 2000);
    array.reset();
    EXPECT_EQ(p.heap().used(), before);
}

TEST(ModuleAllocator, AnExhaustedHeapFailsTheAllocation)
{
    krtsim::Platform& p = platform();
    QVBalSetServiceTable(p.table(), 1);
    p.heap().failNext(2);
    // Called as functions: an optimiser may drop an unused new-expression, never these calls.
    EXPECT_THROW(::operator delete[](::operator new[](64)), std::bad_alloc);
    EXPECT_EQ(::operator new[](64, std::nothrow), nullptr);
    char* fine = new char[64];
    delete[] fine;
}

TEST(ModuleAllocator, WithoutAMemoryGroupBlocksComeFromTheCLibrary)
{
    krtsim::Platform& p = platform();
    QVBalSetServiceTable(p.table(), 1);
    const void* memory = p.group(KRT_GROUP_MEMORY);
    p.setGroup(KRT_GROUP_MEMORY, nullptr);
    auto* text = new std::string(5000, 'c');
    p.setGroup(KRT_GROUP_MEMORY, memory);
    size_t used = p.heap().used();
    delete text;
    EXPECT_EQ(p.heap().used(), used);
    EXPECT_TRUE(p.debug().assertions().empty());
}

} // namespace
