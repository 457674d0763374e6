// The engine's shared timer over the platform's named timer, on the virtual clock.
#include "engine/platform/SharedTimer.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalEvent.h"
#include "port/platform/qvb/SharedTimerQvb.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

// Counts how often the timer's callback runs while a virtual clock is moved forward, so delays can
// be compared exactly without real waiting. The fixture registers the counting function, a test
// arms the timer with an absolute time in seconds, and then either runs the session until the
// count is reached or moves the window manager on by a fixed time. The counter is global and is
// reset before each test.
int s_fired = 0;
void countFiring() { ++s_fired; }

class SharedTimerTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        s_fired = 0;
        setSharedTimerFiredFunction(countFiring);
    }
    void TearDown() override
    {
        // The timer is destroyed and the callback removed while the platform still exists; the
        // base tear-down comes last.
        stopSharedTimer(true);
        setSharedTimerFiredFunction(nullptr);
        qvbtest::PlatformTest::TearDown();
    }
    krtsim::WindowManager& windowManager() { return platform().windowManager(); }
    uint64_t now() { return platform().clock().elapsedMs(); }
    // Runs the loop until the fired function has run `count` times; the milliseconds it took.
    uint64_t msUntilFired(int count)
    {
        uint64_t start = now();
        // The limit of 100000 keeps a timer that does not fire from looping for ever; the
        // expectation then fails instead.
        EXPECT_TRUE(session().runUntil([&] { return s_fired >= count; }, 100000));
        return now() - start;
    }
};

TEST_F(SharedTimerTest, DelaysInWholeMillisecondsWithOneAtLeast)
{
    // Past and present times, and 0.0004 s, which is less than a millisecond, are raised to 1 ms.
    // Longer ones convert directly: 0.25 s is 250 ms.
    struct Case {
        double ahead;
        uint64_t expectedMs;
    } cases[] = { { -5, 1 }, { 0, 1 }, { 0.0004, 1 }, { 0.25, 250 }, { 1.5, 1500 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        // The counter runs on through the table, so each row waits for one more firing than before
        // it.
        int before = s_fired;
        setSharedTimerFireTime(currentTimeQvb() + c.ahead);
        EXPECT_EQ(c.expectedMs, msUntilFired(before + 1));
    }
}

TEST_F(SharedTimerTest, OneNamedTimerTakesTheLastArming)
{
    EXPECT_FALSE(sharedTimerExists());
    setSharedTimerFireTime(currentTimeQvb() + 5);
    // Replaces the 5-second arming on the same timer, so there is one timer and it fires after 40
    // ms.
    setSharedTimerFireTime(currentTimeQvb() + 0.04);
    EXPECT_TRUE(sharedTimerExists());
    EXPECT_EQ(1u, windowManager().timerCount());
    EXPECT_NE(-1, windowManager().timerByName("WebKitSharedTimer"));
    EXPECT_EQ(40u, msUntilFired(1));
    // Runs well past the replaced 5 seconds to show that the first arming does not fire as well.
    platform().windowManager().runFor(10000);
    EXPECT_EQ(1, s_fired);
}

TEST_F(SharedTimerTest, ADelayBeyondThePlatformsRangeIsClamped)
{
    // 1e12 seconds are 1e15 milliseconds, far more than 32 bits can hold.
    setSharedTimerFireTime(currentTimeQvb() + 1e12);
    platform().windowManager().runFor(60000);
    EXPECT_EQ(0, s_fired) << "a far fire time must not wrap round to a short delay";
    EXPECT_TRUE(windowManager().timerRunning(windowManager().timerByName("WebKitSharedTimer")));
}

TEST_F(SharedTimerTest, NeverRunsInsideAnEngineEvent)
{
    QVBalSetEngineBusy(1);
    // Time 0 is long past, so the timer is due after 1 ms; the 5 ms run below therefore gives it
    // several chances to fire while the engine is busy.
    setSharedTimerFireTime(0);
    platform().windowManager().runFor(5);
    EXPECT_EQ(0, s_fired);
    EXPECT_TRUE(windowManager().timerRunning(windowManager().timerByName("WebKitSharedTimer")));
    QVBalSetEngineBusy(0);
    // The timer keeps trying every millisecond, so it runs within one of the flag going.
    EXPECT_LE(msUntilFired(1), 1u);
    EXPECT_FALSE(QVBalIsEngineBusy());
}

TEST_F(SharedTimerTest, StopKeepsOrDestroysThePlatformTimer)
{
    // Stopping when no timer has been made is allowed and does not create one.
    stopSharedTimer(true);
    EXPECT_FALSE(sharedTimerExists());
    setSharedTimerFireTime(currentTimeQvb() + 0.01);
    // With false the timer is halted but kept: it still exists, yet the firing due after 10 ms
    // does not come during the 100 ms run.
    stopSharedTimer(false);
    EXPECT_TRUE(sharedTimerExists());
    platform().windowManager().runFor(100);
    EXPECT_EQ(0, s_fired);
    stopSharedTimer(true);
    EXPECT_FALSE(sharedTimerExists());
    EXPECT_EQ(0u, windowManager().timerCount());
    // The next arming makes the timer again.
    setSharedTimerFireTime(0);
    EXPECT_EQ(1u, msUntilFired(1));
}

TEST_F(SharedTimerTest, TimeIsThePlatformClock)
{
    QVBalTimeOfDay time = {};
    QVBalGetTimeOfDay(&time);
    EXPECT_DOUBLE_EQ(time.seconds + time.milliseconds / 1000.0, currentTimeQvb());
    // The cast comes before the multiplication so that it is done in double and cannot overflow an
    // integer type.
    EXPECT_DOUBLE_EQ(static_cast<double>(time.seconds) * 1000 + time.milliseconds, currentTimeInMilliseconds());
    platform().clock().advance(1234);
    // Compared with a tolerance, because subtracting two floating-point times leaves a small
    // rounding error.
    EXPECT_NEAR(1.234, currentTimeQvb() - (time.seconds + time.milliseconds / 1000.0), 1e-6);
}

} // namespace
