#pragma once

#include "engine/platform/SharedTimer.h"

namespace WebCore {

// The engine's shared timer over the platform's one named timer "WebKitSharedTimer".
class SharedTimerQvb : public SharedTimer {
public:
    // The port's shared timer; install() makes it the engine's and the platform clock its time.
    static SharedTimerQvb* instance();
    static void install();
    static void uninstall();

    void setFiredFunction(void (*function)()) override { setSharedTimerFiredFunction(function); }
    void setFireTime(double fireTime) override { setSharedTimerFireTime(fireTime); }
    void stop() override { stopSharedTimer(false); }
};

// The platform clock: seconds (with milliseconds as the fraction), and milliseconds.
double currentTimeQvb();
double currentTimeInMilliseconds();

} // namespace WebCore
