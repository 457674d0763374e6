/*
 * Turns the event queue's callbacks into a list that tests can check. The constructor makes the
 * object current and registers a shared table, whose entries pass a fixed name, the owner and
 * sometimes a parameter through rec() to record(). The destructor only clears the current
 * recorder, so the table stays registered and later calls are ignored.
 */
#include "tests/platform/EventRecorder.h"

namespace qvbtest {

namespace {

    EventRecorder* g_recorder = nullptr;

    void rec(const char* entry, void* owner, intptr_t param = 0)
    {
        if (g_recorder)
            g_recorder->record(entry, owner, param);
    }

    // Matched to the struct's fields by position, so the order must follow the declaration.
    const QVBalEventCallbacks kRecordingCallbacks = {
        [](BalEvent* e) { rec("rm", e->owner, e->type); },
        [](void*, void* owner) { rec("expose", owner); },
        [] { rec("outOfMemory", nullptr); },
        [](void*, void* owner) { rec("openNewWindow", owner); },
        [](void* owner) { rec("deferredLoad", owner); },
        [] { rec("collectGarbage", nullptr); },
        [](void* owner) { rec("event16", owner); },
        [](void* owner) { rec("reload", owner); },
        [](void* owner, intptr_t p) { rec("smartLinkUpdate", owner, p); },
        [](void* owner) { rec("reserved9", owner); },
        [](void* owner) { rec("exitEngine", owner); },
        [](void* owner) { rec("loadCleanup", owner); },
        [](void* owner) { rec("autotestStep", owner); },
        [](void* owner) { rec("abortLoad", owner); },
        [](void* owner, intptr_t p) { rec("controlNotify", owner, p); },
    };

} // namespace

EventRecorder::EventRecorder()
{
    g_recorder = this;
    QVBalRegisterEventCallbacks(&kRecordingCallbacks);
}

EventRecorder::~EventRecorder()
{
    g_recorder = nullptr;
}

EventRecorder* EventRecorder::current()
{
    return g_recorder;
}

void EventRecorder::record(const char* entry, void* owner, intptr_t param)
{
    m_calls.push_back({ entry, owner, param });
    // The reference points into m_calls and holds only until another call is recorded.
    if (onCall)
        onCall(m_calls.back());
}

std::vector<void*> EventRecorder::owners() const
{
    std::vector<void*> all;
    for (const RecordedCall& call : m_calls)
        all.push_back(call.owner);
    return all;
}

} // namespace qvbtest
