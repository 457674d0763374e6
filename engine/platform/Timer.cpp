/*
 * Runs all engine timers from one shared platform timer. Starting or stopping a timer changes an
 * ordered set, after which the shared timer is set to the earliest fire time, or stopped when the
 * set is empty. When it goes off, fireTimersInOrder runs the due timers and sets it again at the
 * end. No lock guards this static state, so calls must not overlap between threads.
 */
#include "engine/platform/Timer.h"

#include "engine/platform/SharedTimer.h"
#include "engine/wtf/CurrentTime.h"
#include "engine/wtf/Vector.h"

#include <algorithm>
#include <set>

namespace WebCore {

struct TimerOrder {
    bool operator()(const TimerBase* a, const TimerBase* b) const;
};

// The active timers ordered by fire time, then by start order.
class TimerQueue {
public:
    static std::set<TimerBase*, TimerOrder>& timers()
    {
        static auto* set = [] {
            WTF::ProcessWideAllocationScope scope;
            return new std::set<TimerBase*, TimerOrder>();
        }();
        return *set;
    }
    static uint64_t nextSequence()
    {
        static uint64_t sequence = 0;
        return ++sequence;
    }
    static bool less(const TimerBase* a, const TimerBase* b)
    {
        if (a->m_nextFireTime != b->m_nextFireTime)
            return a->m_nextFireTime < b->m_nextFireTime;
        // The sequence also keeps timers with equal fire times distinct; the set would otherwise
        // drop the second as a duplicate.
        return a->m_sequence < b->m_sequence;
    }
};

bool TimerOrder::operator()(const TimerBase* a, const TimerBase* b) const { return TimerQueue::less(a, b); }

static SharedTimer* s_sharedTimer = nullptr;
static bool s_firing = false;

static void updateSharedTimer()
{
    // During a round, starts and stops change only the set; the end of the round sets the shared
    // timer once.
    if (!s_sharedTimer || s_firing)
        return;
    auto& timers = TimerQueue::timers();
    if (timers.empty()) {
        s_sharedTimer->stop();
        return;
    }
    s_sharedTimer->setFireTime((*timers.begin())->fireTime());
}

void setSharedTimer(SharedTimer* timer)
{
    if (s_sharedTimer)
        s_sharedTimer->stop();
    s_sharedTimer = timer;
    if (!timer)
        return;
    timer->setFiredFunction(TimerBase::fireTimersInOrder);
    updateSharedTimer();
}

SharedTimer* sharedTimer() { return s_sharedTimer; }

TimerBase::TimerBase() = default;

// Leaving the queue here keeps it from holding a pointer to a destroyed timer.
TimerBase::~TimerBase() { stop(); }

void TimerBase::start(double nextFireInterval, double repeatInterval)
{
    // The timer must leave the set before its fire time and sequence change, because the set is
    // sorted by them.
    stop();
    m_repeatInterval = repeatInterval;
    m_nextFireTime = currentTime() + std::max(0.0, nextFireInterval);
    m_sequence = TimerQueue::nextSequence();
    m_active = true;
    TimerQueue::timers().insert(this);
    updateSharedTimer();
}

void TimerBase::stop()
{
    if (!m_active)
        return;
    TimerQueue::timers().erase(this);
    m_active = false;
    m_repeatInterval = 0;
    updateSharedTimer();
}

double TimerBase::nextFireInterval() const
{
    if (!m_active)
        return 0;
    return std::max(0.0, m_nextFireTime - currentTime());
}

void TimerBase::fireTimersInOrder()
{
    // A callback that gets back here, say through a nested event loop, starts no second round.
    if (s_firing)
        return;
    s_firing = true;
    double now = currentTime();
    // Each round takes the earliest due timer afresh, since a fired timer may stop, start or
    // delete others. A timer started while firing with no delay waits for the next round.
    auto& timers = TimerQueue::timers();
    // If this draws 8, a timer started during the round gets at least 9 and ends the loop even
    // when its fire time equals now.
    uint64_t lastSequence = TimerQueue::nextSequence();
    while (!timers.empty()) {
        TimerBase* timer = *timers.begin();
        if (timer->m_nextFireTime > now || timer->m_sequence > lastSequence)
            break;
        timers.erase(timers.begin());
        timer->m_active = false;
        if (timer->m_repeatInterval > 0) {
            // Counted from the start of the round, so missed turns are dropped: a 1 second timer
            // due at 10 but run at 13 is next due at 14.
            timer->m_nextFireTime = now + timer->m_repeatInterval;
            timer->m_sequence = TimerQueue::nextSequence();
            timer->m_active = true;
            timers.insert(timer);
        }
        // The callback may delete the timer, so requeuing comes first and nothing touches the
        // timer afterwards.
        timer->fired();
    }
    // The flag must be cleared first, or updateSharedTimer would return without setting the next
    // time.
    s_firing = false;
    updateSharedTimer();
}

} // namespace WebCore
