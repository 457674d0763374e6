// A memory manager created on a bounded platform heap, with a collector and two notifiers that
// count their calls, for the memory tests.
#ifndef TESTS_MEMORY_MEMORY_FIXTURE_H
#define TESTS_MEMORY_MEMORY_FIXTURE_H

#include "memory/Allocator.h"
#include "memory/HeapInstances.h"
#include "memory/WMMTypes.h"

#include "tests/support/PlatformFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class CountingCollector : public WMM::IMemoryCollector {
public:
    int collectAll() override
    {
        ++collectAllCalls;
        return onCollectAll ? onCollectAll() : collectAllResult;
    }
    int collect(int bytes) override
    {
        ++collectCalls;
        lastCollectRequest = bytes;
        return onCollect ? onCollect(bytes) : collectResult;
    }
    bool canCollect(int bytes) override
    {
        ++canCollectCalls;
        return onCanCollect ? onCanCollect(bytes) : canCollectResult;
    }
    void collectInstance(WMM::InstanceId id) override
    {
        releasedInstances.push_back(id);
        if (onCollectInstance)
            onCollectInstance(id);
    }
    int calls() const { return collectAllCalls + collectCalls + canCollectCalls; }

    int collectAllResult = 0;
    int collectResult = 0;
    bool canCollectResult = false;
    std::function<int()> onCollectAll;
    std::function<int(int)> onCollect;
    std::function<bool(int)> onCanCollect;
    std::function<void(WMM::InstanceId)> onCollectInstance;
    int collectAllCalls = 0;
    int collectCalls = 0;
    int canCollectCalls = 0;
    int lastCollectRequest = 0;
    std::vector<WMM::InstanceId> releasedInstances;
};

class CountingNotifier : public WMM::IWMMNotifier {
public:
    void notifyShortage() override { ++shortages; }
    void notifyRecovered() override { ++recoveries; }
    int shortages = 0;
    int recoveries = 0;
};

class MemoryTest : public ::testing::Test {
protected:
    static const size_t kDefaultHeap = 64u << 20;

    void SetUp() override;
    void TearDown() override;

    // Sizes the platform heap and creates the memory manager on it.
    void startMemoryManager(size_t heapSize = kDefaultHeap, int32_t mode = WMM::WMM_MODE_PLATFORM_SHARE);

    size_t platformUsed() const;
    size_t platformTotal() const;
    // Assertion texts reported since the start (or the last clear).
    std::vector<std::string> assertions() const;
    void clearAssertions();
    bool asserted(const std::string& text) const;
    // Out-of-memory events delivered through the engine queue so far (the queue is run).
    int outOfMemoryEvents();
    bool traced(const std::string& text) const;
    // Leaves the out-of-memory state and forgets every call and event counted so far.
    void resetCounts();

    // The sum of consistency faults of every live heap and segment allocator.
    static unsigned checkAllHeaps();

    krtsim::Platform& platform() const { return m_session->platform(); }

    CountingCollector collector;
    CountingNotifier oomNotifier;
    CountingNotifier jsNotifier;
    bool expectNoAssertions = true;

private:
    void makePlatform(size_t heapSize);
    void dropPlatform();

    std::unique_ptr<qvbtest::ModuleSession> m_session;
};

#endif
