#pragma once

namespace WebCore {

// The single platform timer all engine timers share. The port implements it over the
// platform's named timer and installs it with setSharedTimer.
class SharedTimer {
public:
    virtual ~SharedTimer() = default;
    virtual void setFiredFunction(void (*)()) = 0;
    // Absolute time in currentTime() seconds; an earlier time than now fires as soon as possible.
    virtual void setFireTime(double) = 0;
    virtual void stop() = 0;
};

// Installs the shared timer (null removes it). Engine timers started before wait for it.
void setSharedTimer(SharedTimer*);
SharedTimer* sharedTimer();

// The port's shared timer as functions (implemented by the port).
void setSharedTimerFiredFunction(void (*)());
void setSharedTimerFireTime(double fireTime);
// Stops the platform timer; with destroy, also destroys it so that sharedTimerExists answers false.
void stopSharedTimer(bool destroy = false);
bool sharedTimerExists();

} // namespace WebCore
