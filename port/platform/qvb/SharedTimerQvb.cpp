/*
 * Drives the engine's shared timer with one platform timer and supplies the platform clock as the
 * engine's time. A fire time in seconds becomes a delay in milliseconds, and the platform's
 * callback then runs the registered function with the engine marked busy. The function and the
 * timer's handle sit in one file-wide state.
 */
#include "port/platform/qvb/SharedTimerQvb.h"

#include "engine/wtf/CurrentTime.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalEvent.h"

#include <cmath>
#include <cstdint>

namespace WebCore {

struct SharedTimerState {
    void (*firedFunction)();
    QVBalTimerHandle handle;
};

// A handle of -1 means that no platform timer exists.
static SharedTimerState s_sharedTimer = { nullptr, -1 };

static const char* const s_sharedTimerName = "WebKitSharedTimer";

double currentTimeQvb()
{
    QVBalTimeOfDay time = {};
    QVBalGetTimeOfDay(&time);
    // 12 seconds and 500 milliseconds give 12.5.
    return time.seconds + time.milliseconds / 1000.0;
}

double currentTimeInMilliseconds()
{
    QVBalTimeOfDay time = {};
    QVBalGetTimeOfDay(&time);
    return static_cast<double>(time.seconds) * 1000 + time.milliseconds;
}

// Whole milliseconds until fireTime: 1 for a time now or past, clamped to the platform's range.
static uint32_t delayUntil(double fireTime)
{
    double interval = fireTime - currentTimeQvb();
    // Written as a negation so that a NaN also gives 1.
    if (!(interval >= 0))
        return 1;
    // The microsecond of slack keeps floating-point noise from taking a whole millisecond off.
    double milliseconds = std::floor(interval * 1000 + 0.001);
    // Checked before the cast, because converting a double beyond the range of uint32_t is
    // undefined.
    if (milliseconds >= static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return milliseconds < 1 ? 1 : static_cast<uint32_t>(milliseconds);
}

static void sharedTimerFired(QVBalTimerHandle, void*)
{
    // Engine timers never run inside an engine event: try again in a millisecond.
    if (QVBalIsEngineBusy()) {
        // Time 0 is long past, so delayUntil() gives the shortest delay, 1.
        setSharedTimerFireTime(0);
        return;
    }
    // Set around the callback so that a timer firing meanwhile takes the retry path above.
    QVBalSetEngineBusy(1);
    if (s_sharedTimer.firedFunction)
        s_sharedTimer.firedFunction();
    QVBalSetEngineBusy(0);
}

void setSharedTimerFiredFunction(void (*function)()) { s_sharedTimer.firedFunction = function; }

void setSharedTimerFireTime(double fireTime)
{
    uint32_t delay = delayUntil(fireTime);
    // The existing timer is stopped and reused, so a new fire time replaces the old one.
    if (s_sharedTimer.handle != -1)
        QVBalStopTimer(s_sharedTimer.handle);
    if (s_sharedTimer.handle == -1)
        s_sharedTimer.handle = QVBalCreateTimer(s_sharedTimerName);
    if (s_sharedTimer.handle == -1)
        return;
    QVBalStartTimer(s_sharedTimer.handle, delay, sharedTimerFired, nullptr);
}

// Without destroy the handle is kept for the next start; with it the handle returns to -1 and the
// next start creates a timer.
void stopSharedTimer(bool destroy)
{
    if (s_sharedTimer.handle == -1)
        return;
    QVBalStopTimer(s_sharedTimer.handle);
    if (!destroy)
        return;
    QVBalDestroyTimer(s_sharedTimer.handle);
    s_sharedTimer.handle = -1;
}

bool sharedTimerExists() { return s_sharedTimer.handle != -1; }

SharedTimerQvb* SharedTimerQvb::instance()
{
    static SharedTimerQvb* timer = new SharedTimerQvb;
    return timer;
}

void SharedTimerQvb::install()
{
    WTF::setCurrentTimeFunction(currentTimeQvb);
    setSharedTimer(instance());
}

void SharedTimerQvb::uninstall()
{
    // Detached first, so the engine no longer holds this timer when its platform timer is
    // destroyed.
    setSharedTimer(nullptr);
    stopSharedTimer(true);
    WTF::setCurrentTimeFunction(nullptr);
}

} // namespace WebCore
