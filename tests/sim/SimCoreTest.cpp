// The simulated platform's core: the Platform object, the loop, timers, pollers, the heap,
// the debug registry and the calendar.
#include "krt/KrtDebugService.h"
#include "krt/KrtWindowManager.h"
#include "sim/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using krtsim::Platform;
using krtsim::PlatformSettings;

// Runs the simulated platform without real waiting where possible and checks its parts one by one.
// A test builds a Platform from these settings, queues events or starts timers on its window
// manager, and then turns the loop with runOnce(), runPending() or runUntil(), which is when the
// callbacks run. Callbacks are plain functions without captures, so they reach the platform
// through Platform::current() and leave their results in globals or statics, which each test
// resets first. The start time is the first second of 2026, as the calendar table at the end
// shows.
PlatformSettings virtualSettings()
{
    PlatformSettings s;
    s.startSeconds = 3976214400u;
    return s;
}

std::vector<std::pair<KrtHandle, uint16_t>> g_delivered;
KrtHandle g_currentDuringDelivery = -1;

// Besides the receiver and the code it notes which handler is current, because that is only
// visible while the event is being delivered.
int32_t recordEvent(KrtHandle context, KrtWmEvent* event)
{
    g_delivered.push_back({ context, event->code });
    g_currentDuringDelivery = Platform::current()->windowManager().currentHandler();
    return 1;
}

// Both ends of a range are included, so 300 to 300 takes a single code. Codes 200 to 299 belong to
// no entry, and the closing entry has no function.
const KrtWmHandlerRange kTable[] = { { 100, 199, recordEvent }, { 300, 300, recordEvent }, { 0xFFFF, 0xFFFF, nullptr } };

// Handlers with the same group name share one group, which is created on first use. The copy
// leaves the last byte of the zeroed name alone, so it stays terminated. The result is -1 when the
// handler's name is already taken.
KrtHandle makeHandler(krtsim::WindowManager& wm, const char* group, const char* name)
{
    KrtWmGroupInfo info {};
    std::strncpy(info.name, group, sizeof(info.name) - 1);
    info.table = kTable;
    KrtHandle g = wm.groupByName(group);
    if (g == -1)
        g = wm.createGroup(info);
    return wm.createHandler(name, nullptr, g, 0, 0);
}

TEST(SimPlatform, OwnsItsTableAndGroupsAndOneLivesAtATime)
{
    // Kept outside the block so that the directory can be looked up after the platform is gone.
    std::string root;
    {
        Platform platform(virtualSettings());
        root = platform.root();
        EXPECT_TRUE(std::filesystem::is_directory(root));
        EXPECT_EQ(Platform::current(), &platform);
        EXPECT_THROW(Platform second, std::logic_error);
        const auto* debug = static_cast<const KrtDebugService*>(KrtServiceGroup(platform.table(), KRT_GROUP_DEBUG));
        ASSERT_NE(debug, nullptr);
        EXPECT_EQ(debug, platform.group(KRT_GROUP_DEBUG));
        static const int dummyTable = 0;
        platform.setGroup(200, &dummyTable);
        EXPECT_EQ(platform.group(200), &dummyTable);
        platform.setGroup(200, nullptr);
        EXPECT_EQ(platform.group(200), nullptr);
        // The limit itself is the first number out of range.
        EXPECT_THROW(platform.setGroup(KRT_GROUP_LIMIT, &dummyTable), std::out_of_range);
    }
    EXPECT_FALSE(std::filesystem::exists(root)); // a temporary root goes with its Platform
    EXPECT_EQ(Platform::current(), nullptr);

    // The process number keeps runs at the same time apart, and removing the directory first
    // clears what an aborted run left.
    std::string given = std::filesystem::temp_directory_path() / ("krtsim-test-root-" + std::to_string(getpid()));
    std::filesystem::remove_all(given);
    {
        PlatformSettings s = virtualSettings();
        s.root = given + "/";
        Platform platform(s);
        // The trailing slash of the setting is dropped.
        EXPECT_EQ(platform.root(), given);
    }
    EXPECT_TRUE(std::filesystem::is_directory(given)); // a given root stays
    std::filesystem::remove_all(given);
}

TEST(SimPlatform, EventsGoToTheRangeOfTheirCodeInTheReceiversContext)
{
    Platform platform(virtualSettings());
    auto& wm = platform.windowManager();
    g_delivered.clear();
    KrtHandle a = makeHandler(wm, "G", "A");
    KrtHandle b = makeHandler(wm, "G", "B");
    EXPECT_EQ(makeHandler(wm, "G", "A"), -1); // names are unique
    // All four sends are accepted, but only 150 and 300 fall into a range of the table. 250 lies
    // in the gap and 99 just below the first range, so both vanish without a call.
    for (uint16_t code : { 150, 250, 300, 99 }) {
        KrtWmEvent e {};
        e.code = code;
        e.receiver = code == 300 ? b : a;
        EXPECT_GT(wm.sendEvent(e), 0);
    }
    KrtWmEvent toNobody {};
    toNobody.receiver = 999;
    // An unknown receiver is refused at once, unlike a code without a range.
    EXPECT_EQ(wm.sendEvent(toNobody), -1);
    EXPECT_TRUE(g_delivered.empty()); // nothing runs inside the send
    wm.runPending();
    std::vector<std::pair<KrtHandle, uint16_t>> expected = { { a, 150 }, { b, 300 } };
    EXPECT_EQ(g_delivered, expected);
    EXPECT_EQ(g_currentDuringDelivery, b);
    // The host handler is current again once the queue has been worked off.
    EXPECT_EQ(wm.currentHandler(), wm.hostHandler());

    KrtWmEvent late {};
    late.code = 120;
    late.receiver = a;
    wm.sendEvent(late);
    // The event is already queued when its receiver goes. It must be dropped, so the count of
    // deliveries stays at 2.
    EXPECT_TRUE(wm.destroyHandler(a));
    wm.runPending();
    EXPECT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(wm.handlersInGroup(wm.groupByName("G")), std::vector<KrtHandle> { b });
    EXPECT_FALSE(wm.destroyGroup(wm.groupByName("G"))); // still has a handler
    EXPECT_TRUE(wm.destroyHandler(b));
    EXPECT_TRUE(wm.destroyGroup(wm.groupByName("G")));
    // The host handler cannot be destroyed.
    EXPECT_FALSE(wm.destroyHandler(wm.hostHandler()));
}

TEST(SimPlatform, RunUntilStopsAtTheConditionOrTheVirtualTimeLimit)
{
    Platform platform(virtualSettings());
    auto& wm = platform.windowManager();
    // Static because a lambda without captures is passed as the callback, and set to 0 separately
    // so that a repeated run starts afresh.
    static int fired;
    fired = 0;
    KrtHandle timer = wm.createTimer("T");
    wm.startTimer(
        timer, 250, [](KrtHandle, void*) { ++fired; }, nullptr);
    EXPECT_TRUE(platform.runUntil([] { return fired == 1; }, 1000));
    // Virtual time moves straight to the due time of the timer and no further.
    EXPECT_EQ(platform.clock().elapsedMs(), 250u);
    EXPECT_FALSE(platform.runUntil([] { return fired == 2; }, 1000));
    // With no timer left the second wait uses up its whole limit: 250 + 1000.
    EXPECT_EQ(platform.clock().elapsedMs(), 1250u);
    // A timer fires once and is then stopped.
    EXPECT_FALSE(wm.timerRunning(timer));
    EXPECT_TRUE(wm.destroyTimer(timer));
    EXPECT_FALSE(wm.stopTimer(timer));
}

KrtHandle g_ping = -1, g_pong = -1;
int g_volleys = 0;

// Each timer starts the other with no delay, so a turn that also ran timers started within it
// would never end.
void volley(KrtHandle timer, void*)
{
    ++g_volleys;
    auto& wm = Platform::current()->windowManager();
    wm.startTimer(timer == g_ping ? g_pong : g_ping, 0, volley, nullptr);
}

TEST(SimPlatform, TimersStartedDuringATurnWaitForTheNextTurn)
{
    Platform platform(virtualSettings());
    auto& wm = platform.windowManager();
    g_ping = wm.createTimer("Ping");
    g_pong = wm.createTimer("Pong");
    g_volleys = 0;
    wm.startTimer(g_ping, 0, volley, nullptr);
    EXPECT_TRUE(wm.runOnce(0));
    EXPECT_EQ(g_volleys, 1);
    EXPECT_TRUE(wm.runOnce(0));
    // The second turn runs only the timer that the first one started, one volley per turn.
    EXPECT_EQ(g_volleys, 2);
    // After two volleys the first timer is due again. Both are stopped before runPending(), so it
    // finds nothing to run.
    wm.stopTimer(g_ping);
    wm.stopTimer(g_pong);
    wm.runPending();
    EXPECT_EQ(g_volleys, 2);
}

TEST(SimPlatform, PollersWaitNoLongerThanTheNextTimer)
{
    PlatformSettings s = virtualSettings();
    // Uses the real clock, because the wait handed to a poller is compared with real time.
    s.virtualClock = false;
    Platform platform(s);
    auto& wm = platform.windowManager();
    std::vector<int> waits;
    int id = wm.addPoller([&](int maxWait) { waits.push_back(maxWait); });
    KrtHandle timer = wm.createTimer("Soon");
    static bool fired;
    fired = false;
    wm.startTimer(
        timer, 30, [](KrtHandle, void*) { fired = true; }, nullptr);
    wm.runOnce(5000);
    ASSERT_EQ(waits.size(), 1u);
    // The loop was allowed 5000 ms, but the timer is due within 30, so the poller may not be told
    // to wait longer.
    EXPECT_LE(waits[0], 30);
    EXPECT_TRUE(platform.runUntil([] { return fired; }, 2000));
    waits.clear();
    wm.runOnce(7); // no timer runs: the poller may wait as long as asked
    EXPECT_EQ(waits, std::vector<int> { 7 });
    wm.removePoller(id);
    wm.runOnce(0);
    // The removed poller is not called again, so the single entry of the turn before remains.
    EXPECT_EQ(waits.size(), 1u);
}

TEST(SimPlatform, AVirtualClockMovesWithRealTimeWhileAPollerIsBusy)
{
    Platform platform(virtualSettings());
    auto& wm = platform.windowManager();
    // The poller stands for I/O that takes 60 ms of real time. Its second function reports it as
    // busy until then, which keeps the virtual clock from jumping to the timer at 10000 ms.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    bool done = false;
    wm.addPoller(
        [&](int maxWait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(maxWait, 5)));
            if (std::chrono::steady_clock::now() >= until)
                done = true;
        },
        [&] { return !done; });
    KrtHandle timer = wm.createTimer("Timeout");
    static bool timedOut;
    timedOut = false;
    wm.startTimer(
        timer, 10000, [](KrtHandle, void*) { timedOut = true; }, nullptr);
    EXPECT_TRUE(platform.runUntil([&] { return done; }, 20000));
    EXPECT_FALSE(timedOut); // the I/O finished before its time-out
    // The virtual clock has followed real time; 50 instead of 60 leaves some slack.
    EXPECT_GE(platform.clock().elapsedMs(), 50u);
    EXPECT_LT(platform.clock().elapsedMs(), 10000u);
    EXPECT_TRUE(platform.runUntil([] { return timedOut; }, 20000)); // idle again: time jumps
}

TEST(SimPlatform, HeapFiguresAreExact)
{
    PlatformSettings s = virtualSettings();
    // A heap of 1000 bytes and two units of 65536 bytes of virtual memory make every limit
    // reachable with exact numbers.
    s.heapSize = 1000;
    s.vmSize = 65536 * 2;
    Platform platform(s);
    krtsim::Heap& heap = platform.heap();
    EXPECT_EQ(heap.total(), 1000u);
    void* a = heap.alloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.used(), 600u);
    EXPECT_EQ(heap.largestFree(), 400u);
    // One byte more than the 400 left fails, while exactly 400 fits, so no bookkeeping is charged
    // to the heap.
    EXPECT_EQ(heap.alloc(401), nullptr);
    void* b = heap.alloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap.largestFree(), 0u);
    EXPECT_EQ(heap.realloc(a, 601), nullptr); // the old block stays
    EXPECT_TRUE(heap.owns(a));
    EXPECT_TRUE(heap.free(b));
    // Freeing the same block twice is reported and changes nothing.
    EXPECT_FALSE(heap.free(b));
    // The block grows from 600 to the full 1000. This fits only if its old size is not counted
    // beside the new one.
    a = heap.realloc(a, 1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.used(), 1000u);
    heap.setTotal(10);
    EXPECT_EQ(heap.total(), 1000u); // never below what is used
    // A size of 0 frees the block and returns null, so null is no failure here.
    EXPECT_EQ(heap.realloc(a, 0), nullptr);
    EXPECT_EQ(heap.used(), 0u);
    // Only the next request fails; the calloc() after it works again and counts 4 times 25 bytes.
    heap.failNext(1);
    EXPECT_EQ(heap.alloc(1), nullptr);
    void* c = heap.calloc(4, 25);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(heap.used(), 100u);
    // The product does not fit into size_t, so the request has to fail instead of being taken for
    // a wrapped size.
    EXPECT_EQ(heap.calloc(SIZE_MAX / 2, 4), nullptr);
    heap.free(c);

    // One byte above 65536 takes two units, which is all there is.
    void* v = heap.allocVM(65537);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(heap.vmFree(), 0u);
    EXPECT_EQ(heap.allocVM(1), nullptr);
    EXPECT_TRUE(heap.freeVM(v));
    EXPECT_EQ(heap.vmFree(), 2u * 65536);
    // A size of 0 is refused although everything is free.
    EXPECT_EQ(heap.allocVM(0), nullptr);
}

TEST(SimPlatform, DebugRegistryKeepsOneInterfacePerId)
{
    Platform platform(virtualSettings());
    auto* debug = static_cast<const KrtDebugService*>(platform.group(KRT_GROUP_DEBUG));
    int a = 0, b = 0;
    EXPECT_EQ(debug->RegisterInterface(0, 5, &a, 3), 1);
    // The second registration under number 5 is refused and the first stays, as the query below
    // shows with its pointer and version 3. A null interface is refused too.
    EXPECT_EQ(debug->RegisterInterface(0, 5, &b, 4), 0);
    EXPECT_EQ(debug->RegisterInterface(0, 6, nullptr, 4), 0);
    uint32_t version = 0;
    EXPECT_EQ(debug->QueryInterface(5, &version), &a);
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(debug->UnregisterInterface(0, 5), 1);
    EXPECT_EQ(debug->UnregisterInterface(0, 5), 0);
    EXPECT_EQ(platform.debug().findInterface(5), nullptr);

    debug->Trace(184, "n=%d %s\n", 3, "x");
    // The text is formatted as by printf and kept per number, so number 2 stays empty.
    EXPECT_EQ(platform.debug().traceText(184), "n=3 x\n");
    EXPECT_EQ(platform.debug().traceText(2), "");
}

TEST(SimPlatform, CalendarConversions)
{
    // Seconds count from the start of 1900. Weekdays start with Sunday as 0, so Monday, 1 January
    // 1900, is 1.
    struct Case {
        uint32_t seconds;
        KrtDateTime date;
        int32_t weekday;
    };
    const Case cases[] = {
        { 0, { 1900, 1, 1, 0, 0, 0 }, 1 },
        { KRT_SECONDS_1900_TO_1970, { 1970, 1, 1, 0, 0, 0 }, 4 },
        { 3976214400u, { 2026, 1, 1, 0, 0, 0 }, 4 },
        { 3160857599u, { 2000, 2, 29, 23, 59, 59 }, 2 },
        { 0xFFFFFFFFu, { 2036, 2, 7, 6, 28, 15 }, 4 },
    };
    for (const Case& c : cases) {
        KrtDateTime d = krtsim::secondsToDateTime(c.seconds);
        // Comparing the bytes checks all fields of the date at once.
        EXPECT_EQ(std::memcmp(&d, &c.date, sizeof(d)), 0) << c.seconds;
        EXPECT_EQ(krtsim::dateTimeToSeconds(c.date), c.seconds);
        EXPECT_EQ(krtsim::dayOfWeek(c.date), c.weekday) << c.seconds;
    }
    // Dates before 1900 or not in the calendar give 0. That is also the value of the first second
    // of 1900, so 0 alone does not tell an error.
    EXPECT_EQ(krtsim::dateTimeToSeconds({ 1899, 12, 31, 23, 59, 59 }), 0u);
    EXPECT_EQ(krtsim::dateTimeToSeconds({ 2023, 2, 29, 0, 0, 0 }), 0u);
    EXPECT_EQ(krtsim::dateTimeToSeconds({ 2026, 13, 1, 0, 0, 0 }), 0u);
}

} // namespace
