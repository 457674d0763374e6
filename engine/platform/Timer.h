/*
 * Declares the queued timer base and a template that turns its firing into a member function call
 * on a given object. A start replaces any earlier schedule, and destruction cancels it.
 */
#pragma once

#include "engine/wtf/FastMalloc.h"

#include <cstdint>

namespace WebCore {

// An engine timer; all of them run off the one shared timer.
class TimerBase {
    WTF_MAKE_FAST_ALLOCATED;

public:
    TimerBase();
    virtual ~TimerBase();
    // The queue holds timers by address, so a copy would claim to be active without being queued.
    TimerBase(const TimerBase&) = delete;
    TimerBase& operator=(const TimerBase&) = delete;

    void start(double nextFireInterval, double repeatInterval);
    void startRepeating(double repeatInterval) { start(repeatInterval, repeatInterval); }
    // A repeat interval of 0 leaves the timer inactive once it fires.
    void startOneShot(double interval) { start(interval, 0); }
    void stop();
    bool isActive() const { return m_active; }
    double nextFireInterval() const;
    double repeatInterval() const { return m_repeatInterval; }
    // Meaningful only while active: stopping leaves the old time in place.
    double fireTime() const { return m_nextFireTime; }

    // Runs every timer that is due; the shared timer's fired function.
    static void fireTimersInOrder();

private:
    virtual void fired() = 0;
    friend class TimerQueue;

    double m_nextFireTime { 0 };
    double m_repeatInterval { 0 };
    uint64_t m_sequence { 0 };
    bool m_active { false };
};

template <typename TimerFiredClass>
class Timer : public TimerBase {
public:
    typedef void (TimerFiredClass::*TimerFiredFunction)(Timer*);

    Timer(TimerFiredClass* o, TimerFiredFunction f)
        : m_object(o)
        , m_function(f)
    {
    }

private:
    // The object is held by plain pointer and must live as long as the timer can fire. Receiving
    // the timer lets one function serve several.
    void fired() override { (m_object->*m_function)(this); }

    TimerFiredClass* m_object;
    TimerFiredFunction m_function;
};

} // namespace WebCore
