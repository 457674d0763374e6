/*
 * Keeps a window's timers by id and owns them. installTimeout creates and starts one, its firing
 * comes back through timerFired, and removal, disconnection or destruction deletes it. While an
 * action runs, its timer's nesting level is the window's level, so timers it starts are counted
 * one deeper.
 */
#include "engine/page/DOMWindow.h"

#include "engine/page/DOMTimer.h"

namespace WebCore {

DOMWindow::DOMWindow(Frame* frame)
    : m_frame(frame)
{
}

DOMWindow::~DOMWindow() { clearTimers(); }

void DOMWindow::disconnectFrame()
{
    clearTimers();
    m_frame = nullptr;
}

int DOMWindow::installTimeout(OwnPtr<ScheduledAction> action, int timeoutMilliseconds, bool singleShot)
{
    if (!action)
        return 0;
    int timeoutId = ++m_lastTimeoutId;
    if (timeoutId <= 0)
        timeoutId = m_lastTimeoutId = 1;
    // Zero-delay timeouts that each start the next get levels 1, 2, 3 and so on; the one at level
    // 5 waits 0.010 s.
    int nestingLevel = m_timerNestingLevel + 1;
    double interval = std::max(0, timeoutMilliseconds) / 1000.0;
    // Timers that keep starting timers, and intervals, are held to a floor so that a page
    // cannot keep the loop busy.
    if (interval < minimumInterval && (nestingLevel >= maximumTimerNestingLevel || !singleShot))
        interval = minimumInterval;
    DOMTimer* timer = new DOMTimer(this, timeoutId, nestingLevel, std::move(action));
    m_timers[timeoutId] = timer;
    if (singleShot)
        timer->startOneShot(interval);
    else
        timer->startRepeating(interval);
    return timeoutId;
}

void DOMWindow::removeTimeout(int timeoutId)
{
    auto it = m_timers.find(timeoutId);
    if (it == m_timers.end())
        return;
    DOMTimer* timer = it->second;
    m_timers.erase(it);
    delete timer;
}

void DOMWindow::clearTimers()
{
    HashMap<int, DOMTimer*> timers;
    // Emptied before the deletions, so code reached from a destructor finds no entry for a deleted
    // timer.
    timers.swap(m_timers);
    for (auto& entry : timers)
        delete entry.second;
}

void DOMWindow::timerFired(DOMTimer* timer)
{
    // The action may drop the last reference to this window, yet the nesting level is restored
    // afterwards.
    RefPtr<DOMWindow> protect(this);
    int savedNestingLevel = m_timerNestingLevel;
    m_timerNestingLevel = timer->nestingLevel();
    Frame* frame = m_frame;
    if (timer->repeatInterval() > 0) {
        // The action may remove this timer; it is not touched afterwards.
        if (frame)
            timer->runAction(frame);
        m_timerNestingLevel = savedNestingLevel;
        return;
    }
    // Unregistered before it runs, so an action that removes its own id cannot delete the timer a
    // second time.
    m_timers.erase(timer->timeoutId());
    std::unique_ptr<DOMTimer> finished(timer);
    if (frame)
        finished->runAction(frame);
    m_timerNestingLevel = savedNestingLevel;
}

} // namespace WebCore
