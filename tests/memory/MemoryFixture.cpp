#include "tests/memory/MemoryFixture.h"

#include "memory/WMMPlatform.h"
#include "tests/memory/PlatformShim.h"

void MemoryTest::SetUp()
{
    shimReset(kDefaultHeap);
}

void MemoryTest::startMemoryManager(size_t heapSize, int32_t mode)
{
    shimReset(heapSize);
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { &oomNotifier, &jsNotifier };
    WMM::Allocator::create(&collector, notifiers, mode);
    ASSERT_TRUE(WMM::Allocator::exists());
}

void MemoryTest::TearDown()
{
    if (WMM::Allocator::exists()) {
        EXPECT_EQ(0u, checkAllHeaps());
        WMM::Allocator::destroy();
    }
    EXPECT_EQ(0u, platformUsed()) << "platform memory left after the memory manager was destroyed";
    if (expectNoAssertions) {
        for (const std::string& text : assertions())
            ADD_FAILURE() << "assertion reported: " << text;
    }
}

size_t MemoryTest::platformUsed() const { return QVBalMemGetUsedSize(); }
size_t MemoryTest::platformTotal() const { return QVBalMemGetTotalSize(); }
std::vector<std::string> MemoryTest::assertions() const { return shimAssertions(); }
void MemoryTest::clearAssertions() { shimAssertions().clear(); }

bool MemoryTest::asserted(const std::string& text) const
{
    for (const std::string& a : shimAssertions()) {
        if (a == text)
            return true;
    }
    return false;
}

std::vector<int32_t> MemoryTest::outOfMemoryEvents() const
{
    std::vector<int32_t> result;
    for (const ShimEvent& e : shimEvents()) {
        if (e.appId == 3 && e.type == 11)
            result.push_back(e.instance);
    }
    return result;
}

void MemoryTest::resetCounts()
{
    if (WMM::Allocator::exists())
        WMM::Allocator::clearOOMState();
    CountingCollector fresh;
    fresh.collectAllResult = collector.collectAllResult;
    fresh.collectResult = collector.collectResult;
    fresh.canCollectResult = collector.canCollectResult;
    collector = fresh;
    oomNotifier = CountingNotifier();
    jsNotifier = CountingNotifier();
    shimEvents().clear();
}

bool MemoryTest::traced(const std::string& text) const
{
    for (const std::string& line : shimTraces()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

unsigned MemoryTest::checkAllHeaps()
{
    unsigned faults = 0;
    for (WMM::InstanceId id = 0; id < WMM::InstanceId(WMM::WMM_MAX_INSTANCES); ++id) {
        if (!WMM::HeapInstances::isLive(id))
            continue;
        faults += WMM::HeapInstances::heap(id).check();
        faults += WMM::HeapInstances::heap(id).sysAllocator()->check();
    }
    return faults;
}
