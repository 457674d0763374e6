// The platform clock: virtual (moved only by the loop and by tests) or real. Both count
// platform time, seconds since 1900-01-01 00:00 UTC with milliseconds.
#pragma once

#include "krt/KrtClockService.h"

#include <chrono>
#include <cstdint>

namespace krtsim {

class Clock {
public:
    // startSeconds 0: the real time now.
    Clock(bool isVirtual, uint32_t startSeconds, int32_t startMilliseconds);

    bool isVirtual() const { return m_virtual; }
    // Milliseconds since the clock started; never goes back.
    uint64_t elapsedMs() const;
    // The platform time now.
    KrtTimeOfDay now() const;
    // Virtual clock: moves time on. Real clock: does nothing.
    void advance(uint64_t milliseconds);
    // Virtual clock: moves time on to the platform time given (never back).
    void advanceTo(uint32_t seconds, int32_t milliseconds);

private:
    bool m_virtual;
    uint64_t m_startMs; // platform milliseconds at start
    uint64_t m_virtualElapsed = 0;
    std::chrono::steady_clock::time_point m_realStart;
};

// Calendar conversions of platform seconds (UTC). dateTimeToSeconds answers 0 for fields out
// of range or a time outside 1900 to 2106.
KrtDateTime secondsToDateTime(uint32_t seconds);
uint32_t dateTimeToSeconds(const KrtDateTime&);
// 0 = Sunday; -1 for an invalid date.
int32_t dayOfWeek(const KrtDateTime&);

} // namespace krtsim
