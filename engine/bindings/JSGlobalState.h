#pragma once

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace JSC {

// The process-wide out-of-memory flag of the script engine; the memory manager's script
// notifier. While it is set no script runs and every script entry point answers
// "Out of memory".
class JSGlobalState : public WMM::IWMMNotifier, public WMM::PlatformAllocator {
public:
    // Made on first use.
    static JSGlobalState* instance();
    static void destroy();
    static bool isOutOfMemory() { return s_instance && s_instance->m_outOfMemory; }

    void notifyShortage() override { m_outOfMemory = true; }
    void notifyRecovered() override { m_outOfMemory = false; }

private:
    JSGlobalState() = default;
    ~JSGlobalState() = default;

    static JSGlobalState* s_instance;
    bool m_outOfMemory { false };
};

// The text of the error scripts get while memory is short.
extern const char* const outOfMemoryMessage;

// The entry guard of the bindings: with the out-of-memory flag set it throws the error
// "Out of memory" into the running script (and does not return); otherwise false.
bool hadExceptionOrOutOfMemory(duk_context*);

} // namespace JSC
