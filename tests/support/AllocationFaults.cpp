/*
 * Replaces the platform's memory service with a table of plain functions that find the installed
 * AllocationFaults through a static pointer. A heap request first asks admit(), which counts it
 * and may refuse it; an admitted one goes on to the original service, and the block it returns is
 * recorded by address and size. Freeing drops the record, so what remains is what the module still
 * holds. The object must be constructed before the code under test runs, and destroying it
 * restores the original table.
 */
#include "tests/support/AllocationFaults.h"

#include "sim/Platform.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <stdexcept>

namespace qvbtest {

// The service functions have no parameter for a context object, so they can reach the installed
// instance only through this pointer.
AllocationFaults* AllocationFaults::s_active = nullptr;

namespace {

    // The first three frames are dropped from the text, so a failure shows at most 29.
    constexpr int kStackDepth = 32;

    // One frame of backtrace_symbols ("binary(mangled+0x12) [0x...]") with its name demangled.
    std::string readableFrame(const char* frame)
    {
        std::string text(frame);
        size_t open = text.find('(');
        // The search starts at the parenthesis because the binary's own name may hold a plus, as
        // in "libstdc++.so(_Znwm+0x1c)".
        size_t plus = text.find('+', open == std::string::npos ? 0 : open);
        // A frame without a symbol name, such as "a.out(+0x12)", has nothing to demangle and is
        // returned unchanged.
        if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
            return text;
        std::string mangled = text.substr(open + 1, plus - open - 1);
        int status = 0;
        char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
        if (!demangled)
            return text;
        // "a.out(_Z3foov+0x12) [0x1]" becomes "a.out(foo()+0x12) [0x1]": only the part between the
        // parenthesis and the plus is exchanged.
        std::string result = text.substr(0, open + 1) + demangled + text.substr(plus);
        std::free(demangled);
        return result;
    }

    std::string currentStack()
    {
        void* frames[kStackDepth];
        int depth = backtrace(frames, kStackDepth);
        char** symbols = backtrace_symbols(frames, depth);
        if (!symbols)
            return "(no stack)\n";
        std::string stack;
        // Frames 0 to 2 are this function, admit() and the wrapped service function.
        for (int i = 3; i < depth; ++i)
            stack += "  " + readableFrame(symbols[i]) + "\n";
        // backtrace_symbols puts the array and its strings in one block, so this single free
        // releases them all.
        std::free(symbols);
        return stack;
    }

    void* faultAlloc(int32_t heap, size_t size, const char* file, int32_t line)
    {
        AllocationFaults* faults = AllocationFaults::active();
        if (!faults->admit())
            return nullptr;
        void* block = faults->inner().Alloc(heap, size, file, line);
        faults->track(block, size);
        return block;
    }

    void* faultCalloc(int32_t heap, size_t count, size_t size, const char* file, int32_t line)
    {
        AllocationFaults* faults = AllocationFaults::active();
        if (!faults->admit())
            return nullptr;
        void* block = faults->inner().Calloc(heap, count, size, file, line);
        faults->track(block, count * size);
        return block;
    }

    void* faultRealloc(int32_t heap, void* block, size_t size, const char* file, int32_t line)
    {
        AllocationFaults* faults = AllocationFaults::active();
        // A size of zero is a release, so it is neither counted nor refused. A refused call leaves
        // the old block untouched and still recorded.
        if (size && !faults->admit())
            return nullptr;
        void* moved = faults->inner().Realloc(heap, block, size, file, line);
        // A failed resize leaves the old block alive, so its record must stay. On success the old
        // address is forgotten before the new one is tracked: when a block grows in place from 100
        // to 200 bytes both are the same, and the reverse order would erase the new record.
        if (!size || moved) {
            faults->forget(block);
            faults->track(moved, size);
        }
        return moved;
    }

    void faultFree(int32_t heap, void* block, const char* file, int32_t line)
    {
        AllocationFaults* faults = AllocationFaults::active();
        // A block handed out before installation has no record, and forgetting it does nothing.
        faults->forget(block);
        faults->inner().Free(heap, block, file, line);
    }

    // Virtual memory blocks and the size queries below pass straight through, neither counted nor
    // tracked.
    void* faultAllocVM(size_t size)
    {
        return AllocationFaults::active()->inner().AllocVMBlock(size);
    }

    void faultFreeVM(void* block)
    {
        AllocationFaults::active()->inner().FreeVMBlock(block);
    }

    size_t faultFreeVMSize()
    {
        return AllocationFaults::active()->inner().GetFreeVMSize();
    }

    size_t faultLargestFree(int32_t heap)
    {
        return AllocationFaults::active()->inner().GetLargestFreeBlock(heap);
    }

    int32_t faultHeapInfo(int32_t heap, size_t* total, size_t* used)
    {
        return AllocationFaults::active()->inner().GetHeapInfo(heap, total, used);
    }

    // The entries are matched by position, so their order must follow the members of
    // KrtMemoryService.
    const KrtMemoryService kFaultMemory = {
        {},
        faultAllocVM,
        faultFreeVM,
        faultFreeVMSize,
        faultAlloc,
        faultFree,
        faultCalloc,
        faultRealloc,
        faultLargestFree,
        faultHeapInfo,
    };

} // namespace

// The original service is fetched before setGroup() replaces it; fetched later, it would be this
// table and each call would forward to itself. Both checks come before any change, so a throw
// leaves the platform and s_active as they were.
AllocationFaults::AllocationFaults(krtsim::Platform& platform, uint64_t failAt)
    : m_platform(&platform)
    , m_inner(static_cast<const KrtMemoryService*>(platform.group(KRT_GROUP_MEMORY)))
    , m_failAt(failAt)
{
    if (s_active)
        throw std::logic_error("AllocationFaults: one is installed already");
    if (!m_inner)
        throw std::logic_error("AllocationFaults: the platform has no memory service");
    s_active = this;
    platform.setGroup(KRT_GROUP_MEMORY, &kFaultMemory);
}

AllocationFaults::~AllocationFaults()
{
    // The stored pointer is only compared here, and is used only when it is still the current
    // platform.
    if (krtsim::Platform::current() == m_platform)
        m_platform->setGroup(KRT_GROUP_MEMORY, m_inner);
    s_active = nullptr;
}

bool AllocationFaults::admit()
{
    if (m_paused)
        return true;
    ++m_count;
    // Counting starts at 1, so failAt 0 never matches. Equality makes the failure single: with
    // failAt 3, calls 1 and 2 pass, 3 fails and 4 passes again.
    if (m_count != m_failAt)
        return true;
    m_failed = true;
    m_failedStack = currentStack();
    return false;
}

void AllocationFaults::track(void* block, size_t size)
{
    if (block)
        m_live[block] = size;
}

void AllocationFaults::forget(void* block)
{
    if (block)
        m_live.erase(block);
}

size_t AllocationFaults::liveBytes() const
{
    size_t bytes = 0;
    for (const auto& block : m_live)
        bytes += block.second;
    return bytes;
}

std::string AllocationFaults::describe() const
{
    if (!m_failed)
        return "no allocation failed, " + std::to_string(m_count) + " made";
    return "allocation " + std::to_string(m_failAt) + " of " + std::to_string(m_count) + " failed at:\n"
        + m_failedStack;
}

} // namespace qvbtest
