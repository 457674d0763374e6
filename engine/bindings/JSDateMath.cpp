/*
 * Turns platform clock readings into script time values and local offsets, and renders broken-down
 * times as date text. The offset path goes from the zone setting through a daylight saving test on
 * UTC seconds to a sum in seconds, while the text path joins a date half and a clock half. No
 * state is kept, so a changed system setting shows up on the next call.
 */
#include "engine/bindings/JSDateMath.h"

#include <cstdio>

namespace JSC {

using WebCore::String;

namespace {

    const char* const weekdayNames[7] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    const char* const monthNames[12] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    // Takes Sunday as 0 while the table starts at Monday: 0 gives index 6, 1 gives index 0. Adding
    // 13 also keeps negative input in range.
    const char* weekdayName(int weekDay) { return weekdayNames[((weekDay % 7) + 13) % 7]; }
    // Months count from 0 here, unlike the 1-based months of QVBalDateTime; -1 wraps to "Dec".
    const char* monthName(int month) { return monthNames[((month % 12) + 12) % 12]; }

    // The day of the month of the last Sunday of `month` (31 days long) in `year`.
    int lastSunday(int year, int month)
    {
        QVBalDateTime last = { year, month, 31, 0, 0, 0 };
        int weekday = QVBalGetDayOfWeek(&last);
        // With Sunday as 0, a 31st that falls on weekday 3 gives 28. A negative weekday counts as
        // 0, giving 31.
        return 31 - (weekday < 0 ? 0 : weekday);
    }

    String browserOrderDate(const GregorianDateTime& time)
    {
        char buffer[100];
        std::snprintf(buffer, sizeof buffer, "%s %s %02d %04d ", weekdayName(time.weekDay), monthName(time.month), time.monthDay, time.year + 1900);
        return String(buffer);
    }

    String localTimeText(const GregorianDateTime& time)
    {
        int offset = time.utcOffset;
        char sign = offset < 0 ? '-' : '+';
        // The sign is split off first so the remainder stays positive: -12600 prints as GMT-0330.
        if (offset < 0)
            offset = -offset;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d GMT%c%02d%02d", time.hour, time.minute, time.second, sign, offset / 3600, offset / 60 % 60);
        return String(buffer);
    }

} // namespace

double getCurrentUTCTimeWithMicroseconds()
{
    QVBalTimeOfDay now = {};
    QVBalGetTimeOfDay(&now);
    double seconds = static_cast<double>(now.seconds);
    // Computed in double, so a smaller clock reading goes negative instead of wrapping. 2208988801
    // s and 250 ms give 1250.
    return ((seconds - 2207520000.0) - 1468800.0) * 1000.0 + static_cast<double>(now.milliseconds);
}

double getUTCOffset() { return static_cast<double>(QVBalGetTimeZoneOffset()) * 60000.0; }

bool isDaylightSavingTime(uint32_t seconds, int32_t offsetMinutes)
{
    // The cast makes negative offsets huge, so zones outside 0 to 120 minutes return true whatever
    // the date.
    if (static_cast<uint32_t>(offsetMinutes) > 120)
        return true;
    QVBalDateTime utc = {};
    if (!QVBalSecondsToDateTime(seconds, &utc))
        return false;
    if (utc.month >= 4 && utc.month <= 9)
        return true;
    if (utc.month == 3) {
        int sunday = lastSunday(utc.year, 3);
        // Daylight time starts at 01:00 UTC on the last Sunday of March.
        return utc.day > sunday || (utc.day == sunday && utc.hour >= 1);
    }
    if (utc.month == 10) {
        int sunday = lastSunday(utc.year, 10);
        // It ends at 01:00 UTC on the last Sunday of October, so only hour 0 still counts that
        // day.
        return utc.day < sunday || (utc.day == sunday && utc.hour == 0);
    }
    return false;
}

int32_t localOffsetSeconds(uint32_t seconds)
{
    int32_t offset = QVBalGetTimeZoneOffset();
    int32_t daylight = isDaylightSavingTime(seconds, offset) ? QVBalGetDaylightSavingOffset() : 0;
    // Both settings are in minutes: 60 plus 60 gives 7200 seconds.
    return (offset + daylight) * 60;
}

void getLocalTime(uint32_t seconds, QVBalDateTime* out)
{
    // Platform seconds are unsigned 32-bit: the sum wraps as the platform's own count does.
    QVBalSecondsToDateTime(seconds + static_cast<uint32_t>(localOffsetSeconds(seconds)), out);
}

// Each layout ends in a space, which formatLocaleDate relies on when it appends the clock.
String formatDateInSystemOrder(const GregorianDateTime& time)
{
    const char* weekday = weekdayName(time.weekDay);
    const char* month = monthName(time.month);
    int year = time.year + 1900;
    char buffer[100];
    switch (QVBalGetDateFormat()) {
    case 0:
        std::snprintf(buffer, sizeof buffer, "%s %02d %s %04d ", weekday, time.monthDay, month, year);
        break;
    case 2:
        std::snprintf(buffer, sizeof buffer, "%04d %02d %s %s ", year, time.monthDay, month, weekday);
        break;
    case 3:
        std::snprintf(buffer, sizeof buffer, "%04d %s %02d %s ", year, month, time.monthDay, weekday);
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "%s %s %02d %04d ", weekday, month, time.monthDay, year);
        break;
    }
    return String(buffer);
}

String formatLocaleDate(bool isWidget, const GregorianDateTime& time, LocaleDateFormat format)
{
    GregorianDateTime lowered = time;
    // Changes only the printed GMT suffix, not the hour: 7200 with a 60 minute setting prints
    // GMT+0100.
    lowered.utcOffset -= QVBalGetDaylightSavingOffset() * 60;
    String date = isWidget ? formatDateInSystemOrder(lowered) : browserOrderDate(lowered);
    if (format == LocaleDate)
        return date;
    String clock = localTimeText(lowered);
    if (format == LocaleTime)
        return clock;
    return date + clock;
}

} // namespace JSC
