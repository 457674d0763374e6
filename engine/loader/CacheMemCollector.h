#pragma once

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

namespace WebCore {

// The memory manager's collector: the engine's memory cache gives memory back when a
// pre-check or the segment reserve asks for it.
class CacheMemCollector final : public WMM::IMemoryCollector, public WMM::PlatformAllocator {
public:
    int collectAll() override;
    // -1 frees everything, decoded data included.
    int collect(int bytes) override;
    bool canCollect(int bytes) override;
    // A control's instance is going: its resources leave the cache.
    void collectInstance(WMM::InstanceId) override;
};

} // namespace WebCore
