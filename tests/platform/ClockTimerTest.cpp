// Clock, calendar, sleep, date format and the named timers on the virtual clock.
#include "platform/QVBalClock.h"
#include "tests/support/PlatformFixture.h"

namespace {

class ClockTimerTest : public qvbtest::PlatformTest {
protected:
    bool attachOnSetUp() override { return false; }
};

TEST_F(ClockTimerTest, ClockReadsThePlatformTime)
{
    EXPECT_EQ(QVBalGetCurrentTime(), 3976214400u);
    uint32_t stored = 0;
    EXPECT_EQ(QVBalTime(&stored), 3976214400u);
    EXPECT_EQ(stored, 3976214400u);
    EXPECT_EQ(QVBalTime(nullptr), 3976214400u);
    platform().clock().advance(1500);
    QVBalTimeOfDay now {};
    ASSERT_EQ(QVBalGetTimeOfDay(&now), 1);
    EXPECT_EQ(now.seconds, 3976214401u);
    EXPECT_EQ(now.milliseconds, 500);
    EXPECT_EQ(QVBalGetCurrentSeconds(), 3976214401u);
    EXPECT_EQ(QVBalGetTickCount(), 1500u);

    QVBalDateTime date {};
    ASSERT_EQ(QVBalSecondsToDateTime(3976214400u + 86399, &date), 1);
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.hour, 23);
    EXPECT_EQ(date.minute, 59);
    EXPECT_EQ(date.second, 59);
    EXPECT_EQ(QVBalGetDayOfWeek(&date), 4); // Thursday
    EXPECT_EQ(QVBalDateTimeToSeconds(&date), 3976214400u + 86399);
    QVBalDateTime bad = { 2026, 2, 30, 0, 0, 0 };
    EXPECT_EQ(QVBalDateTimeToSeconds(&bad), 0u);
    EXPECT_EQ(QVBalGetDayOfWeek(&bad), -1);
}

TEST_F(ClockTimerTest, SleepTakesWholeSecondsRoundingShortRequestsUp)
{
    const std::pair<uint32_t, uint64_t> cases[] = { { 0, 0 }, { 1, 1000 }, { 999, 1000 }, { 1000, 1000 },
        { 2500, 2000 } };
    for (auto [ms, slept] : cases) {
        uint64_t before = platform().clock().elapsedMs();
        QVBalSleep(ms);
        EXPECT_EQ(platform().clock().elapsedMs() - before, slept) << ms;
    }
}

TEST_F(ClockTimerTest, DateFormatMapsTheSetting)
{
    const std::pair<int32_t, int32_t> cases[] = { { 0x10, 0 }, { 0x20, 1 }, { 0x30, 2 }, { 0x40, 3 }, { 0x50, 1 },
        { 0, 1 } };
    for (auto [setting, mapped] : cases) {
        platform().settings().dateFormat = setting;
        EXPECT_EQ(QVBalGetDateFormat(), mapped) << setting;
    }
}

struct Fired {
    QVBalTimerHandle timer;
    void* param;
    uint64_t at;
};
std::vector<Fired> g_fired;

void recordFired(QVBalTimerHandle timer, void* param)
{
    g_fired.push_back({ timer, param, krtsim::Platform::current()->clock().elapsedMs() });
}

TEST_F(ClockTimerTest, TimersFireOnceOnTheVirtualClock)
{
    g_fired.clear();
    QVBalTimerHandle late = QVBalCreateTimer("Late");
    QVBalTimerHandle early = QVBalCreateTimer("Early");
    ASSERT_NE(late, QVBAL_INVALID_TIMER);
    ASSERT_NE(early, QVBAL_INVALID_TIMER);
    int tag = 0;
    EXPECT_NE(QVBalStartTimer(late, 5000, recordFired, &tag), 0);
    EXPECT_NE(QVBalStartTimer(early, 100, recordFired, nullptr), 0);
    EXPECT_TRUE(platform().runUntil([] { return g_fired.size() == 2; }, 10000));
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].timer, early);
    EXPECT_EQ(g_fired[0].at, 100u);
    EXPECT_EQ(g_fired[1].timer, late);
    EXPECT_EQ(g_fired[1].param, &tag);
    EXPECT_EQ(g_fired[1].at, 5000u);
    platform().windowManager().runFor(10000);
    EXPECT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(QVBalDestroyTimer(late), 1);
    EXPECT_EQ(QVBalDestroyTimer(early), 1);
    EXPECT_EQ(QVBalStartTimer(late, 1, recordFired, nullptr), 0);
}

TEST_F(ClockTimerTest, StoppedTimersStayQuietAndCanBeStartedAgain)
{
    g_fired.clear();
    QVBalTimerHandle timer = QVBalCreateTimer("WebControlZoom");
    EXPECT_NE(QVBalStopTimer(timer), 0); // not running: fine
    EXPECT_NE(QVBalStartTimer(timer, 50, recordFired, nullptr), 0);
    EXPECT_NE(QVBalStopTimer(timer), 0);
    platform().windowManager().runFor(1000);
    EXPECT_TRUE(g_fired.empty());
    EXPECT_NE(QVBalStartTimer(timer, 50, recordFired, nullptr), 0);
    platform().windowManager().runFor(1000);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].at, 1050u);
    QVBalDestroyTimer(timer);
    EXPECT_EQ(QVBalCreateTimer(nullptr), QVBAL_INVALID_TIMER);
}

void restartTwice(QVBalTimerHandle timer, void* param)
{
    recordFired(timer, param);
    if (g_fired.size() < 3)
        QVBalStartTimer(timer, 10, restartTwice, param);
}

TEST_F(ClockTimerTest, ACallbackCanStartItsTimerAgain)
{
    g_fired.clear();
    QVBalTimerHandle timer = QVBalCreateTimer("WebKitSharedTimer");
    QVBalStartTimer(timer, 1, restartTwice, nullptr);
    platform().windowManager().runFor(1000);
    ASSERT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[0].at, 1u);
    EXPECT_EQ(g_fired[1].at, 11u);
    EXPECT_EQ(g_fired[2].at, 21u);
    QVBalDestroyTimer(timer);
}

} // namespace
