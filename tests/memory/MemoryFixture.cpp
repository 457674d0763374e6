/*
 * Builds and tears down the simulated platform and the memory manager that lives on its heap, and
 * checks on the way out that the manager left nothing behind. The manager is destroyed before its
 * platform. Out-of-memory events pass through the platform's queue to a file-wide counter, so they
 * are counted only once that queue has run.
 */
#include "tests/memory/MemoryFixture.h"

#include "platform/QVBalEvent.h"

namespace {

// The callback takes no context argument, so the count is static and makePlatform zeroes it for
// each new platform.
int s_outOfMemoryEvents;

void countOutOfMemoryEvent() { ++s_outOfMemoryEvents; }

} // namespace

// A fresh platform with the module attached, so engine events are delivered through its loop.
void MemoryTest::makePlatform(size_t heapSize)
{
    dropPlatform();
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.heapSize = heapSize;
    m_session = std::make_unique<qvbtest::ModuleSession>(settings);
    QVBalEventCallbacks callbacks {};
    callbacks.outOfMemory = countOutOfMemoryEvent;
    QVBalRegisterEventCallbacks(&callbacks);
    s_outOfMemoryEvents = 0;
}

void MemoryTest::dropPlatform()
{
    if (WMM::Allocator::exists())
        WMM::Allocator::destroy();
    m_session.reset();
}

void MemoryTest::SetUp()
{
    makePlatform(kDefaultHeap);
}

void MemoryTest::startMemoryManager(size_t heapSize, int32_t mode)
{
    makePlatform(heapSize);
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { &oomNotifier, &jsNotifier };
    WMM::Allocator::create(&collector, notifiers, mode);
    ASSERT_TRUE(WMM::Allocator::exists());
}

void MemoryTest::TearDown()
{
    if (WMM::Allocator::exists()) {
        // Heaps are checked while they still exist; destroy comes after.
        EXPECT_EQ(0u, checkAllHeaps());
        size_t before = platformUsed();
        size_t held = WMM::Allocator::reservedBytes(0);
        WMM::Allocator::destroy();
        // Usage must drop by at least what was reserved: with 10 MB used and 4 MB held, at most 6
        // MB may remain.
        EXPECT_LE(platformUsed() + held, before) << "the memory manager kept platform memory";
    }
    // Read after destroy, so its assertions count too, and before the platform holding the reports
    // goes.
    if (expectNoAssertions) {
        for (const std::string& text : assertions())
            ADD_FAILURE() << "assertion reported: " << text;
    }
    dropPlatform();
}

size_t MemoryTest::platformUsed() const { return platform().heap().used(); }
size_t MemoryTest::platformTotal() const { return platform().heap().total(); }

std::vector<std::string> MemoryTest::assertions() const
{
    std::vector<std::string> texts;
    for (const krtsim::AssertionReport& report : platform().debug().assertions())
        texts.push_back(report.expression);
    return texts;
}

void MemoryTest::clearAssertions() { platform().debug().clearAssertions(); }

bool MemoryTest::asserted(const std::string& text) const
{
    for (const std::string& a : assertions()) {
        if (a == text)
            return true;
    }
    return false;
}

int MemoryTest::outOfMemoryEvents()
{
    platform().runPending();
    return s_outOfMemoryEvents;
}

void MemoryTest::resetCounts()
{
    if (WMM::Allocator::exists())
        WMM::Allocator::clearOOMState();
    // Configured results carry over to the fresh collector, but the on... hooks don't, so a test
    // must set them after this call.
    CountingCollector fresh;
    fresh.collectAllResult = collector.collectAllResult;
    fresh.collectResult = collector.collectResult;
    fresh.canCollectResult = collector.canCollectResult;
    collector = fresh;
    oomNotifier = CountingNotifier();
    jsNotifier = CountingNotifier();
    // Delivers events still queued, which would otherwise be counted after the reset.
    outOfMemoryEvents();
    s_outOfMemoryEvents = 0;
}

bool MemoryTest::traced(const std::string& text) const { return platform().debug().traced(text); }

unsigned MemoryTest::checkAllHeaps()
{
    unsigned faults = 0;
    // Ids that aren't live are skipped before their heap is looked up.
    for (WMM::InstanceId id = 0; id < WMM::InstanceId(WMM::WMM_MAX_INSTANCES); ++id) {
        if (!WMM::HeapInstances::isLive(id))
            continue;
        faults += WMM::HeapInstances::heap(id).check();
        faults += WMM::HeapInstances::heap(id).sysAllocator()->check();
    }
    return faults;
}
