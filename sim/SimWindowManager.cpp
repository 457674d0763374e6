/*
 * Runs a cooperative, single-threaded loop that hands queued events and expired timers to plain
 * function callbacks. sendEvent() and startTimer() only record work; runOnce() takes the events
 * first, then the due timers, then lets the pollers run and waits on or moves the clock. Event and
 * timer callbacks go through inContext(), so m_current names the handler they run for, and a timer
 * started there remembers that handler. Callbacks may create or destroy handlers and timers, so
 * the loop looks them up by handle again instead of keeping iterators across a call. runPending(),
 * runUntil() and runFor() repeat such turns with different stopping rules.
 */
#include "sim/SimWindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace krtsim {

namespace {

    // Holds just the terminating entry, the one with a null handler, so dispatch() finds no match
    // and an event sent to the host leaves the queue without a call.
    const KrtWmHandlerRange kHostTable[] = { { 0xFFFF, 0xFFFF, nullptr } };

    // A virtual clock moves with real time in steps of this size while I/O is in flight.
    const int kIoStepMs = 10;

} // namespace

WindowManager::WindowManager(Clock& clock)
    : m_clock(clock)
{
    KrtWmGroupInfo info {};
    std::strncpy(info.name, "Host", sizeof(info.name) - 1);
    info.table = kHostTable;
    // The group has to exist first because createHandler() rejects an unknown group. The null
    // table passed there makes the host use the group's own.
    KrtHandle group = createGroup(info);
    m_host = createHandler("Host", nullptr, group, 0, 0);
    m_current = m_host;
}

KrtHandle WindowManager::createGroup(const KrtWmGroupInfo& info)
{
    // strnlen keeps the read inside the array even when the caller filled it without a terminating
    // zero.
    std::string name(info.name, strnlen(info.name, sizeof(info.name)));
    if (name.empty() || groupByName(name) != -1)
        return -1;
    // Groups, handlers and timers draw from this one counter, so a handle of one kind never equals
    // a handle of another.
    KrtHandle handle = m_nextHandle++;
    m_groups[handle] = { name, info.table, {} };
    return handle;
}

bool WindowManager::destroyGroup(KrtHandle group)
{
    auto it = m_groups.find(group);
    // A group that still has handlers stays, because they refer to it by handle.
    if (it == m_groups.end() || !it->second.handlers.empty())
        return false;
    m_groups.erase(it);
    return true;
}

KrtHandle WindowManager::groupByName(const std::string& name) const
{
    for (auto& entry : m_groups) {
        if (entry.second.name == name)
            return entry.first;
    }
    return -1;
}

KrtHandle WindowManager::createHandler(const std::string& name, const KrtWmHandlerRange* table, KrtHandle group,
    int32_t kind, int32_t ownerTask)
{
    auto it = m_groups.find(group);
    if (it == m_groups.end() || name.empty() || handlerByName(name) != -1)
        return -1;
    KrtHandle handle = m_nextHandle++;
    // A null table falls back to the group's. Only the pointer is kept, so the table must outlive
    // the handler.
    m_handlers[handle] = { name, table ? table : it->second.table, group, kind, ownerTask };
    it->second.handlers.push_back(handle);
    return handle;
}

bool WindowManager::destroyHandler(KrtHandle handler)
{
    auto it = m_handlers.find(handler);
    // The host must survive: it is what m_current falls back to when another handler goes away.
    if (it == m_handlers.end() || handler == m_host)
        return false;
    auto group = m_groups.find(it->second.group);
    if (group != m_groups.end()) {
        auto& list = group->second.handlers;
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    }
    m_handlers.erase(it);
    destroyLog.push_back(handler);
    // Events still queued for this handler go with it, which can shorten the queue while
    // deliverQueued() is walking it. Timers started by the handler stay and later fire with the
    // host current.
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                       [handler](const QueuedEvent& e) { return e.event.receiver == handler; }),
        m_events.end());
    if (m_current == handler)
        m_current = m_host;
    return true;
}

KrtHandle WindowManager::handlerByName(const std::string& name) const
{
    for (auto& entry : m_handlers) {
        if (entry.second.name == name)
            return entry.first;
    }
    return -1;
}

std::vector<KrtHandle> WindowManager::handlersInGroup(KrtHandle group) const
{
    auto it = m_groups.find(group);
    // Returns a copy, so a caller can destroy the handlers while iterating over the result.
    return it == m_groups.end() ? std::vector<KrtHandle>() : it->second.handlers;
}

int32_t WindowManager::handlerTask(KrtHandle handler) const
{
    auto it = m_handlers.find(handler);
    return it == m_handlers.end() ? -1 : it->second.task;
}

bool WindowManager::setCurrentHandler(KrtHandle handler)
{
    if (!isValid(handler))
        return false;
    m_current = handler;
    return true;
}

int32_t WindowManager::sendEvent(const KrtWmEvent& event)
{
    if (!isValid(event.receiver))
        return -1;
    int32_t id = m_nextEventId++;
    if (m_nextEventId <= 0)
        m_nextEventId = 1;
    m_events.push_back({ id, event });
    return id;
}

KrtHandle WindowManager::createTimer(const std::string& name)
{
    if (name.empty())
        return -1;
    KrtHandle handle = m_nextHandle++;
    m_timers[handle].name = name;
    return handle;
}

bool WindowManager::startTimer(KrtHandle timer, uint32_t milliseconds, KrtTimerCallback callback, void* param)
{
    auto it = m_timers.find(timer);
    if (it == m_timers.end() || !callback)
        return false;
    // Starting a timer that already runs simply replaces its due time, callback and parameter. The
    // fresh order number settles ties between equal due times and lets fireDueTimers() tell timers
    // started during its own turn from older ones.
    Timer& t = it->second;
    t.running = true;
    t.due = m_clock.elapsedMs() + milliseconds;
    t.order = m_timerOrder++;
    t.callback = callback;
    t.param = param;
    t.context = m_current;
    return true;
}

bool WindowManager::stopTimer(KrtHandle timer)
{
    auto it = m_timers.find(timer);
    if (it == m_timers.end())
        return false;
    it->second.running = false;
    return true;
}

bool WindowManager::destroyTimer(KrtHandle timer)
{
    return m_timers.erase(timer) != 0;
}

bool WindowManager::timerRunning(KrtHandle timer) const
{
    auto it = m_timers.find(timer);
    return it != m_timers.end() && it->second.running;
}

KrtHandle WindowManager::timerByName(const std::string& name) const
{
    for (auto& entry : m_timers) {
        if (entry.second.name == name)
            return entry.first;
    }
    return -1;
}

int WindowManager::addPoller(Poller poll, std::function<bool()> busy)
{
    int id = m_nextPollerId++;
    // Registration order matters: the loop lets only the last poller in this list block, and the
    // ones before it are called with 0.
    m_pollers.push_back({ id, std::move(poll), std::move(busy) });
    return id;
}

void WindowManager::removePoller(int id)
{
    m_pollers.erase(std::remove_if(m_pollers.begin(), m_pollers.end(),
                        [id](const PollerEntry& p) { return p.id == id; }),
        m_pollers.end());
}

void WindowManager::inContext(KrtHandle handler, const std::function<void()>& f)
{
    KrtHandle previous = m_current;
    m_current = isValid(handler) ? handler : m_host;
    f();
    // f may have destroyed the handler that was current before, so it is checked again before
    // being restored.
    m_current = isValid(previous) ? previous : m_host;
}

void WindowManager::dispatch(const KrtWmEvent& event)
{
    auto it = m_handlers.find(event.receiver);
    if (it == m_handlers.end())
        return;
    const KrtWmHandlerRange* range = it->second.table;
    // The first range containing the code wins, so overlapping ranges depend on table order. An
    // event that matches no range is dropped silently.
    for (; range && range->handler; ++range) {
        if (event.code >= range->first && event.code <= range->last) {
            KrtWmEventHandlerFn fn = range->handler;
            KrtWmEvent copy = event;
            inContext(event.receiver, [&] { fn(event.receiver, &copy); });
            return;
        }
    }
}

bool WindowManager::deliverQueued()
{
    // Events sent while delivering wait for the next turn, so timers and I/O get their turn.
    size_t count = m_events.size();
    bool delivered = false;
    // The empty check is needed besides the count: with three events queued, the first callback
    // may destroy the receiver of the other two, leaving nothing to take while count is still 2.
    while (count-- && !m_events.empty()) {
        QueuedEvent e = m_events.front();
        m_events.pop_front();
        dispatch(e.event);
        delivered = true;
    }
    return delivered;
}

bool WindowManager::timerDue() const
{
    uint64_t now = m_clock.elapsedMs();
    for (auto& entry : m_timers) {
        if (entry.second.running && entry.second.due <= now)
            return true;
    }
    return false;
}

bool WindowManager::fireDueTimers()
{
    // Timers started during this turn (a callback restarting its own timer, or another's) wait
    // for the next turn, so that timers cannot keep one turn going for ever.
    const uint64_t startedBefore = m_timerOrder;
    bool fired = false;
    // Each pass scans the whole map again, since the last callback may have added, stopped or
    // destroyed timers. The earliest due time fires first, then the lowest order: with A (due 100,
    // order 0), B (due 100, order 1) and C (due 90, order 2), the sequence is C, A, B.
    for (;;) {
        uint64_t now = m_clock.elapsedMs();
        KrtHandle next = -1;
        const Timer* best = nullptr;
        for (auto& entry : m_timers) {
            const Timer& t = entry.second;
            if (!t.running || t.due > now || t.order >= startedBefore)
                continue;
            if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) {
                best = &t;
                next = entry.first;
            }
        }
        if (!best)
            return fired;
        Timer& t = m_timers[next];
        // Cleared before the call so that the callback can restart its own timer. The fields are
        // copied out because the callback may also destroy the timer.
        t.running = false;
        KrtTimerCallback callback = t.callback;
        void* param = t.param;
        KrtHandle context = t.context;
        inContext(context, [&] { callback(next, param); });
        fired = true;
    }
}

int64_t WindowManager::msToNextTimer() const
{
    int64_t best = -1;
    uint64_t now = m_clock.elapsedMs();
    for (auto& entry : m_timers) {
        if (!entry.second.running)
            continue;
        // An overdue timer counts as 0, which keeps the unsigned subtraction from wrapping.
        int64_t left = entry.second.due > now ? static_cast<int64_t>(entry.second.due - now) : 0;
        if (best < 0 || left < best)
            best = left;
    }
    return best;
}

bool WindowManager::anyPollerBusy() const
{
    for (auto& p : m_pollers) {
        if (p.busy && p.busy())
            return true;
    }
    return false;
}

bool WindowManager::runOnce(int maxWaitMs)
{
    bool worked = deliverQueued();
    // fireDueTimers() stands on the left of the || so that it runs even when events were
    // delivered.
    worked = fireDueTimers() || worked;

    // After work the turn ends without waiting, so callers see its effects at once.
    int64_t wait = maxWaitMs < 0 ? 0 : maxWaitMs;
    if (worked || !m_events.empty() || timerDue())
        wait = 0;
    // The wait never passes the next timer: with maxWaitMs 1000 and a timer 250 ms away it becomes
    // 250. An idle virtual clock then jumps by 250 and the timer fires on the next turn.
    int64_t toTimer = msToNextTimer();
    if (toTimer >= 0 && toTimer < wait)
        wait = toTimer;

    bool busy = anyPollerBusy();
    if (m_clock.isVirtual()) {
        // Pollers never block a virtual clock for long: real time passes only while I/O is in flight.
        int pollWait = busy ? static_cast<int>(std::min<int64_t>(wait, kIoStepMs)) : 0;
        auto start = std::chrono::steady_clock::now();
        // Only the last poller gets the wait; giving it to each would add the waits up.
        for (size_t i = 0; i < m_pollers.size(); ++i)
            m_pollers[i].poll(i + 1 == m_pollers.size() ? pollWait : 0);
        if (busy) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Real time spent polling is carried over to the virtual clock. A poll that was
            // allowed to wait but took under a millisecond still counts as 1, so the clock keeps
            // moving towards timers and deadlines.
            m_clock.advance(static_cast<uint64_t>(std::max<int64_t>(spent.count(), pollWait ? 1 : 0)));
        } else if (wait > 0) {
            m_clock.advance(static_cast<uint64_t>(wait));
        }
    } else if (m_pollers.empty()) {
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    } else {
        for (size_t i = 0; i < m_pollers.size(); ++i)
            m_pollers[i].poll(i + 1 == m_pollers.size() ? static_cast<int>(wait) : 0);
    }
    return worked;
}

void WindowManager::runPending()
{
    // Bounded so that work that keeps re-posting itself cannot hang a test.
    for (int turn = 0; turn < 100000; ++turn) {
        bool worked = deliverQueued();
        worked = fireDueTimers() || worked;
        for (auto& p : m_pollers)
            p.poll(0);
        // Checked after the pollers, so events they have just sent lead to another turn.
        if (!worked && m_events.empty() && !timerDue())
            return;
    }
}

bool WindowManager::runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds)
{
    uint64_t deadline = m_clock.elapsedMs() + maxMilliseconds;
    for (;;) {
        // Tested before the deadline, so a condition that is already true succeeds even with a
        // limit of 0, and one fulfilled by the last turn still counts.
        if (condition && condition())
            return true;
        uint64_t now = m_clock.elapsedMs();
        if (now >= deadline)
            return false;
        // The cap of 1000 keeps the value within int and has the condition looked at again between
        // steps. An idle virtual clock asked for 2500 ms moves by 1000, 1000 and 500.
        runOnce(static_cast<int>(std::min<uint64_t>(deadline - now, 1000)));
    }
}

void WindowManager::runFor(uint64_t milliseconds)
{
    runUntil({}, milliseconds);
}

} // namespace krtsim
