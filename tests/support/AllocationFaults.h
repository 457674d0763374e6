// Fault injection in front of the simulated platform's memory service: while installed, it
// counts the heap allocations the module asks for (Alloc, Calloc, Realloc to a non-zero size)
// and fails exactly the N-th one, keeping the stack of that call for the failure message. It
// also keeps the blocks handed out while installed, so a test can see that all came back.
//
//   qvbtest::AllocationFaults faults(platform, 3);   // the third allocation fails
//   ... run the path ...
//   EXPECT_EQ(faults.liveBlocks(), 0u) << faults.describe();
#pragma once

#include "krt/KrtMemoryService.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace krtsim {
class Platform;
}

namespace qvbtest {

class AllocationFaults {
public:
    // failAt 0 only counts. Only one may be installed at a time.
    explicit AllocationFaults(krtsim::Platform&, uint64_t failAt = 0);
    // Puts the platform's own memory service back (when that platform still lives).
    ~AllocationFaults();
    AllocationFaults(const AllocationFaults&) = delete;
    AllocationFaults& operator=(const AllocationFaults&) = delete;

    // While paused (a test reading its results) allocations are neither counted nor failed.
    void pause(bool paused) { m_paused = paused; }

    // Allocations asked for so far, the failed one included.
    uint64_t count() const { return m_count; }
    uint64_t failAt() const { return m_failAt; }
    bool failed() const { return m_failed; }
    // The stack of the failed call (one frame a line), "" when none failed.
    const std::string& failedStack() const { return m_failedStack; }
    // Blocks handed out while installed and not freed yet, and their bytes.
    size_t liveBlocks() const { return m_live.size(); }
    size_t liveBytes() const;
    // "allocation 3 of 41 failed at:\n<stack>" (or "no allocation failed, 41 made") for messages.
    std::string describe() const;

    // Used by the wrapped service functions.
    static AllocationFaults* active() { return s_active; }
    bool admit();
    void track(void* block, size_t size);
    void forget(void* block);
    const KrtMemoryService& inner() const { return *m_inner; }

private:
    krtsim::Platform* m_platform;
    const KrtMemoryService* m_inner;
    uint64_t m_failAt;
    uint64_t m_count = 0;
    bool m_failed = false;
    bool m_paused = false;
    std::string m_failedStack;
    std::unordered_map<void*, size_t> m_live;
    static AllocationFaults* s_active;
};

} // namespace qvbtest
