// The window manager: named handler groups and handlers, the current handler, events queued
// for handlers, named one-shot timers, and the one steppable loop that delivers them on the
// calling thread. Other services do their I/O on the same loop through pollers.
#pragma once

#include "krt/KrtWindowManager.h"
#include "sim/SimClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace krtsim {

class WindowManager {
public:
    explicit WindowManager(Clock&);

    // Handler groups and handlers. Handles are positive; -1 means none.
    KrtHandle createGroup(const KrtWmGroupInfo&);
    bool destroyGroup(KrtHandle group);
    KrtHandle groupByName(const std::string& name) const;
    KrtHandle createHandler(const std::string& name, const KrtWmHandlerRange* table, KrtHandle group, int32_t kind,
        int32_t ownerTask);
    bool destroyHandler(KrtHandle handler);
    KrtHandle handlerByName(const std::string& name) const;
    // The group's handlers, oldest first.
    std::vector<KrtHandle> handlersInGroup(KrtHandle group) const;
    bool groupExists(KrtHandle group) const { return m_groups.count(group) != 0; }
    bool isValid(KrtHandle handler) const { return m_handlers.count(handler) != 0; }
    int32_t handlerTask(KrtHandle handler) const;
    KrtHandle currentHandler() const { return m_current; }
    bool setCurrentHandler(KrtHandle handler);
    // The host application's own handler "Host": current outside any delivery.
    KrtHandle hostHandler() const { return m_host; }

    // Queues an event for its receiver; a positive event handle, or -1 for an invalid receiver.
    int32_t sendEvent(const KrtWmEvent&);
    size_t queuedEventCount() const { return m_events.size(); }
    int32_t errorState = 0;
    // Handlers in the order they were destroyed (for tests).
    std::vector<KrtHandle> destroyLog;

    // Named one-shot timers.
    KrtHandle createTimer(const std::string& name);
    bool startTimer(KrtHandle timer, uint32_t milliseconds, KrtTimerCallback callback, void* param);
    bool stopTimer(KrtHandle timer);
    bool destroyTimer(KrtHandle timer);
    bool timerExists(KrtHandle timer) const { return m_timers.count(timer) != 0; }
    bool timerRunning(KrtHandle timer) const;
    // The first timer of that name, or -1.
    KrtHandle timerByName(const std::string& name) const;
    size_t timerCount() const { return m_timers.size(); }

    // A poller is called once each loop turn with the longest it may block (0 when work is
    // waiting; otherwise bounded by the next timer). `busy` (optional) says that it has I/O in
    // flight: a virtual clock then moves with real time instead of jumping to the next timer.
    using Poller = std::function<void(int maxWaitMs)>;
    int addPoller(Poller, std::function<bool()> busy = {});
    void removePoller(int id);

    // One loop turn: delivers the events queued before it, fires the timers that are due, then
    // polls. When nothing was delivered or fired, the poll may wait until the next timer, at
    // most maxWaitMs (a virtual clock jumps there instead, unless a poller is busy). True when
    // something was delivered or fired.
    bool runOnce(int maxWaitMs);
    // Delivers events and due timers until none is left, without moving a virtual clock.
    void runPending();
    // Runs turns until the condition holds (true) or maxMilliseconds of platform time have
    // passed (false).
    bool runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds);
    // Runs turns for the given platform time.
    void runFor(uint64_t milliseconds);

private:
    struct Group {
        std::string name;
        const KrtWmHandlerRange* table;
        std::vector<KrtHandle> handlers;
    };
    struct Handler {
        std::string name;
        const KrtWmHandlerRange* table;
        KrtHandle group;
        int32_t kind;
        int32_t task;
    };
    struct QueuedEvent {
        int32_t id;
        KrtWmEvent event;
    };
    struct Timer {
        std::string name;
        bool running = false;
        uint64_t due = 0;
        uint64_t order = 0;
        KrtTimerCallback callback = nullptr;
        void* param = nullptr;
        KrtHandle context = -1;
    };
    struct PollerEntry {
        int id;
        Poller poll;
        std::function<bool()> busy;
    };

    bool deliverQueued();
    bool fireDueTimers();
    bool timerDue() const;
    // Milliseconds until the next running timer (elapsed-time clock), or -1 when none runs.
    int64_t msToNextTimer() const;
    bool anyPollerBusy() const;
    void dispatch(const KrtWmEvent&);
    // Runs f with `handler` current and restores the previous handler.
    void inContext(KrtHandle handler, const std::function<void()>& f);

    Clock& m_clock;
    KrtHandle m_nextHandle = 1;
    int32_t m_nextEventId = 1;
    uint64_t m_timerOrder = 0;
    std::map<KrtHandle, Group> m_groups;
    std::map<KrtHandle, Handler> m_handlers;
    std::map<KrtHandle, Timer> m_timers;
    std::deque<QueuedEvent> m_events;
    std::vector<PollerEntry> m_pollers;
    int m_nextPollerId = 1;
    KrtHandle m_host = -1;
    KrtHandle m_current = -1;
};

} // namespace krtsim
