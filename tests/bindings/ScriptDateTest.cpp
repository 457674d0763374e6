/*
 * Checks date arithmetic and script dates against a simulated platform whose clock, zone, daylight
 * offset and date order are chosen for each case. A session with those settings is opened first,
 * and the native functions are called directly or a page is loaded to run date scripts inside it.
 * Sessions are declared before pages, so the platform is still there while a page is torn down.
 */
#include "engine/bindings/JSDateMath.h"
#include "sim/SimClock.h"
#include "tests/bindings/ScriptFixture.h"

#include <gtest/gtest.h>

using namespace BindingsTest;

namespace {

// Platform seconds of a UTC date and time.
uint32_t platformSeconds(int year, int month, int day, int hour, int minute)
{
    return krtsim::dateTimeToSeconds({ year, month, day, hour, minute, 0 });
}

// Offsets are minutes east of UTC. A start of 0 keeps the default start time of the test settings,
// so a test that wants an early clock must pass a small value other than 0.
krtsim::PlatformSettings zoneSettings(int32_t offset, int32_t daylight, uint32_t start = 0, int32_t dateFormat = 0x20)
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.timeZoneMinutes = offset;
    settings.daylightMinutes = daylight;
    settings.dateFormat = dateFormat;
    if (start)
        settings.startSeconds = start;
    return settings;
}

} // namespace

TEST(ScriptDates, NowCountsFromThePlatformEpoch)
{
    // Script time 0 is at 2208988800 platform seconds, so one second and 500 milliseconds later
    // gives 1500. The last case is the highest 32-bit count: it comes to 2085978495999
    // milliseconds, which needs a double.
    struct {
        uint32_t seconds;
        int32_t milliseconds;
        double expected;
    } cases[] = {
        { 2208988800u, 0, 0.0 },
        { 2208988801u, 500, 1500.0 },
        { 0xFFFFFFFFu, 999, (4294967295.0 - 2208988800.0) * 1000.0 + 999.0 },
    };
    for (const auto& c : cases) {
        krtsim::PlatformSettings settings = zoneSettings(0, 0, c.seconds);
        settings.startMilliseconds = c.milliseconds;
        qvbtest::ModuleSession session(settings, false);
        EXPECT_DOUBLE_EQ(JSC::getCurrentUTCTimeWithMicroseconds(), c.expected) << c.seconds;
    }
}

TEST(ScriptDates, DaylightSavingRule)
{
    qvbtest::ModuleSession session(zoneSettings(60, 60), false);
    // The times are UTC. For offsets from 0 to 120 daylight time starts at 01:00 on the last
    // Sunday of March and ends at 01:00 on the last Sunday of October, so each change is tested
    // one minute before and at the hour. An offset of 121 is the first past that range.
    struct {
        int32_t offset;
        int year, month, day, hour, minute;
        bool expected;
    } cases[] = {
        { 60, 2013, 3, 31, 0, 59, false },
        { 60, 2013, 3, 31, 1, 0, true },
        { 60, 2013, 10, 27, 0, 59, true },
        { 60, 2013, 10, 27, 1, 0, false },
        { 60, 2013, 1, 15, 12, 0, false },
        { 60, 2013, 7, 15, 12, 0, true },
        { 0, 2013, 12, 1, 12, 0, false },
        { 120, 2013, 2, 1, 12, 0, false },
        // Outside UTC to UTC+2:00 the platform's daylight offset applies all year.
        { 540, 2013, 1, 15, 12, 0, true },
        { -300, 2013, 12, 15, 12, 0, true },
        { 121, 2013, 11, 15, 12, 0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSC::isDaylightSavingTime(platformSeconds(c.year, c.month, c.day, c.hour, c.minute), c.offset), c.expected)
            << c.offset << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
}

TEST(ScriptDates, ScriptDatesFollowThePlatformZoneAndDateOrder)
{
    // In the first case 23:30 plus nine hours is 8:30 on 1 January, and months count from 0. For
    // UTC-5, 12 - 5 + 1 gives 8 o'clock; getTimezoneOffset has the opposite sign, so -300 + 60
    // becomes 240. In the last case the hour includes daylight time, 10 + 9 + 1 = 20, while the
    // zone is printed without it as +0900.
    struct {
        const char* name;
        int32_t offset;
        int32_t daylight;
        int32_t dateFormat;
        bool widget;
        const char* script;
        const char* expected;
    } cases[] = {
        { "UTC+9 crosses into the new year", 540, 0, 0x20, false,
            "var d = new Date(Date.UTC(2012, 11, 31, 23, 30)); [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes()].join(' ')", "2013 0 1 8 30" },
        { "UTC-5 with the daylight offset all year", -300, 60, 0x20, false,
            "var d = new Date(Date.UTC(2013, 0, 15, 12, 0)); d.getHours() + ' ' + d.getTimezoneOffset()", "8 240" },
        { "UTC+1 in winter", 60, 60, 0x20, false,
            "new Date(Date.UTC(2013, 0, 15, 12, 0)).getHours()", "13" },
        { "UTC+1 in summer", 60, 60, 0x20, false,
            "new Date(Date.UTC(2013, 6, 15, 12, 0)).getHours()", "14" },
        { "browser date text", 0, 0, 0x30, false,
            "new Date(Date.UTC(2009, 0, 5, 10, 0)).toLocaleDateString()", "Mon Jan 05 2009 " },
        { "widget date in the system order 0x30", 0, 0, 0x30, true,
            "new Date(Date.UTC(2009, 0, 5, 10, 0)).toLocaleDateString()", "2009 05 Jan Mon " },
        { "widget date in the system order 0x10", 0, 0, 0x10, true,
            "new Date(Date.UTC(2009, 0, 5, 10, 0)).toLocaleDateString()", "Mon 05 Jan 2009 " },
        { "widget date in the system order 0x40", 0, 0, 0x40, true,
            "new Date(Date.UTC(2009, 0, 5, 10, 0)).toLocaleDateString()", "2009 Jan 05 Mon " },
        { "date and time", 60, 0, 0x20, false,
            "new Date(Date.UTC(2009, 0, 5, 10, 7, 9)).toLocaleString()", "Mon Jan 05 2009 11:07:09 GMT+0100" },
        { "time with the daylight offset taken off the zone", 540, 60, 0x20, false,
            "new Date(Date.UTC(2009, 0, 5, 10, 7, 9)).toLocaleTimeString()", "20:07:09 GMT+0900" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvbtest::ModuleSession session(zoneSettings(c.offset, c.daylight, 0, c.dateFormat), false);
        ScriptPage page;
        // The system date order counts only for widgets: with the same setting 0x30 a browser page
        // still gives "Mon Jan 05 2009 ". The flag is set before the page loads.
        page.chrome.widget = c.widget;
        page.loadHTML("<p>dates</p>");
        EXPECT_EQ(page.value(c.script), c.expected);
    }
}

TEST(ScriptDates, NewDateReadsThePlatformClock)
{
    qvbtest::ModuleSession session(zoneSettings(0, 0, platformSeconds(2020, 2, 29, 23, 59)), false);
    ScriptPage page;
    page.loadHTML("<p>now</p>");
    EXPECT_EQ(page.value("new Date().toISOString()"), "2020-02-29T23:59:00.000Z");
    // 60000 milliseconds are one minute, which carries the clock from 23:59 on the leap day to 1
    // March. The page is not reloaded, so the second result shows that the clock is read for each
    // new Date.
    session.platform().clock().advance(60000);
    EXPECT_EQ(page.value("new Date().toISOString()"), "2020-03-01T00:00:00.000Z");
}

TEST(ScriptDates, APlatformClockBefore1970GivesScriptsTheEpoch)
{
    // 100 seconds after the platform's epoch is long before 1970. Scripts then get 0, not a
    // negative time.
    qvbtest::ModuleSession session(zoneSettings(0, 0, 100), false);
    ScriptPage page;
    page.loadHTML("<p>early</p>");
    EXPECT_EQ(page.value("Date.now()"), "0");
}
