/*
 * Reads the time through a replaceable function pointer that starts out at the system clock.
 */
#include "engine/wtf/CurrentTime.h"

#include <chrono>

namespace WTF {

static double systemTime()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

static CurrentTimeFunction s_currentTimeFunction = systemTime;

double currentTime() { return s_currentTimeFunction(); }

// Null brings back the system clock, so currentTime() never calls through a null pointer.
void setCurrentTimeFunction(CurrentTimeFunction function) { s_currentTimeFunction = function ? function : systemTime; }

} // namespace WTF
