/*
 * Owns the single MemoryState object and the transitions of its state word and out-of-memory flag.
 * The word and the flag are separate: enterOOMState sets the flag, setState the word, and
 * clearOOMState resets both. create has to run before instance is used, and destroy nulls the
 * pointer so that create can succeed again.
 */
#include "memory/MemoryState.h"

#include "memory/WMMAssert.h"

namespace WMM {

MemoryState* MemoryState::m_memState = nullptr;

// Creates the state; answers false when it exists already or cannot be allocated.
bool MemoryState::create(IMemoryCollector* collector, IWMMNotifier* const notifiers[WMM_NOTIFIER_COUNT], int32_t mode)
{
    WMM_ASSERT(!m_memState, "0 == m_memState");
    if (m_memState)
        return false;
    // The inherited operator new is noexcept, so a failed allocation gives null here instead of
    // throwing.
    MemoryState* state = new MemoryState;
    if (!state)
        return false;
    state->m_collector = collector;
    for (int i = 0; i < WMM_NOTIFIER_COUNT; ++i)
        state->m_notifier[i] = notifiers ? notifiers[i] : nullptr;
    state->m_mode = mode;
    m_memState = state;
    return true;
}

void MemoryState::destroy()
{
    delete m_memState;
    m_memState = nullptr;
}

MemoryState* MemoryState::instance()
{
    WMM_ASSERT(m_memState, "m_memState");
    return m_memState;
}

void MemoryState::setState(int32_t state)
{
    // Out of memory is sticky, so a refill that finishes later cannot overwrite it with a milder
    // state.
    if (m_state == WMM_STATE_OUT_OF_MEMORY)
        return;
    // Zero shares no bit with anything, so a return to WMM_STATE_NORMAL passes, while repeating a
    // nonzero state stops here without a second notification.
    if (state & m_state)
        return;
    m_state = state;
    if (state != WMM_STATE_OUT_OF_MEMORY && state != WMM_STATE_COLLECTED)
        return;
    WMM_ASSERT(m_notifier[WMM_NOTIFIER_OOM], "m_notifier[WMM_NOTIFIER_OOM]");
    if (m_notifier[WMM_NOTIFIER_OOM])
        m_notifier[WMM_NOTIFIER_OOM]->notifyShortage();
}

bool MemoryState::enterOOMState()
{
    if (m_outOfMemory)
        return false;
    m_outOfMemory = 1;
    return true;
}

void MemoryState::clearOOMState()
{
    m_state = WMM_STATE_NORMAL;
    m_outOfMemory = 0;
    IWMMNotifier* script = m_notifier[WMM_NOTIFIER_JS];
    WMM_ASSERT(script, "(WMM::MemoryState::instance())->m_notifier[WMM_NOTIFIER_JS]");
    if (script)
        script->notifyRecovered();
}

void notifyScriptShortage()
{
    MemoryState* state = MemoryState::instance();
    IWMMNotifier* script = state ? state->m_notifier[WMM_NOTIFIER_JS] : nullptr;
    WMM_ASSERT(script, "(WMM::MemoryState::instance())->m_notifier[WMM_NOTIFIER_JS]");
    if (script)
        script->notifyShortage();
}

} // namespace WMM
