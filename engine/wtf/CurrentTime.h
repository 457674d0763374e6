#pragma once

namespace WTF {

// Seconds since the epoch. The port installs the platform clock; until then the system clock.
double currentTime();

typedef double (*CurrentTimeFunction)();
void setCurrentTimeFunction(CurrentTimeFunction);

} // namespace WTF

using WTF::currentTime;
