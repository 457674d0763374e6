// Records what the engine event queue hands to its callbacks, in order.
#pragma once

#include "platform/QVBalEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace qvbtest {

struct RecordedCall {
    std::string entry;
    void* owner;
    intptr_t param;
};

// Registers a full callback table whose entries append to calls(); `onCall` (when set) runs
// inside each callback, after it is recorded.
class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    const std::vector<RecordedCall>& calls() const { return m_calls; }
    std::vector<void*> owners() const;
    std::function<void(const RecordedCall&)> onCall;

    static EventRecorder* current();
    void record(const char* entry, void* owner, intptr_t param);

private:
    std::vector<RecordedCall> m_calls;
};

} // namespace qvbtest
