// Allocation throughput of one allocator instance against the C library's malloc on the same
// mixed-size workload: 8192 slots, each step picks one at random and fills it with a block of
// a random size (80 % below 256 bytes, 18 % up to 4 KB, 2 % up to 64 KB) when empty, else
// resizes (one in eight) or frees its block. The C library's allocator is called by its own
// names so that it is measured whatever else is linked. Prints operations per second of each
// (best of five rounds) and, last, "ratio wmm_vs_malloc X" (this allocator over malloc).
#include "memory/Allocator.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

enum class Op : uint8_t { Allocate,
    Free,
    Resize };

struct Step {
    Op op;
    uint32_t slot;
    uint32_t size;
};

const size_t kSlots = 8192;
const size_t kSteps = 4000000;

uint32_t randomSize(std::mt19937& rng)
{
    uint32_t pick = rng() % 1000;
    if (pick < 800)
        return 8 + rng() % 248; // small objects
    if (pick < 980)
        return 256 + rng() % 3840; // strings, buffers
    return 4096 + rng() % 61440; // images, tables
}

std::vector<Step> makeWorkload()
{
    std::mt19937 rng(20261221);
    std::vector<Step> steps;
    steps.reserve(kSteps + 2 * kSlots);
    std::vector<bool> used(kSlots, false);
    for (uint32_t i = 0; i < kSlots / 2; ++i) {
        steps.push_back({ Op::Allocate, i, randomSize(rng) });
        used[i] = true;
    }
    for (size_t i = 0; i < kSteps; ++i) {
        uint32_t slot = rng() % kSlots;
        if (!used[slot]) {
            steps.push_back({ Op::Allocate, slot, randomSize(rng) });
            used[slot] = true;
        } else if (rng() % 8 == 0)
            steps.push_back({ Op::Resize, slot, randomSize(rng) });
        else {
            steps.push_back({ Op::Free, slot, 0 });
            used[slot] = false;
        }
    }
    for (uint32_t i = 0; i < kSlots; ++i) {
        if (used[i])
            steps.push_back({ Op::Free, i, 0 });
    }
    return steps;
}

template <typename Alloc, typename Resize, typename Free>
double run(const std::vector<Step>& steps, Alloc allocate, Resize resize, Free release)
{
    std::vector<void*> slots(kSlots, nullptr);
    auto start = std::chrono::steady_clock::now();
    for (const Step& step : steps) {
        switch (step.op) {
        case Op::Allocate:
            slots[step.slot] = allocate(step.size);
            static_cast<char*>(slots[step.slot])[0] = 1;
            break;
        case Op::Resize:
            slots[step.slot] = resize(slots[step.slot], step.size);
            break;
        case Op::Free:
            release(slots[step.slot]);
            slots[step.slot] = nullptr;
            break;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return steps.size() / seconds;
}

} // namespace

int main()
{
    std::vector<Step> steps = makeWorkload();
    krtsim::PlatformSettings settings;
    settings.heapSize = size_t(1) << 30;
    settings.traceEnabled = false;
    krtsim::Platform platform(settings);
    QVBalSetServiceTable(platform.table(), 7);
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { nullptr, nullptr };
    WMM::Allocator::create(nullptr, notifiers, WMM::WMM_MODE_PLATFORM_SHARE);
    WMM::InstanceId instance = WMM::Allocator::createInstance(WMM::WMM_KIND_LARGE, WMM::WMM_INVALID_INSTANCE);
    if (instance < 0) {
        fprintf(stderr, "no allocator instance\n");
        return 1;
    }
    WMM::Allocator::setCurrentInstance(instance);

    double best[2] = { 0, 0 };
    for (int round = 0; round < 5; ++round) {
        double wmm = run(
            steps, [](size_t n) { return WMM::Allocator::allocate(n); },
            [](void* p, size_t n) { return WMM::Allocator::reallocate(p, n); },
            [](void* p) { WMM::Allocator::deallocate(p); });
        double libc = run(
            steps, [](size_t n) { return __libc_malloc(n); }, [](void* p, size_t n) { return __libc_realloc(p, n); },
            [](void* p) { __libc_free(p); });
        best[0] = std::max(best[0], wmm);
        best[1] = std::max(best[1], libc);
    }
    printf("steps %zu, live slots %zu\n", steps.size(), kSlots);
    printf("wmm    %.1f Mops/s\n", best[0] / 1e6);
    printf("malloc %.1f Mops/s\n", best[1] / 1e6);
    WMM::Allocator::releaseInstance(instance);
    WMM::Allocator::destroy();
    printf("ratio wmm_vs_malloc %.3f\n", best[0] / best[1]);
    return 0;
}
