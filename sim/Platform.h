// The simulated handset platform: one Platform object per test or per host run owns the
// service table handed to the module entry and the state behind every service group.
//
// Service functions are plain C function pointers without a context argument, so they reach
// their state through Platform::current(); only one Platform may live at a time.
//
// Adding a service group from another sim file:
//   1. Define the group's function table (a static const struct of the group's header) and an
//      installer `void installXxxGroups(krtsim::Platform&)` that calls
//      `platform.setGroup(KRT_GROUP_XXX, &table)`.
//   2. Keep the group's state in an object the Platform owns: `platform.emplace<T>(args...)`
//      in the installer, `Platform::current()->find<T>()` in the service functions.
//   3. Add one call of the installer to installPlatformGroups() in sim/SimGroups.cpp.
//   The loop's poller hook (windowManager().addPoller) lets a group do its I/O on the loop.
#pragma once

#include "krt/KrtServiceTable.h"
#include "sim/SimClock.h"
#include "sim/SimDebug.h"
#include "sim/SimMemory.h"
#include "sim/SimWindowManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace krtsim {

struct PlatformSettings {
    // Sandbox folder for the file service: platform path "/User/Br/x" is <root>/User/Br/x.
    // Empty: a fresh temporary folder that is removed with the Platform.
    std::string root;
    // Clock: virtual (advanced only by the loop and by tests) or the real wall clock.
    bool virtualClock = true;
    // Platform seconds (since 1900) and milliseconds at start; 0 seconds: the real time now.
    uint32_t startSeconds = 0;
    int32_t startMilliseconds = 0;
    int32_t timeZoneMinutes = 0;
    int32_t daylightMinutes = 0;
    // Platform heap and 64 KB block service sizes in bytes.
    size_t heapSize = 64u << 20;
    size_t vmSize = 16u << 20;
    // Tracing: on or off, the channel mask of the debug configuration, and whether trace lines
    // go to stderr (they are always kept in Platform::debug().traces()).
    bool traceEnabled = true;
    uint32_t traceMask = 0;
    bool traceToStderr = false;
    // System settings: locale number (1 English), date format, numbered settings.
    int32_t locale = 1;
    int32_t dateFormat = 0x20;
    std::map<int32_t, int32_t> systemSettings;
};

class Platform {
public:
    explicit Platform(PlatformSettings settings = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The live Platform, or null.
    static Platform* current();

    // The table for DllBaseInit.
    const KrtServiceTable* table() const { return &m_table; }
    // Installs (or with null removes) a group's function table; the table must outlive the
    // Platform (a static const struct).
    void setGroup(int index, const void* functionTable);
    const void* group(int index) const;

    const PlatformSettings& settings() const { return m_settings; }
    PlatformSettings& settings() { return m_settings; }
    // The sandbox root folder (exists while the Platform lives).
    const std::string& root() const { return m_root; }

    Clock& clock() { return m_clock; }
    WindowManager& windowManager() { return m_windowManager; }
    DebugService& debug() { return m_debug; }
    Heap& heap() { return m_heap; }

    // Loop shortcuts (see WindowManager).
    bool runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds = 10000)
    {
        return m_windowManager.runUntil(condition, maxMilliseconds);
    }
    void runPending() { m_windowManager.runPending(); }

    // Task service state.
    std::vector<int32_t>& taskStack() { return m_taskStack; }
    // Module service: ids of modules that asked to be unloaded, in order.
    std::vector<int32_t>& unloadRequests() { return m_unloadRequests; }

    // Per-platform state of other groups, created by their installers and destroyed (in reverse
    // order of creation) before the core services.
    template <class T, class... Args>
    T& emplace(Args&&... args)
    {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *object;
        m_attachments[std::type_index(typeid(T))] = object;
        m_attachmentOrder.push_back(object);
        return ref;
    }
    template <class T>
    T* find() const
    {
        auto it = m_attachments.find(std::type_index(typeid(T)));
        return it == m_attachments.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    PlatformSettings m_settings;
    std::string m_root;
    bool m_ownsRoot = false;
    KrtServiceTable m_table {};
    const void* m_groupSlots[KRT_GROUP_LIMIT] {};
    Clock m_clock;
    DebugService m_debug;
    Heap m_heap;
    WindowManager m_windowManager;
    std::vector<int32_t> m_taskStack;
    std::vector<int32_t> m_unloadRequests;
    std::map<std::type_index, std::shared_ptr<void>> m_attachments;
    std::vector<std::shared_ptr<void>> m_attachmentOrder;
};

// Installs every service group; called by the Platform constructor (sim/SimGroups.cpp).
void installPlatformGroups(Platform&);
// The core groups 1, 3, 5, 7, 19, 21, 27 and 147 (sim/SimCoreGroups.cpp).
void installCoreGroups(Platform&);

} // namespace krtsim
