/*
 * The module-wide memory state: the state word, the out-of-memory flag, the two notifiers,
 * the memory collector and the memory mode.
 */
#ifndef WMM_MEMORY_STATE_H
#define WMM_MEMORY_STATE_H

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

namespace WMM {

class MemoryState : public PlatformAllocator {
public:
    static bool create(IMemoryCollector*, IWMMNotifier* const notifiers[WMM_NOTIFIER_COUNT], int32_t mode);
    static void destroy();
    // The state; reports the assertion "m_memState" when it does not exist.
    static MemoryState* instance();
    static bool exists() { return m_memState; }

    int32_t state() const { return m_state; }
    // Stores `state` unless it shares a bit with the current word; 1 and 16 tell the
    // out-of-memory notifier. The out-of-memory state (1) is left only through
    // clearOOMState.
    void setState(int32_t);
    bool isOutOfMemory() const { return m_outOfMemory; }
    // Marks the out-of-memory state entered; answers false when it already was.
    bool enterOOMState();
    // Resets the word to 0, clears the flag and tells the script notifier.
    void clearOOMState();

    IWMMNotifier* notifier(int index) const { return m_notifier[index]; }
    IMemoryCollector* collector() const { return m_collector; }
    int32_t mode() const { return m_mode; }

    IWMMNotifier* m_notifier[WMM_NOTIFIER_COUNT];

private:
    static MemoryState* m_memState;

    int32_t m_state { WMM_STATE_NORMAL };
    uint8_t m_outOfMemory { 0 };
    IMemoryCollector* m_collector { nullptr };
    int32_t m_mode { WMM_MODE_PLATFORM_SHARE };
};

// Tells the script notifier of a shortage, or reports that it is missing.
void notifyScriptShortage();

} // namespace WMM

#endif
