// Data-connection clients against the simulated connection manager: registration limits,
// start and stop through the connection events, linger timing on the virtual clock, another
// application holding the connection.
#include "platform/QVBalClock.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One call to recordCallback, with the virtual time at which it arrived so that tests can measure
// delays.
struct Callback {
    int32_t client, kind, value, protocol, cause;
    uint32_t tick;
};

// Kept at file level because the registered callback is a plain function with no pointer back to
// the fixture; SetUp empties it for each test.
std::vector<Callback> s_callbacks;
int32_t s_indicatorAnswer = 1;

int32_t recordCallback(int32_t client, int32_t kind, int32_t value, int32_t protocol, int32_t cause)
{
    s_callbacks.push_back({ client, kind, value, protocol, cause, QVBalGetTickCount() });
    // Just the indicator callback with value 0 and protocol 1 gets the configurable answer; other
    // callbacks get 0.
    return kind == QVBAL_PROTOCB_INDICATOR && value == 0 && protocol == 1 ? s_indicatorAnswer : 0;
}

class ConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_callbacks.clear();
        s_indicatorAnswer = 1;
        // The service table has to be in place before the QVBal calls that follow, since it routes
        // them to this test's own platform.
        QVBalSetServiceTable(platform.table(), 1);
        ASSERT_TRUE(QVBalCreateEventHandler());
        connections.setAccount(0, krtsim::SimConnections::httpProfile(30));
        connections.setAccount(5, krtsim::SimConnections::httpProfile(0));
    }
    void TearDown() override
    {
        // Clients still registered, including those left by a failed assertion, are released while
        // the event handler exists.
        for (int32_t h : clients)
            QVBalProtoUnregisterClient(h);
        QVBalDestroyEventHandler();
    }
    int32_t registerClient(const char* name)
    {
        int32_t h = QVBalProtoRegisterClient(name, recordCallback);
        // A failed registration has no handle to give back, so it is not kept for TearDown.
        if (h >= 0)
            clients.push_back(h);
        return h;
    }
    void unregister(int32_t h)
    {
        QVBalProtoUnregisterClient(h);
        // Forgetting the handle keeps TearDown from unregistering it a second time, which matters
        // because handles are reused.
        clients.erase(std::remove(clients.begin(), clients.end(), h), clients.end());
    }
    const Callback* last(int32_t kind) const
    {
        // Searches from the newest entry back. The returned pointer goes into the vector, so it is
        // good only until the next callback or clear.
        for (auto it = s_callbacks.rbegin(); it != s_callbacks.rend(); ++it) {
            if (it->kind == kind)
                return &*it;
        }
        return nullptr;
    }
    bool waitFor(int32_t kind, uint64_t ms = 5000)
    {
        // Only callbacks that arrive after this call count; one already recorded does not satisfy
        // the wait. With three recorded, the search starts at index 3, and an index survives the
        // vector's reallocation where an iterator would not.
        size_t seen = s_callbacks.size();
        return platform.runUntil(
            [&] {
                for (size_t i = seen; i < s_callbacks.size(); ++i) {
                    if (s_callbacks[i].kind == kind)
                        return true;
                }
                return false;
            },
            ms);
    }
    int32_t startedClient(const char* name)
    {
        // The checks here are EXPECT rather than ASSERT because a fatal assertion needs a function
        // that returns void. A failed start is therefore reported, and the handle still returned.
        int32_t h = registerClient(name);
        EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
        EXPECT_EQ(QVBRmIsNetworkConnecting(h), 1);
        EXPECT_TRUE(waitFor(QVBAL_PROTOCB_STARTED));
        EXPECT_EQ(QVBRmIsNetworkConnected(h), 1);
        return h;
    }

    static krtsim::PlatformSettings tracing()
    {
        krtsim::PlatformSettings settings;
        // Sets all 32 mask bits so that the tests can look for trace messages with traced().
        settings.traceMask = 0xFFFFFFFFu;
        return settings;
    }

    // Declared before connections, whose initializer reads it; members are initialized in
    // declaration order.
    krtsim::Platform platform { tracing() };
    krtsim::SimConnections& connections = *krtsim::NetworkServices::of(platform)->connections;
    std::vector<int32_t> clients;
};

TEST_F(ConnectionsTest, FiveClientsAtMostAndFailedRegistrationsTakeNothing)
{
    connections.failCall("register");
    EXPECT_EQ(registerClient("Browser"), -1);
    connections.failCall("register", false);
    // An application name the window manager cannot name a linger timer after: the
    // connection manager's registration is given back.
    EXPECT_EQ(registerClient(""), -1);
    EXPECT_EQ(connections.clientCount(), 0);
    // Handles are slot numbers counted from 0. Getting exactly 0 to 4 shows that the two failures
    // above used up no slot.
    for (int i = 0; i < QVBAL_PROTO_MAX_CLIENTS; ++i)
        EXPECT_EQ(registerClient(("App" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(connections.clientCount(), 5);
    EXPECT_EQ(registerClient("Sixth"), -1);
    EXPECT_TRUE(platform.debug().traced("__QVBalRegisterClient : clients full\n"));
    // The platform records failed assertions instead of ending the process, so the expressions can
    // be searched afterwards.
    auto asserted = [&](const std::string& expression) {
        for (auto& report : platform.debug().assertions()) {
            if (report.expression == expression)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(asserted("hClient != INVALID_HOBJ"));
    EXPECT_TRUE(asserted("pClient->hProtocol != INVALID_HOBJ"));
    EXPECT_TRUE(asserted("pClient->hLingerTimer != INVALID_HOBJ"));
    // Freeing slot 2 while the others stay taken makes the next registration return 2.
    unregister(2);
    EXPECT_EQ(connections.clientCount(), 4);
    EXPECT_EQ(registerClient("Again"), 2);
    // Handles outside the table are answered with fixed values, 255 for the protocol type and -1
    // for the network info.
    EXPECT_EQ(QVBalProtoGetProtocolType(99), 255);
    EXPECT_EQ(QVBalProtoGetNetworkInfo(-1), -1);
}

TEST_F(ConnectionsTest, StartAndStopRunThroughConnectionEvents)
{
    int32_t h = startedClient("Browser");
    ASSERT_NE(last(QVBAL_PROTOCB_STARTING), nullptr);
    EXPECT_TRUE(connections.dataIndicator());
    EXPECT_EQ(QVBalProtoGetProtocolType(h), KRT_PROTOCOL_HTTP);
    EXPECT_EQ(QVBalProtoGetProxyAddress(h), nullptr);
    EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 0); // not idle

    connections.suspendConnection(0);
    // Suspension reaches the client as an indicator callback, while resuming has a kind of its
    // own.
    ASSERT_TRUE(waitFor(QVBAL_PROTOCB_INDICATOR));
    EXPECT_EQ(QVBalProtoIsNetworkSuspended(h), 1);
    connections.resumeConnection(0);
    ASSERT_TRUE(waitFor(QVBAL_PROTOCB_RESUMED));

    // The state is idle as soon as the call returns, but the stopped callback comes later through
    // the loop. waitFor would miss it if it were delivered inside the call.
    EXPECT_EQ(QVBalProtoStopNetwork(h), 1);
    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_IDLE);
    EXPECT_FALSE(connections.dataIndicator());
    ASSERT_TRUE(waitFor(QVBAL_PROTOCB_STOPPED));
    EXPECT_EQ(last(QVBAL_PROTOCB_STOPPED)->cause, 18);
}

TEST_F(ConnectionsTest, LostConnectionCausesAndTheIgnoreStopFlag)
{
    int32_t h = startedClient("Browser");
    // The flag covers one stop: the drop below uses it up, so it reads 0 afterwards and the later
    // drop is reported.
    QVBalIgnoreStop(1);
    connections.dropConnection(0, KRT_PROTO_ERROR_NONE);
    // Gives the stop event time to arrive; without this the missing callback would prove nothing.
    platform.windowManager().runFor(500);
    EXPECT_EQ(last(QVBAL_PROTOCB_STOPPED), nullptr);
    EXPECT_EQ(QVBalGetIgnoreStop(), 0);
    EXPECT_TRUE(platform.debug().traced("QVBalProtoNotifyEvent: Ignore QVBAL_PROTOEVT_STOPPED \n"));

    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_STARTED);

    int32_t other = startedClient("Mail");
    connections.dropConnection(0, KRT_PROTO_ERROR_WLAN_LINK_FAILURE);
    ASSERT_TRUE(waitFor(QVBAL_PROTOCB_STOPPED));
    EXPECT_EQ(last(QVBAL_PROTOCB_STOPPED)->client, other);
    EXPECT_EQ(last(QVBAL_PROTOCB_STOPPED)->cause, 35);
    EXPECT_EQ(QVBalProtoGetState(other), QVBAL_PROTO_STATE_IDLE);
}

TEST_F(ConnectionsTest, LingerTimeoutFollowsProfileAndClientLimits)
{
    // A clientSeconds of -1 leaves the client limit unset. A profile of 30 then lasts 60 seconds
    // and one of 90 lasts 90, while a client limit of 10 applies as it is, even below 60.
    struct Case {
        int32_t profileSeconds;
        int32_t clientSeconds;
        int32_t maximum;
    } cases[] = { { 30, -1, 60 }, { 90, -1, 90 }, { 30, 10, 10 } };
    for (const Case& c : cases) {
        // Drops the previous case's callbacks, so the search for the first indicator below sees
        // only this run.
        s_callbacks.clear();
        connections.setAccount(0, krtsim::SimConnections::httpProfile(c.profileSeconds));
        int32_t h = registerClient("Browser");
        if (c.clientSeconds >= 0) {
            EXPECT_EQ(QVBalSetLingerTimer(h, c.clientSeconds), 1);
        }
        ASSERT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
        uint32_t started = QVBalGetTickCount();
        ASSERT_TRUE(waitFor(QVBAL_PROTOCB_LINGERTIMEOUT, (c.maximum + 5) * 1000)) << c.maximum;
        // For a maximum of 60 the timeout must come between 61000 and 62000 ms after the start.
        uint32_t elapsed = last(QVBAL_PROTOCB_LINGERTIMEOUT)->tick - started;
        // One tick a second; the limit is passed on the tick after the count reaches it.
        EXPECT_GE(elapsed, static_cast<uint32_t>(c.maximum + 1) * 1000) << c.maximum;
        EXPECT_LE(elapsed, static_cast<uint32_t>(c.maximum + 2) * 1000) << c.maximum;
        const Callback* indicator = nullptr;
        // Takes the first indicator-off callback, the one recordCallback answers with
        // s_indicatorAnswer. The virtual clock makes its delay exact, so 2000 ms is compared for
        // equality.
        for (auto& cb : s_callbacks) {
            if (cb.kind == QVBAL_PROTOCB_INDICATOR && cb.value == 0 && cb.protocol == 1 && !indicator)
                indicator = &cb;
        }
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->tick - started, 2000u);
        QVBalProtoStopNetwork(h);
        unregister(h);
    }
}

TEST_F(ConnectionsTest, PlayingMediaKeepsTheConnectionLingering)
{
    connections.setAccount(0, krtsim::SimConnections::httpProfile(1));
    int32_t h = registerClient("Browser");
    ASSERT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
    connections.setEmbeddedMediaPlaying(true);
    // A profile of 1 second still lingers for about 60, so 130 seconds spans two full counts. Each
    // one restarts the timer while media plays instead of reporting a timeout.
    EXPECT_FALSE(waitFor(QVBAL_PROTOCB_LINGERTIMEOUT, 130 * 1000));
    EXPECT_TRUE(platform.debug().traced("__QVBalLingerTimeout : embedded flash play !!  RestartLinger Timer !!\n"));
    connections.setEmbeddedMediaPlaying(false);
    // The count already under way may run to its end, so 65 seconds is enough for one more
    // timeout.
    EXPECT_TRUE(waitFor(QVBAL_PROTOCB_LINGERTIMEOUT, 65 * 1000));
    EXPECT_EQ(QVBalCancelLingerTimer(h), 1);
}

TEST_F(ConnectionsTest, AnotherApplicationsConnectionIsReleasedOnConfirmation)
{
    connections.setOtherApplicationConnection(5);
    int32_t h = registerClient("Browser");
    // Setup returns 1 although nothing has started: the client now waits for a decision about the
    // other connection.
    EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_WAIT_OTHER_PDP);
    ASSERT_NE(last(QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP), nullptr);
    EXPECT_EQ(last(QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP)->value, 28);

    // Answering 0 declines, which returns the client to idle with the other connection untouched,
    // so setup can be tried again.
    EXPECT_EQ(QVBalProtoDisconnectOtherNet(h, 0), 0);
    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_IDLE);

    EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_WAIT_OTHER_PDP);
    // Answering 1 begins the release, and the confirmation follows through the loop. It leaves the
    // client idle, so setup has to be called once more to connect.
    EXPECT_EQ(QVBalProtoDisconnectOtherNet(h, 1), 1);
    ASSERT_TRUE(waitFor(QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP));
    EXPECT_EQ(QVBalProtoGetState(h), QVBAL_PROTO_STATE_IDLE);
    EXPECT_EQ(connections.otherApplicationConnection(), -1);
    EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
    EXPECT_TRUE(waitFor(QVBAL_PROTOCB_STARTED));

    // Nothing left to stop: the waiting client is confirmed at once.
    QVBalProtoStopNetwork(h);
    platform.windowManager().runFor(500);
    // The start fails as if another connection were active though none is held, which puts the
    // client in the waiting state with nothing to release.
    connections.failNextStart(KRT_PROTO_ERROR_ACTIVE_CONNECTIONS);
    EXPECT_EQ(QVBRmProtoSetupNetwork(h, 0), 1);
    // Removes the confirmation from the earlier release. The check below runs without advancing
    // the platform, so it passes only if the new one is delivered inside the call.
    s_callbacks.clear();
    EXPECT_EQ(QVBalProtoDisconnectOtherNet(h, 1), 1);
    EXPECT_NE(last(QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP), nullptr);
    EXPECT_TRUE(platform.debug().traced("QVBalProtoDisconnectOtherNet: Other NetApp closed already \n"));
}

TEST_F(ConnectionsTest, DefaultWlanAccountAndTheWiFiFlag)
{
    connections.setAccount(9, krtsim::SimConnections::httpProfile(30));
    // With the WLAN active, the flag moves Browser from account 9 to 0 but leaves Widget on 9.
    // With it inactive, Widget gets 0 even with the flag clear.
    struct Case {
        const char* name;
        int32_t wifiFlag;
        bool wlanActive;
        int32_t account;
    } cases[] = { { "Browser", 0, true, 9 }, { "Browser", 1, true, 0 }, { "Widget", 1, true, 9 }, { "Widget", 0, false, 0 } };
    for (const Case& c : cases) {
        connections.setDefaultWlan(true, c.wlanActive, 9);
        QVBalSetWiFiFlag(c.wifiFlag);
        int32_t h = registerClient(c.name);
        ASSERT_EQ(QVBRmProtoSetupNetwork(h, 0), 1) << c.name;
        // The account is already settled when setup returns, so no wait for the started callback
        // is needed.
        EXPECT_EQ(connections.accountOf(QVBalProtoGetProtocolHandle(h)), c.account) << c.name << " " << c.wifiFlag;
        EXPECT_EQ(connections.widgetClient(QVBalProtoGetProtocolHandle(h)), std::string(c.name) == "Widget");
        QVBalProtoStopNetwork(h);
        unregister(h);
        // Lets the stop events of this case run out before the next client starts.
        platform.windowManager().runFor(200);
    }
    // The flag is not tied to a client and SetUp does not reset it, so it is cleared here for
    // later tests.
    QVBalSetWiFiFlag(0);
}

TEST_F(ConnectionsTest, DimmingFollowsTheLingerCount)
{
    int32_t h = startedClient("Browser");
    EXPECT_TRUE(connections.dataIndicator());
    EXPECT_EQ(QVBalChangeLcdMode(h, 1), 1);
    EXPECT_FALSE(connections.dataIndicator());
    // Turned off first so that the displayOn check below shows mode 0 switching the display back
    // on.
    connections.setDisplayOn(false);
    EXPECT_EQ(QVBalChangeLcdMode(h, 0), 1);
    EXPECT_TRUE(connections.dataIndicator());
    EXPECT_TRUE(connections.displayOn());
    // Without a running linger count, mode 0 still returns 1 but no longer brings the data
    // indicator back.
    QVBalCancelLingerTimer(h);
    EXPECT_EQ(QVBalChangeLcdMode(h, 1), 1);
    EXPECT_EQ(QVBalChangeLcdMode(h, 0), 1); // not counting: stays off
    EXPECT_FALSE(connections.dataIndicator());
}

} // namespace
