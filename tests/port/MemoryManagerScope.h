// The memory manager over the test's platform for as long as the scope lives, with a collector
// that frees nothing and notifiers that count shortages.
#pragma once

#include "memory/Allocator.h"

namespace porttest {

class MemoryManagerScope {
public:
    MemoryManagerScope()
    {
        WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { &m_notifier, &m_notifier };
        WMM::Allocator::create(&m_collector, notifiers, 0);
    }
    ~MemoryManagerScope() { WMM::Allocator::destroy(); }
    MemoryManagerScope(const MemoryManagerScope&) = delete;
    MemoryManagerScope& operator=(const MemoryManagerScope&) = delete;
    int shortages() const { return m_notifier.shortages; }

private:
    struct Collector : WMM::IMemoryCollector {
        int collectAll() override { return 0; }
        int collect(int) override { return 0; }
        bool canCollect(int) override { return false; }
    } m_collector;
    struct Notifier : WMM::IWMMNotifier {
        void notifyShortage() override { ++shortages; }
        void notifyRecovered() override { }
        int shortages = 0;
    } m_notifier;
};

} // namespace porttest
