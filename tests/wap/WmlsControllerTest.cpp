// The controller's run and resume machine against a fake host: dialogs, loaded strings,
// units called through CALL_URL delivered at once and later, navigation, and the separation
// of engine contexts.
#include "WmlsTestSupport.h"

#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

// It must equal the address the engine builds when the base is caller.wmlsc, because it is both
// compared with the recorded request and used as the key for a unit delivered at once.
const char* const kCalleeUrl = "http://example.com/cards/callee.wmlsc";

// Matches whole entries only and says nothing about order or count, so a test that needs a fresh
// answer has to clear the log first.
bool logged(const FakeHost& host, const std::string& line)
{
    for (const std::string& entry : host.log) {
        if (entry == line)
            return true;
    }
    return false;
}

} // namespace

TEST(WmlsController, FirstAlertContinuesAndSecondSuspends)
{
    Engine engine;
    Bytes unit = readFixture("host.wmlsc");
    // One run passes the first alert and returns at the second, with both already logged. The
    // state stays RUNNING while a dialog is open, unlike a pending load, which reads SUSPENDED.
    EXPECT_EQ(engine.run(unit, "twoAlerts()"), WMLSE_ERR_ALERT);
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_RUNNING);
    EXPECT_TRUE(logged(engine.host, "alert first"));
    EXPECT_TRUE(logged(engine.host, "alert second"));
    EXPECT_EQ(engine.resume("anything"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:done");
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_IDLE);
}

TEST(WmlsController, ConfirmAndPromptAnswers)
{
    Engine engine;
    Bytes unit = readFixture("host.wmlsc");
    EXPECT_EQ(engine.run(unit, "ask('Sure?')"), WMLSE_ERR_CONFIRM);
    EXPECT_TRUE(logged(engine.host, "confirm Sure?|Yes|No"));
    EXPECT_EQ(engine.resume("true"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:confirmed");
    EXPECT_EQ(engine.run(unit, "ask('Sure?')"), WMLSE_ERR_CONFIRM);
    // The answer is compared with the text "true", not with the button label, so "yes" counts as
    // declined.
    EXPECT_EQ(engine.resume("yes"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:declined");

    EXPECT_EQ(engine.run(unit, "askName()"), WMLSE_ERR_PROMPT);
    EXPECT_TRUE(logged(engine.host, "prompt Name?|you"));
    // The answer is UTF-8: the bytes C3 AB are one character and must come back unchanged in the
    // joined string.
    EXPECT_EQ(engine.resume("Zo\xC3\xAB"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:Hello Zo\xC3\xAB");
}

TEST(WmlsController, RefusedDialogEndsTheRun)
{
    Engine engine;
    // A host that cannot open the dialog makes the run fail with error 22 at once, instead of
    // leaving it waiting for an answer.
    engine.host.dialogsStarted = false;
    EXPECT_EQ(engine.run(readFixture("host.wmlsc"), "askName()"), WMLSE_ERR_SCRIPT);
    EXPECT_EQ(engine.error(), 22);
}

TEST(WmlsController, LoadStringMatchingMismatchingAndMissing)
{
    Engine engine;
    Bytes unit = readFixture("host.wmlsc");
    Bytes text = bytesOf("caf\xC3\xA9");

    EXPECT_EQ(engine.run(unit, "fetch('data.txt')"), WMLSE_ERR_WAIT_STRING);
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_SUSPENDED);
    ASSERT_EQ(engine.host.loadRequests.size(), 1u);
    // The relative name has been resolved against the base URL before the host sees it, and the
    // expected content type follows it.
    EXPECT_EQ(engine.host.loadRequests[0], "http://example.com/cards/data.txt text/plain");
    EXPECT_EQ(engine.resume(nullptr, &text, "text/plain"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:[caf\xC3\xA9]");

    EXPECT_EQ(engine.run(unit, "fetch('data.txt')"), WMLSE_ERR_WAIT_STRING);
    // A content type other than the requested one is not an error: the script goes on and finishes
    // with nothing between the brackets.
    EXPECT_EQ(engine.resume(nullptr, &text, "text/html"), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:[]");

    EXPECT_EQ(engine.run(unit, "fetch('data.txt')"), WMLSE_ERR_WAIT_STRING);
    // No content at all means the load failed, which ends the run with error 24. The run is then
    // gone, so the further resume has nothing to continue.
    EXPECT_EQ(engine.resume(nullptr, nullptr, nullptr), WMLSE_ERR_SCRIPT);
    EXPECT_EQ(engine.error(), 24);
    EXPECT_EQ(engine.resume(), WMLSE_ERR_SCRIPT);

    // Emptied so that the check below sees only what fetchList asks for: it gives invalid without
    // any request reaching the host.
    engine.host.loadRequests.clear();
    EXPECT_EQ(engine.call(unit, "fetchList('data.txt')"), "invalid");
    EXPECT_TRUE(engine.host.loadRequests.empty());
}

TEST(WmlsController, NavigationGoesToTheHostAfterTheRun)
{
    Engine engine;
    Bytes unit = readFixture("host.wmlsc");
    EXPECT_EQ(engine.call(unit, "goTo('next.wml#c2')"), "s:went");
    EXPECT_TRUE(logged(engine.host, "go next.wml#c2"));
    EXPECT_EQ(engine.call(unit, "back()"), "s:back");
    EXPECT_TRUE(logged(engine.host, "prev [prev]"));
    // Without this the earlier navigation entries would hide the point: an aborted run must hand
    // no navigation to the host.
    engine.host.log.clear();
    EXPECT_EQ(engine.run(unit, "goThenAbort('x.wml')"), WMLSE_ERR_ABORT);
    EXPECT_EQ(engine.error(), 28);
    EXPECT_TRUE(engine.host.log.empty());
    EXPECT_EQ(engine.call(unit, "setAndGet('v\xC3\xA9')"), "s:v\xC3\xA9");
    EXPECT_EQ(engine.host.vars["x"], "v\xC3\xA9");
}

TEST(WmlsController, CallUrlDeliveredLater)
{
    Engine engine;
    engine.baseUrl = "http://example.com/cards/caller.wmlsc";
    Bytes caller = readFixture("caller.wmlsc");
    Bytes callee = readFixture("callee.wmlsc");
    EXPECT_EQ(engine.run(caller, "callOther(21)"), WMLSE_ERR_WAIT_UNIT);
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_SUSPENDED);
    ASSERT_EQ(engine.host.loadRequests.size(), 1u);
    EXPECT_EQ(engine.host.loadRequests[0], kCalleeUrl);
    // Delivering the unit runs the callee and then the waiting caller in one step: 21 comes back
    // doubled, as "got 42".
    EXPECT_EQ(engine.resume(nullptr, &callee), WMLSE_OK);
    EXPECT_EQ(engine.result(), "s:got 42");

    // A delivered unit does not satisfy the next wait, even with the same bytes, so this run needs
    // two resumes before it ends.
    EXPECT_EQ(engine.run(caller, "callTwice(1)"), WMLSE_ERR_WAIT_UNIT);
    EXPECT_EQ(engine.resume(nullptr, &callee), WMLSE_ERR_WAIT_UNIT);
    EXPECT_EQ(engine.resume(nullptr, &callee), WMLSE_OK);
    EXPECT_EQ(engine.result(), "i:6");

    EXPECT_EQ(engine.run(caller, "callMissing()"), WMLSE_ERR_WAIT_UNIT);
    // The unit arrives, yet the run still ends with error 24, the same code as for a unit that
    // never comes.
    EXPECT_EQ(engine.resume(nullptr, &callee), WMLSE_ERR_SCRIPT);
    EXPECT_EQ(engine.error(), 24);
}

TEST(WmlsController, CallUrlDeliveredAtOnce)
{
    Engine engine;
    engine.baseUrl = "http://example.com/cards/caller.wmlsc";
    // With the unit ready in the host, the run does not stop to wait: call gets the final result
    // directly and the state returns to IDLE.
    engine.host.immediateUnits[kCalleeUrl] = readFixture("callee.wmlsc");
    Bytes caller = readFixture("caller.wmlsc");
    EXPECT_EQ(engine.call(caller, "callOther(4)"), "s:got 8");
    EXPECT_EQ(engine.call(caller, "callTwice(1)"), "i:6");
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_IDLE);
}

TEST(WmlsController, UnitThatNeverArrivesEndsTheRun)
{
    Engine engine;
    engine.baseUrl = "http://example.com/cards/caller.wmlsc";
    Bytes caller = readFixture("caller.wmlsc");
    EXPECT_EQ(engine.run(caller, "callOther(1)"), WMLSE_ERR_WAIT_UNIT);
    // A resume without content while a unit is awaited counts as a failed load. The context must
    // stay usable, so sumTo(3) then gives 1 + 2 + 3 = 6.
    EXPECT_EQ(engine.resume(), WMLSE_ERR_SCRIPT);
    EXPECT_EQ(engine.error(), 24);
    EXPECT_EQ(engine.call(readFixture("programs.wmlsc"), "sumTo(3)"), "i:6");
}

TEST(WmlsController, NewRunAbandonsTheSuspendedRun)
{
    Engine engine;
    engine.baseUrl = "http://example.com/cards/caller.wmlsc";
    EXPECT_EQ(engine.run(readFixture("caller.wmlsc"), "callOther(1)"), WMLSE_ERR_WAIT_UNIT);
    // The next run's unit is its own, not the awaited callee.
    EXPECT_EQ(engine.call(readFixture("programs.wmlsc"), "sumTo(4)"), "i:10");
    // The new run has finished and the old one was dropped, so no wait is left to resume.
    EXPECT_EQ(engine.resume(), WMLSE_ERR_SCRIPT);

    EXPECT_EQ(engine.run(readFixture("host.wmlsc"), "ask('q')"), WMLSE_ERR_CONFIRM);
    EXPECT_EQ(engine.call(readFixture("programs.wmlsc"), "sumTo(2)"), "i:3");
}

TEST(WmlsController, FramesThroughCallUrlAreCapped)
{
    Engine engine;
    engine.baseUrl = "http://example.com/cards/selfcall.wmlsc";
    // The unit is served under its own base address, so it can call itself by URL and nest within
    // a single run.
    engine.host.immediateUnits["http://example.com/cards/selfcall.wmlsc"] = readFixture("selfcall.wmlsc");
    Bytes unit = readFixture("selfcall.wmlsc");
    EXPECT_EQ(engine.call(unit, "down(5)"), "i:5");
    EXPECT_EQ(engine.call(unit, "down(40)"), "error 29");
    // The other fields stay zero, which cannot mean a limit of zero, since down(40) still runs.
    // Raising maxFrames to 64 turns error 29 into the result 40.
    WMLSE_LIMITS limits {};
    limits.maxFrames = 64;
    WMLSE_SetLimits(engine.context, &limits);
    EXPECT_EQ(engine.call(unit, "down(40)"), "i:40");
}

TEST(WmlsController, ContextsKeepTheirOwnEngines)
{
    Bytes host = readFixture("host.wmlsc");
    Bytes programs = readFixture("programs.wmlsc");
    // Held by pointer so that the second engine can be destroyed while the first is still waiting
    // for its string.
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    EXPECT_EQ(first->run(host, "fetch('a.txt')"), WMLSE_ERR_WAIT_STRING);
    EXPECT_EQ(second->run(host, "ask('second?')"), WMLSE_ERR_CONFIRM);
    EXPECT_FALSE(logged(first->host, "confirm second?|Yes|No"));
    EXPECT_TRUE(logged(second->host, "confirm second?|Yes|No"));
    EXPECT_EQ(second->call(programs, "sumTo(5)"), "i:15");
    second.reset();
    Bytes text = bytesOf("A");
    EXPECT_EQ(first->resume(nullptr, &text, "text/plain"), WMLSE_OK);
    EXPECT_EQ(first->result(), "s:[A]");
    EXPECT_EQ(first->call(programs, "fib(10)"), "i:55");
}

TEST(WmlsController, ResumeWhenIdleRunsNothing)
{
    Engine engine;
    EXPECT_EQ(engine.resume("x"), WMLSE_ERR_SCRIPT);
    // The state reads RUNNING although no script ran, so it does not prove that a run is waiting.
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_RUNNING);
}

TEST(WmlsController, BadRequests)
{
    Engine engine;
    EXPECT_EQ(WMLSE_Run(engine.context, nullptr), WMLSE_ERR_UNKNOWN);
    EXPECT_EQ(WMLSE_Resume(nullptr, nullptr), WMLSE_ERR_UNKNOWN);
    EXPECT_EQ(engine.call(Bytes(), "f()"), "error 7");
    // There is nothing to compare here; the call passes by returning normally on null.
    WMLSE_Exit(nullptr);
}

TEST(WmlsController, RunSetupOutOfMemory)
{
    Engine engine;
    Bytes unit = readFixture("programs.wmlsc");
    // Zero makes the very next allocation fail, and -1 switches the failures off again.
    WmlsMemFailAfter(0);
    EXPECT_EQ(engine.run(unit, "sumTo(1)"), WMLSE_ERR_MEMORY);
    WmlsMemFailAfter(-1);
    int errors = 0;
    // Each pass lets one more allocation succeed, moving the failure a step further through setup
    // and execution. Both error results are accepted, since it depends on where the failure lands.
    for (int32_t n = 1; n < 60; ++n) {
        WmlsMemFailAfter(n);
        int result = engine.run(unit, "repeat('ab', 3)");
        WmlsMemFailAfter(-1);
        if (result != WMLSE_OK) {
            EXPECT_TRUE(result == WMLSE_ERR_SCRIPT || result == WMLSE_ERR_MEMORY) << n << " " << result;
            ++errors;
        }
    }
    // Guards against an empty test: if the failures were never reached, every run would succeed
    // and the loop would prove nothing.
    EXPECT_GT(errors, 10);
    EXPECT_EQ(engine.call(unit, "repeat('ab', 2)"), "s:abab");
}

TEST(WmlsController, LoadedTextLongerThanAScriptStringEndsTheRun)
{
    Engine engine;
    EXPECT_EQ(engine.run(readFixture("host.wmlsc"), "fetch('big.txt')"), WMLSE_ERR_WAIT_STRING);
    // One character over the limit is enough. Error 32 is also what a script gets when it grows a
    // string too far itself.
    Bytes big(WMLS_MAX_STRING_LENGTH + 1, 'a');
    EXPECT_EQ(engine.resume(nullptr, &big, "text/plain"), WMLSE_ERR_SCRIPT);
    EXPECT_EQ(engine.error(), 32);
}
