/*
 * Types shared by every part of the memory manager and by its users: instance ids and kinds,
 * the notifier slots and the two interfaces other subsystems implement.
 */
#ifndef WMM_TYPES_H
#define WMM_TYPES_H

#include <stddef.h>
#include <stdint.h>

namespace WMM {

// 0 is the global instance, 1 to 19 belong to browser controls.
typedef int32_t InstanceId;
const InstanceId WMM_INVALID_INSTANCE = -1;
const uint32_t WMM_MAX_INSTANCES = 20;

// The kind of an instance fixes the chunk size of its segment allocator.
enum InstanceKind : uint8_t {
    WMM_KIND_GLOBAL = 0, // 1 MB chunks, the global instance only
    WMM_KIND_SMALL = 1, // 128 KB chunks
    WMM_KIND_LARGE = 2, // 2 MB chunks
};

// Memory mode, fixed when the allocator is created.
enum MemoryMode : int32_t {
    WMM_MODE_FIXED_BUDGET = 0,
    WMM_MODE_PLATFORM_SHARE = 1,
};

// Values of the memory-state word.
enum : int32_t {
    WMM_STATE_NORMAL = 0,
    WMM_STATE_OUT_OF_MEMORY = 1,
    WMM_STATE_COLLECTED = 16,
    WMM_STATE_REFILLING = 64,
};

enum { WMM_NOTIFIER_OOM = 0,
    WMM_NOTIFIER_JS = 1,
    WMM_NOTIFIER_COUNT = 2 };

// Gives cached memory back on demand (the engine's memory cache).
class IMemoryCollector {
public:
    // Frees everything that can be freed now; answers the bytes freed.
    virtual int collectAll() = 0;
    // Frees at least `bytes` where possible; -1 frees everything, decoded data included.
    virtual int collect(int bytes) = 0;
    // Whether `bytes` could be freed now.
    virtual bool canCollect(int bytes) = 0;
    // Drops whatever the collector keeps in memory of `instance`; called before that
    // instance's heap is released, so no table is left pointing into it.
    virtual void collectInstance(InstanceId) { }

protected:
    ~IMemoryCollector() = default;
};

// Told when memory runs short and when it comes back.
class IWMMNotifier {
public:
    virtual void notifyShortage() = 0;
    virtual void notifyRecovered() = 0;

protected:
    ~IWMMNotifier() = default;
};

} // namespace WMM

#endif
