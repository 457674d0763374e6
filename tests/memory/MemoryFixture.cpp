#include "tests/memory/MemoryFixture.h"

#include "platform/QVBalEvent.h"
#include "platform/QVBalModule.h"
#include "platform/QVBalService.h"

namespace {

int s_outOfMemoryEvents;

void countOutOfMemoryEvent() { ++s_outOfMemoryEvents; }

} // namespace

// A fresh platform with the module attached, so engine events are delivered through its loop.
void MemoryTest::makePlatform(size_t heapSize)
{
    dropPlatform();
    krtsim::PlatformSettings settings;
    settings.heapSize = heapSize;
    m_platform = std::make_unique<krtsim::Platform>(settings);
    QVBalSetServiceTable(m_platform->table(), 7);
    WebkitDispatchInternal(WEBKIT_DISPATCH_ATTACH);
    QVBalEventCallbacks callbacks {};
    callbacks.outOfMemory = countOutOfMemoryEvent;
    QVBalRegisterEventCallbacks(&callbacks);
    s_outOfMemoryEvents = 0;
}

void MemoryTest::dropPlatform()
{
    if (WMM::Allocator::exists())
        WMM::Allocator::destroy();
    if (!m_platform)
        return;
    WebkitDispatchInternal(WEBKIT_DISPATCH_DETACH);
    m_platform.reset();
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
        EXPECT_EQ(0u, checkAllHeaps());
        size_t before = platformUsed();
        size_t held = WMM::Allocator::reservedBytes(0);
        WMM::Allocator::destroy();
        EXPECT_LE(platformUsed() + held, before) << "the memory manager kept platform memory";
    }
    if (expectNoAssertions) {
        for (const std::string& text : assertions())
            ADD_FAILURE() << "assertion reported: " << text;
    }
    dropPlatform();
}

size_t MemoryTest::platformUsed() const { return m_platform->heap().used(); }
size_t MemoryTest::platformTotal() const { return m_platform->heap().total(); }

std::vector<std::string> MemoryTest::assertions() const
{
    std::vector<std::string> texts;
    for (const krtsim::AssertionReport& report : m_platform->debug().assertions())
        texts.push_back(report.expression);
    return texts;
}

void MemoryTest::clearAssertions() { m_platform->debug().clearAssertions(); }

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
    m_platform->runPending();
    return s_outOfMemoryEvents;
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
    outOfMemoryEvents();
    s_outOfMemoryEvents = 0;
}

bool MemoryTest::traced(const std::string& text) const { return m_platform->debug().traced(text); }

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
