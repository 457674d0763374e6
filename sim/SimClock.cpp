/*
 * Keeps platform time as a start value in milliseconds since 1900 plus the time elapsed, and
 * converts between platform seconds and calendar fields. Elapsed time comes from a counter on a
 * virtual clock and from the steady clock on a real one, so now() works the same way for both. The
 * conversions go through a day number relative to 1970-01-01, using years that begin in March so
 * that the leap day falls last.
 */
#include "sim/SimClock.h"

#include <ctime>

namespace krtsim {

namespace {

    uint64_t realPlatformMs()
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return (static_cast<uint64_t>(ts.tv_sec) + KRT_SECONDS_1900_TO_1970) * 1000 + ts.tv_nsec / 1000000;
    }

    // Days from 1970-01-01 to a civil date (proleptic Gregorian).
    int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
    {
        // January and February belong to the previous March-based year.
        y -= m <= 2;
        // An era is 400 years or 146097 days; the adjustment for negative years makes the division
        // round down.
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // For 1970-01-01, era 4 gives 584388 and doe is 135080; less 719468, that is day 0.
        return era * 146097 + static_cast<int64_t>(doe) - 719468;
    }

    // Inverse of daysFromCivil(): day 0 gives era 4, yoe 369, doy 306 and mp 10, which is January
    // 1, 1970 once the year is moved on.
    void civilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day)
    {
        z += 719468;
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const unsigned doe = static_cast<unsigned>(z - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
        month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
        year = static_cast<int32_t>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
    }

    bool validDate(const KrtDateTime& t)
    {
        static const int days[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // February passes with up to 29 days here; the leap year rule is applied below. The month
        // test must come first because it guards the table index.
        if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days[t.month - 1])
            return false;
        if (t.month == 2 && t.day == 29) {
            bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
            if (!leap)
                return false;
        }
        return true;
    }

} // namespace

Clock::Clock(bool isVirtual, uint32_t startSeconds, int32_t startMilliseconds)
    : m_virtual(isVirtual)
    , m_realStart(std::chrono::steady_clock::now())
{
    // With startSeconds 0 the real time is used and startMilliseconds is ignored.
    m_startMs = startSeconds ? static_cast<uint64_t>(startSeconds) * 1000 + startMilliseconds : realPlatformMs();
}

uint64_t Clock::elapsedMs() const
{
    if (m_virtual)
        return m_virtualElapsed;
    // The steady clock is unaffected by changes to the system time, so elapsed time does not run
    // backwards.
    auto d = std::chrono::steady_clock::now() - m_realStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

KrtTimeOfDay Clock::now() const
{
    uint64_t ms = m_startMs + elapsedMs();
    KrtTimeOfDay t;
    t.seconds = static_cast<uint32_t>(ms / 1000);
    t.milliseconds = static_cast<int32_t>(ms % 1000);
    return t;
}

void Clock::advance(uint64_t milliseconds)
{
    if (m_virtual)
        m_virtualElapsed += milliseconds;
}

void Clock::advanceTo(uint32_t seconds, int32_t milliseconds)
{
    uint64_t target = static_cast<uint64_t>(seconds) * 1000 + milliseconds;
    uint64_t now = m_startMs + elapsedMs();
    // A target in the past is ignored, and the comparison keeps the unsigned subtraction from
    // wrapping.
    if (m_virtual && target > now)
        m_virtualElapsed += target - now;
}

KrtDateTime secondsToDateTime(uint32_t seconds)
{
    int64_t unixSeconds = static_cast<int64_t>(seconds) - KRT_SECONDS_1900_TO_1970;
    // Rounds down before 1970 so that rest stays within 0 to 86399: -1 second gives day -1 and
    // rest 86399, or 23:59:59.
    int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    int64_t rest = unixSeconds - days * 86400;
    KrtDateTime t {};
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int32_t>(rest / 3600);
    t.minute = static_cast<int32_t>(rest / 60 % 60);
    t.second = static_cast<int32_t>(rest % 60);
    return t;
}

uint32_t dateTimeToSeconds(const KrtDateTime& t)
{
    // Second 60 is accepted and carries over: 23:59:60 becomes midnight of the next day.
    if (!validDate(t) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
        return 0;
    int64_t s = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second
        + KRT_SECONDS_1900_TO_1970;
    if (s < 0 || s > 0xFFFFFFFFll)
        return 0;
    return static_cast<uint32_t>(s);
}

int32_t dayOfWeek(const KrtDateTime& t)
{
    if (!validDate(t))
        return -1;
    int64_t days = daysFromCivil(t.year, t.month, t.day);
    // 1970-01-01 was a Thursday.
    return static_cast<int32_t>(((days % 7) + 11) % 7);
}

} // namespace krtsim
