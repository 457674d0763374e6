#pragma once

#include "engine/wtf/String.h"
#include "platform/QVBalClock.h"

#include <cstdint>

namespace JSC {

// Seconds from the platform's epoch (1900-01-01 UTC) to the script engine's (1970-01-01 UTC).
constexpr uint32_t platformEpochOffset = 2208988800u;

// A broken-down local time as the script engine keeps it.
struct GregorianDateTime {
    int weekDay { 0 }; // 0 = Sunday
    int monthDay { 1 };
    int month { 0 }; // 0 = January
    int year { 70 }; // counted from 1900
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int utcOffset { 0 }; // seconds east of UTC
};

enum LocaleDateFormat {
    LocaleDateAndTime = 0,
    LocaleDate = 1,
    LocaleTime = 2,
};

// The current time in milliseconds since 1970-01-01 UTC from the platform clock.
double getCurrentUTCTimeWithMicroseconds();
// The platform's time-zone offset in milliseconds, read on every call.
double getUTCOffset();
// Whether daylight-saving time is in effect at the platform instant `seconds` in a zone of
// `offsetMinutes` east of UTC. Outside the zones UTC to UTC+2:00 the platform applies its
// daylight offset all year.
bool isDaylightSavingTime(uint32_t seconds, int32_t offsetMinutes);
// Local seconds east of UTC at the platform instant `seconds`, daylight saving included.
int32_t localOffsetSeconds(uint32_t seconds);
// The local date and time of the platform instant `seconds`.
void getLocalTime(uint32_t seconds, QVBalDateTime* out);
// The date text in the order of the system's date-format setting, ending in one space.
WebCore::String formatDateInSystemOrder(const GregorianDateTime&);
// The text of toLocaleString (0), toLocaleDateString (1) and toLocaleTimeString (2); a
// widget control shows its date in the system order.
WebCore::String formatLocaleDate(bool isWidget, const GregorianDateTime&, LocaleDateFormat);

} // namespace JSC
