// The engine event queue: ordering, the cap, slices and their budget, the busy flag, sender
// contexts, removal and flushing.
#include "platform/QVBalClock.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "tests/platform/EventRecorder.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>

namespace {

using qvbtest::EventRecorder;

// Makes a recognisable fake owner. The tests only compare these pointers and never read through
// them; owner(0) is a null pointer.
void* owner(intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Gives each test a known budget, a clear busy flag, a fresh recorder and a heap baseline. A test
// that ends with used() equal to the baseline has shown that the queue freed its records and their
// data.
class EventQueueTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The tests change the budget and the busy flag, so both are set here instead of relying
        // on what an earlier test left.
        QVBalSetMaxQueueExecutionTime(QVBAL_DEFAULT_QUEUE_BUDGET_MS);
        QVBalSetEngineBusy(0);
        recorder = std::make_unique<EventRecorder>();
        // Taken last, so that whatever set-up allocated is part of the baseline.
        baselineUsed = platform().heap().used();
    }
    void TearDown() override
    {
        // Goes before the base TearDown, so that a callback run during teardown finds no recorder
        // and is ignored.
        recorder.reset();
        PlatformTest::TearDown();
    }
    // One turn of the loop: delivers the user event queued so far (one slice).
    void deliverOnce() { platform().windowManager().runOnce(0); }
    // Event data comes from the platform heap, so heap().used() shows whether the queue freed it.
    void* block(size_t n = 32) { return QVBalMemAlloc(n); }

    std::unique_ptr<EventRecorder> recorder;
    size_t baselineUsed = 0;
};

// Abort loads run newest first (43, 42, 41), while reloads keep the order they were posted in (21,
// 22, 23). The RM event is posted last of all and still runs ahead of the reloads, and the expose
// comes last although it was posted third.
TEST_F(EventQueueTest, RunsByPriorityNewestFirstAtTheTopExposeLast)
{
    // Priority 4 (abort load), priority 2 (reload), priority 0 (browser expose).
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(21));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_ABORT_LOAD, nullptr, 0, 0, owner(41));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, block(), 0, 0, owner(9));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_ABORT_LOAD, nullptr, 0, 0, owner(42));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(22));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_ABORT_LOAD, nullptr, 0, 0, owner(43));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(23));
    QVBalSendEvent(BAL_APPID_RM, BAL_EVENT_RM_SEND_NEXT_REQUEST, nullptr, 0, 0, owner(30));
    platform().runPending();
    std::vector<void*> expected = { owner(43), owner(42), owner(41), owner(30), owner(21), owner(22), owner(23), owner(9) };
    EXPECT_EQ(recorder->owners(), expected);
    EXPECT_EQ(QVBalGetEventCount(), 0);
    EXPECT_EQ(platform().heap().used(), baselineUsed);
}

// A post hands its data over whether or not it is accepted: a refused post returns 0 and has
// already freed the block, so the caller must not free it again.
TEST_F(EventQueueTest, RefusesThePostAfter201AndFreesItsData)
{
    for (int i = 0; i < QVBAL_EVENT_QUEUE_LIMIT; ++i)
        ASSERT_EQ(QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(1)), 1) << i;
    // The literal pins the value of QVBAL_EVENT_QUEUE_LIMIT; the 201st post is accepted and the
    // 202nd is not.
    EXPECT_EQ(QVBalGetEventCount(), 201);
    // Measured with the queue full. The next block is allocated inside the refused call, so an
    // unchanged figure means that it was freed there.
    size_t used = platform().heap().used();
    EXPECT_EQ(QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(1)), 0);
    EXPECT_EQ(QVBalGetEventCount(), 201);
    EXPECT_EQ(platform().heap().used(), used);
    EXPECT_TRUE(platform().debug().traced("QVBalSendEvent() Event Queue overflow \n"));
}

TEST_F(EventQueueTest, RefusesThePostWhenTheRecordCannotBeAllocated)
{
    // Allocated before the failure is armed; otherwise this allocation would use it up and the
    // record's would succeed.
    void* data = block();
    platform().heap().failNext(1);
    EXPECT_EQ(QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, data, 0, 0, owner(1)), 0);
    EXPECT_EQ(QVBalGetEventCount(), 0);
    EXPECT_EQ(platform().heap().used(), baselineUsed);
    EXPECT_TRUE(platform().debug().traced("QVBalSendEvent: MemAlloc failed\n"));
}

// 40 events take three slices: 16, 16 and 8. The test posts nothing between the turns, so an
// unfinished slice has to arrange the next delivery itself.
TEST_F(EventQueueTest, RunsAtMostSixteenEventsASlice)
{
    for (int i = 0; i < 40; ++i)
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(i));
    deliverOnce();
    EXPECT_EQ(recorder->calls().size(), 16u);
    deliverOnce();
    EXPECT_EQ(recorder->calls().size(), 32u);
    deliverOnce();
    EXPECT_EQ(recorder->calls().size(), 40u);
    EXPECT_EQ(QVBalIsEngineBusy(), 0);
}

// Each event takes 200 ms of the virtual clock; the slice starts at a second's 900th ms, so
// the check after the first event is at the next second's 100th ms: 200 ms used.
class EventQueueBudgetTest : public EventQueueTest, public ::testing::WithParamInterface<std::pair<uint32_t, size_t>> {
protected:
    krtsim::PlatformSettings settings() override
    {
        krtsim::PlatformSettings s = qvbtest::testPlatformSettings();
        // Puts the first 200 ms step across a second boundary, where subtracting only the
        // millisecond fields would give 100 - 900 = -800.
        s.startMilliseconds = 900;
        return s;
    }
};

// The limit is inclusive and is checked after each event. With 200 ms, the second event runs
// because 200 is not over the budget, and the slice ends at 400. With 199 it ends after the first
// event, and with 400 it ends after the third, at 600.
TEST_P(EventQueueBudgetTest, ContinuesWhileTheElapsedTimeIsWithinTheBudget)
{
    QVBalSetMaxQueueExecutionTime(GetParam().first);
    // The callback moves the virtual clock itself, so the result does not depend on the speed of
    // the machine.
    recorder->onCall = [&](const qvbtest::RecordedCall&) { platform().clock().advance(200); };
    // Five events are more than any of the budgets allows, so it is the budget and not an empty
    // queue that ends the slice.
    for (int i = 0; i < 5; ++i)
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(i));
    QVBalTimeOfDay start;
    QVBalGetQueueTime(&start);
    // Without this start value the run would not cross the second boundary and would prove less.
    ASSERT_EQ(start.milliseconds, 900);
    deliverOnce();
    EXPECT_EQ(recorder->calls().size(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(SecondBoundary, EventQueueBudgetTest,
    ::testing::Values(std::make_pair(199u, size_t(1)), std::make_pair(200u, size_t(2)),
        std::make_pair(399u, size_t(2)), std::make_pair(400u, size_t(3))));

// A value below 10 switches to one event per slice and leaves the stored budget at 700. A value of
// 10 or more leaves that mode and is stored, with 2000 as the upper limit.
TEST_F(EventQueueTest, SingleEventModeBelowTenMillisecondsKeepsTheBudget)
{
    QVBalSetMaxQueueExecutionTime(700);
    QVBalSetMaxQueueExecutionTime(5);
    EXPECT_TRUE(QVBalIsSingleEventMode());
    EXPECT_EQ(QVBalGetMaxQueueExecutionTime(), 700u);
    for (int i = 0; i < 3; ++i)
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(i));
    deliverOnce();
    // The 700 ms budget would allow all three events, so it is the mode that stops the slice after
    // one.
    EXPECT_EQ(recorder->calls().size(), 1u);
    deliverOnce();
    EXPECT_EQ(recorder->calls().size(), 2u);

    QVBalSetMaxQueueExecutionTime(5000);
    EXPECT_FALSE(QVBalIsSingleEventMode());
    EXPECT_EQ(QVBalGetMaxQueueExecutionTime(), 2000u);
    QVBalSetMaxQueueExecutionTime(10);
    EXPECT_EQ(QVBalGetMaxQueueExecutionTime(), 10u);
    // The trace shows the requested value, not the 2000 that was stored.
    EXPECT_TRUE(platform().debug().traced("QVBalSetMaxQueueExecutionTime() called. [5000 ms] \n"));
}

// A delivery during the busy state uses up the window manager's event but leaves the engine event
// queued. Nothing would then wake the queue again, so clearing the flag has to post a new user
// event.
TEST_F(EventQueueTest, ADeliveryWhileBusyRunsNothingAndClearingTheFlagAsksForTheNext)
{
    QVBalSetEngineBusy(1);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(1));
    deliverOnce();
    EXPECT_TRUE(recorder->calls().empty());
    EXPECT_EQ(QVBalGetEventCount(), 1);
    // No user event is outstanding now, although one engine event is still waiting.
    EXPECT_EQ(__QVBalGetPendingUserEvent(), 0);
    EXPECT_EQ(platform().windowManager().queuedEventCount(), 0u);

    QVBalSetEngineBusy(0);
    EXPECT_EQ(platform().windowManager().queuedEventCount(), 1u);
    deliverOnce();
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].entry, "reload");
}

// The sender is the handler that is current at the time of the post. It is made current again,
// along with its task, while the callback runs.
TEST_F(EventQueueTest, CallbacksRunWithTheBusyFlagSetAndInTheSendersContext)
{
    auto& wm = platform().windowManager();
    KrtWmGroupInfo info {};
    std::strcpy(info.name, "SenderGroup");
    KrtHandle group = wm.createGroup(info);
    KrtHandle sender = wm.createHandler("Sender", nullptr, group, 0, 55);
    ASSERT_TRUE(wm.setCurrentHandler(sender));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(1));
    // Back to the host before delivery, so that the sender seen in the callback can only come from
    // the event.
    wm.setCurrentHandler(wm.hostHandler());

    // None of the expected values is -1, so the checks also fail if the callback never runs.
    int busy = -1;
    KrtHandle current = -1;
    int32_t task = -1;
    recorder->onCall = [&](const qvbtest::RecordedCall&) {
        busy = QVBalIsEngineBusy();
        current = wm.currentHandler();
        // Read inside the callback, because the sender's task is on the stack only while the event
        // runs; it must be gone again at the end.
        task = platform().taskStack().empty() ? -1 : platform().taskStack().back();
    };
    platform().runPending();
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(current, sender);
    EXPECT_EQ(task, 55);
    EXPECT_TRUE(platform().taskStack().empty());
}

// An event is dropped if its sender no longer exists when it is delivered. Its data is still
// freed, and the event behind it, sent by the host, runs normally.
TEST_F(EventQueueTest, AnEventWhoseSenderWasDestroyedIsFreedUnrun)
{
    auto& wm = platform().windowManager();
    KrtWmGroupInfo info {};
    std::strcpy(info.name, "SenderGroup");
    KrtHandle sender = wm.createHandler("Sender", nullptr, wm.createGroup(info), 0, 0);
    wm.setCurrentHandler(sender);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_OPEN_NEW_WINDOW, block(), 0, 0, owner(1));
    wm.setCurrentHandler(wm.hostHandler());
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(2));
    // Destroyed after the post and before the delivery, which is the order under test.
    wm.destroyHandler(sender);
    platform().runPending();
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].owner, owner(2));
    EXPECT_EQ(platform().heap().used(), baselineUsed);
}

// Once the last event is gone there is nothing left to deliver, so the pending id goes back to 0
// and the next post must ask for a delivery of its own.
TEST_F(EventQueueTest, RemovingAnOwnersLastEventsForgetsThePendingUserEvent)
{
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_DEFERRED_LOAD, block(), 0, 0, owner(1));
    int32_t first = __QVBalGetPendingUserEvent();
    EXPECT_GT(first, 0);
    QVBalRemoveEventsByOwner(owner(1));
    EXPECT_EQ(QVBalGetEventCount(), 0);
    EXPECT_EQ(__QVBalGetPendingUserEvent(), 0);
    EXPECT_EQ(platform().heap().used(), baselineUsed);

    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(2));
    // A larger id shows that a new user event was posted and the forgotten one was not taken up
    // again.
    EXPECT_GT(__QVBalGetPendingUserEvent(), first);
    platform().runPending();
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].owner, owner(2));
}

// Removal needs app, type and owner to match. Two of the four events do, the first and the last;
// owner 2's reload and owner 1's deferred load each differ in one field and stay.
TEST_F(EventQueueTest, RemovingSomeEventsKeepsTheOthersInOrder)
{
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(2));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_DEFERRED_LOAD, block(), 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, block(), 0, 0, owner(1));
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, owner(1));
    EXPECT_EQ(QVBalGetEventCount(), 2);
    EXPECT_NE(__QVBalGetPendingUserEvent(), 0);
    // Posted after the last event in the queue was removed, to check that a new one still joins
    // behind the remaining two.
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_LOAD_CLEANUP, nullptr, 0, 0, owner(3));
    platform().runPending();
    std::vector<std::string> entries;
    for (auto& c : recorder->calls())
        entries.push_back(c.entry);
    EXPECT_EQ(entries, (std::vector<std::string> { "reload", "deferredLoad", "loadCleanup" }));
    EXPECT_EQ(platform().heap().used(), baselineUsed);
}

// Detaching frees the records and their data without calling back, and clears the expose marker
// along with the queue.
TEST_F(EventQueueTest, DetachFreesQueuedEventsWithoutRunningThem)
{
    for (int i = 0; i < 3; ++i)
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_OPEN_NEW_WINDOW, block(), 0, 0, owner(i));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, block(), 0, 0, owner(9));
    session().detach();
    // Lets the loop handle whatever is still outstanding after the detach; no callback may come of
    // it.
    platform().runPending();
    EXPECT_TRUE(recorder->calls().empty());
    EXPECT_EQ(QVBalGetEventCount(), 0);
    EXPECT_EQ(QVBalIsExposePending(), 0);
    EXPECT_EQ(platform().heap().used(), baselineUsed);
}

// The marker needs both the browser app and the browser expose type. A view expose does not set
// it, and neither does the same type number sent to RM.
TEST_F(EventQueueTest, TheExposeMarkerFollowsQueuedExposes)
{
    EXPECT_EQ(QVBalIsExposePending(), 0);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_VIEW_EXPOSE, nullptr, 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_RM, BAL_EVENT_BROWSER_EXPOSE, nullptr, 0, 0, owner(1));
    EXPECT_EQ(QVBalIsExposePending(), 0);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, nullptr, 0, 0, owner(1));
    EXPECT_EQ(QVBalIsExposePending(), 1);
    platform().runPending();
    EXPECT_EQ(QVBalIsExposePending(), 0);

    // With two exposes queued, removing one must leave the marker set; only removal of the last
    // one clears it.
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, nullptr, 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, nullptr, 0, 0, owner(2));
    QVBalRemoveEventsByOwner(owner(1));
    EXPECT_EQ(QVBalIsExposePending(), 1);
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, owner(2));
    EXPECT_EQ(QVBalIsExposePending(), 0);
}

// Each case is posted and run alone, so at most one new call may appear. Types 8 and 25 and app 4
// have no callback and must be dropped without harm to the later cases.
TEST_F(EventQueueTest, EachTypeReachesItsCallbackWithItsArguments)
{
    struct Case {
        uint8_t app;
        uint8_t type;
        const char* entry; // null: nothing runs
    };
    const Case cases[] = {
        { BAL_APPID_RM, BAL_EVENT_RM_HTTP_INDICATION, "rm" },
        { BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, "expose" },
        { BAL_APPID_BROWSER, BAL_EVENT_VIEW_EXPOSE, "expose" },
        { BAL_APPID_BROWSER, BAL_EVENT_OUT_OF_MEMORY, "outOfMemory" },
        { BAL_APPID_BROWSER, BAL_EVENT_RENDERING_COMPLETE, nullptr },
        { BAL_APPID_BROWSER, BAL_EVENT_RELOAD, "reload" },
        { BAL_APPID_BROWSER, BAL_EVENT_ABORT_LOAD, "abortLoad" },
        { BAL_APPID_BROWSER, BAL_EVENT_JS_COLLECT_GARBAGE, "collectGarbage" },
        { BAL_APPID_BROWSER, BAL_EVENT_RESERVED_16, "event16" },
        { BAL_APPID_BROWSER, BAL_EVENT_DEFERRED_LOAD, "deferredLoad" },
        { BAL_APPID_BROWSER, BAL_EVENT_OPEN_NEW_WINDOW, "openNewWindow" },
        { BAL_APPID_BROWSER, BAL_EVENT_RESERVED_19, nullptr },
        { BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXIT_ENGINE, "exitEngine" },
        { BAL_APPID_BROWSER, BAL_EVENT_SMARTLINK_UPDATE, "smartLinkUpdate" },
        { BAL_APPID_BROWSER, BAL_EVENT_LOAD_CLEANUP, "loadCleanup" },
        { BAL_APPID_BROWSER, BAL_EVENT_AUTOTEST_STEP, "autotestStep" },
        { BAL_APPID_BROWSER, BAL_EVENT_CONTROL_NOTIFY, "controlNotify" },
        { BAL_APPID_BROWSER, 8, nullptr },
        { BAL_APPID_BROWSER, 25, nullptr },
        { BAL_APPID_RESERVED_1, BAL_EVENT_RELOAD, nullptr },
        { 4, BAL_EVENT_RELOAD, nullptr },
    };
    // A parameter may carry a pointer (a frame): it arrives whole.
    const intptr_t wide = reinterpret_cast<intptr_t>(&cases[0]);
    for (const Case& c : cases) {
        size_t before = recorder->calls().size();
        QVBalSendEvent(c.app, c.type, block(), wide, 0, owner(5));
        platform().runPending();
        // Names the app and type in a failure message, since all cases share the same checks.
        SCOPED_TRACE(::testing::Message() << "app " << int(c.app) << " type " << int(c.type));
        if (!c.entry) {
            EXPECT_EQ(recorder->calls().size(), before);
            continue;
        }
        ASSERT_EQ(recorder->calls().size(), before + 1);
        const qvbtest::RecordedCall& call = recorder->calls().back();
        EXPECT_EQ(call.entry, c.entry);
        // These two callbacks take no arguments, so the recorder stores a null owner for them.
        if (c.type != BAL_EVENT_OUT_OF_MEMORY && c.type != BAL_EVENT_JS_COLLECT_GARBAGE) {
            EXPECT_EQ(call.owner, owner(5));
        }
        // Of the browser callbacks, only these two are given the parameter. The value recorded for
        // "rm" is the event type.
        if (c.type == BAL_EVENT_SMARTLINK_UPDATE || c.type == BAL_EVENT_CONTROL_NOTIFY) {
            EXPECT_EQ(call.param, wide);
        }
    }
    // Each case passed a block and the recorder frees none, so the queue must free the data even
    // when nothing runs.
    EXPECT_EQ(platform().heap().used(), baselineUsed);
}

// A null entry in a registered table leaves the earlier callback in place. Only rmEvent is
// replaced here, so the reload still reaches the recorder and the RM event does not.
TEST_F(EventQueueTest, RegisteringOneEntryKeepsTheOthers)
{
    // Static because the callback is a plain function pointer, so its lambda cannot capture a
    // local. It is reset below because its value outlives the test body.
    static int rmCalls;
    rmCalls = 0;
    QVBalEventCallbacks only {};
    only.rmEvent = [](BalEvent*) { ++rmCalls; };
    QVBalRegisterEventCallbacks(&only);
    QVBalSendEvent(BAL_APPID_RM, BAL_EVENT_RM_SEND_NEXT_REQUEST, nullptr, 0, 0, owner(1));
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(2));
    platform().runPending();
    EXPECT_EQ(rmCalls, 1);
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].entry, "reload");
}

// Posting from inside a callback is allowed while the engine is busy, and the new event is
// delivered without any further prompting from the test.
TEST_F(EventQueueTest, APostFromACallbackRunsInALaterSliceOfTheSameRun)
{
    bool reposted = false;
    recorder->onCall = [&](const qvbtest::RecordedCall& call) {
        if (!reposted && call.entry == "reload") {
            reposted = true;
            QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_LOAD_CLEANUP, nullptr, 0, 0, owner(3));
        }
    };
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, owner(1));
    EXPECT_TRUE(session().runUntil([&] { return recorder->calls().size() == 2; }, 100));
    EXPECT_EQ(recorder->calls()[1].entry, "loadCleanup");
}

// Each start needs its stop, even when the start failed: the stop of a failed start returns 0 and
// leaves the outer contexts alone. Here the 11th start overflows, the first stop is skipped, the
// next ten return 1, and one more reports the underflow.
TEST_F(EventQueueTest, SenderContextsNestTenDeepAndReportOverflowAndUnderflow)
{
    KrtHandle host = platform().windowManager().hostHandler();
    for (int i = 0; i < 10; ++i)
        QVBalStartSenderContext(host);
    EXPECT_TRUE(platform().debug().assertions().empty());
    QVBalStartSenderContext(host);
    ASSERT_EQ(platform().debug().assertions().size(), 1u);
    EXPECT_EQ(platform().debug().assertions()[0].kind, "ASSERTION_ASSERT");
    EXPECT_EQ(QVBalStopSenderContext(), 0); // the overflowing start is skipped
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(QVBalStopSenderContext(), 1);
    EXPECT_EQ(QVBalStopSenderContext(), 0);
    // One assertion for the overflow and one for the underflow; the skipped stop adds none.
    EXPECT_EQ(platform().debug().assertions().size(), 2u);
    EXPECT_TRUE(platform().taskStack().empty());

    // An invalid handler makes the start fail with a trace, and its stop is skipped in the same
    // way.
    QVBalStartSenderContext(12345);
    EXPECT_TRUE(platform().debug().traced("QVBalStartSenderContext: WmIsEventHandlerValid() failed.\n"));
    EXPECT_EQ(QVBalStopSenderContext(), 0);
    EXPECT_TRUE(platform().debug().traced("QVBalStopSenderContext: Skip StopSenderContext.\n"));
}

} // namespace
