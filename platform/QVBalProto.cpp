/*
 * Data connections: the module's network clients over the platform's connection manager.
 */
#include "platform/QVBalProto.h"

#include "krt/KrtMediaService.h"
#include "krt/KrtPowerService.h"
#include "krt/KrtProtoService.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalNetInternal.h"
#include "platform/QVBalService.h"

#include <string.h>

// Turns the platform's connections into clients of applications: a handle is an index into the
// table in gProto, whose records pair a protocol handle with a state, a callback and an idle
// timer. A client registers, then sets up its network; platform events come in through
// QVBalProtoNotifyEvent, which finds the client by protocol handle, moves its state and calls its
// callback. The idle timer counts seconds and reports its timeout through the same callback,
// without stopping the connection itself. A client refused because another connection is active
// waits in a separate state until a stop event or QVBalProtoDisconnectOtherNet ends the wait.
static_assert((int)QVBAL_PROTOCOL_WSP == (int)KRT_PROTOCOL_WSP && (int)QVBAL_PROTOCOL_HTTP == (int)KRT_PROTOCOL_HTTP,
    "account kinds");

// One tick adds 1 to lingerCount, and lingerMax is in seconds, so the two agree only while a tick
// lasts 1000 ms.
#define QVBAL_LINGER_TICK_MS 1000
// Floor for a limit taken from the profile; a limit given through QVBalSetLingerTimer is stored
// without it.
#define QVBAL_LINGER_MIN_SECONDS 60
// Sizes both arrays that QVBalProtoDisconnectOtherNet hands to the platform and is passed along as
// their capacity.
#define QVBAL_PROTO_MAX_ACCOUNTS 16
// The getter returns a uint8_t, so "no profile" has to be a value of that range and cannot be -1.
#define QVBAL_PROTOCOL_NONE 255

// One registered client. The record is allocated zeroed, enters the table only when its protocol
// handle and timer are both valid, and is freed by QVBalProtoUnregisterClient.
typedef struct QVBalProtoClient {
    // One of the QVBAL_PROTO_STATE_ values; setup is accepted only from IDLE.
    uint8_t state;
    int32_t hProtocol;
    // The account asked for, -1 until one is set. A start may use the WLAN account instead, and
    // this field then keeps the requested one.
    int32_t account;
    char appName[QVBAL_PROTO_APPNAME_SIZE];
    // May be null; protoNotify then answers 0 and the client gets no reports.
    QVBalProtoCallback callback;
    QVBalTimerHandle hLingerTimer;
    // Idle limit in seconds; a negative value means "take it from the profile at the next
    // restart".
    int32_t lingerMax;
    // Idle seconds counted so far; -1 means that no count is running, which also makes a late tick
    // do nothing.
    int32_t lingerCount;
    // 1 from a timer restart until the callback has accepted the "indicator off" report, so that
    // an accepted report is not repeated at each tick.
    int32_t indicatorFlag;
    // Sender context at registration; events are delivered to the callback inside it.
    int32_t senderHandler;
    KrtConnectionProfile profile; /* last profile read, for the text getters */
} QVBalProtoClient;

// State shared by the whole module. Being static it starts zeroed: the slots are empty and the
// flags are off. The flags belong to no single client, so setting one affects them all.
static struct {
    QVBalProtoClient* clients[QVBAL_PROTO_MAX_CLIENTS];
    int32_t wifiFlag;
    int32_t certId;
    int32_t currentStatus;
    int32_t ignoreStop;
} gProto;

// Looked up on each use rather than kept. Callers test the result and the function pointer they
// need, since either may be null.
static const KrtProtoService* protoService(void)
{
    return (const KrtProtoService*)QVBalGetGroup(KRT_GROUP_PROTO);
}

static const KrtPowerService* powerService(void)
{
    return (const KrtPowerService*)QVBalGetGroup(KRT_GROUP_POWER);
}

/* The client of a handle, or null (reported as "pClient"). */
static QVBalProtoClient* protoClient(int32_t hClient)
{
    QVBalProtoClient* client = NULL;
    // The range test has to come first, because handles come from callers and index the table
    // directly.
    if (hClient >= 0 && hClient < QVBAL_PROTO_MAX_CLIENTS)
        client = gProto.clients[hClient];
    // A bad handle is reported as a failed assertion. Functions that have to accept an unknown
    // handle quietly, such as QVBalProtoGetState, test the slot themselves.
    if (!client)
        QVBAL_NET_REQUIRE("pClient");
    return client;
}

/* The client whose protocol handle this is, or null. */
static int32_t protoFindClient(int32_t hProtocol)
{
    // The result is the slot index, which is the client's handle, and -1 when no slot matches.
    // Registration never stores a client with an invalid protocol handle, so an event carrying
    // that value matches nobody.
    for (int32_t i = 0; i < QVBAL_PROTO_MAX_CLIENTS; i++) {
        if (gProto.clients[i] && gProto.clients[i]->hProtocol == hProtocol)
            return i;
    }
    return -1;
}

/* 1 when any client's connection is up. */
static int protoAnyStarted(void)
{
    for (int32_t i = 0; i < QVBAL_PROTO_MAX_CLIENTS; i++) {
        // Only STARTED counts: a client that is still starting, suspended or stopping does not
        // keep the indicator on.
        if (gProto.clients[i] && gProto.clients[i]->state == QVBAL_PROTO_STATE_STARTED)
            return 1;
    }
    return 0;
}

/* Calls the client's callback; its answer, or 0 without a callback. */
static int32_t protoNotify(int32_t hClient, int32_t kind, int32_t value, int32_t protocol, int32_t cause)
{
    // No range test here: hClient must already be a valid index. The callback may call back into
    // these functions and even unregister the client, so callers that go on using the record
    // afterwards must look at the slot again.
    QVBalProtoClient* client = gProto.clients[hClient];
    if (!client || !client->callback)
        return 0;
    return client->callback(hClient, kind, value, protocol, cause);
}

/* Switches the data indicator on or off. */
static void protoIndicator(int on)
{
    const KrtPowerService* power = powerService();
    if (power && power->PowerRequest)
        power->PowerRequest(KRT_POWER_DEVICE_INDICATOR, KRT_POWER_INDICATOR_DATA, on ? KRT_POWER_INDICATOR_ON : KRT_POWER_INDICATOR_OFF);
}

/* Switches the indicator off, tracing the account it was on for. */
static void protoIndicatorOff(int32_t account)
{
    // The account goes into the trace only. The indicator is one for all clients, so an ordinary
    // stop asks protoAnyStarted before coming here.
    protoIndicator(0);
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoStopNetwork: Success! LCD off Account:(%d)\n", account);
}

/* Lights the display when it is off. */
static void protoDisplayOn(void)
{
    const KrtPowerService* power = powerService();
    // The display is left alone unless the platform can both tell its state and switch it on.
    if (power && power->PowerIsDisplayOn && !power->PowerIsDisplayOn() && power->PowerDisplayOn)
        power->PowerDisplayOn();
}

/* Reads the client's connection profile into its record; 1 when there is one. */
static int protoReadProfile(QVBalProtoClient* client)
{
    const KrtProtoService* proto = protoService();
    // Cleared before the tests, so a failed read leaves empty texts and zero numbers, not those of
    // an earlier connection.
    memset(&client->profile, 0, sizeof(client->profile));
    if (!proto || !proto->ProtoGetProfile || client->hProtocol == KRT_INVALID_HANDLE)
        return 0;
    if (!proto->ProtoGetProfile(client->hProtocol, &client->profile))
        return 0;
    // The platform fills these arrays; the last byte is forced to zero so that the getters can
    // hand them out as C strings.
    client->profile.gatewayAddress[KRT_PROFILE_TEXT_SIZE - 1] = 0;
    client->profile.proxyAddress[KRT_PROFILE_TEXT_SIZE - 1] = 0;
    client->profile.homepage[KRT_PROFILE_TEXT_SIZE - 1] = 0;
    return 1;
}

/* The cause given to clients for a platform error of a failed or stopped connection. */
static int32_t protoCause(int32_t error)
{
    static const int32_t table[][2] = { { 0, 18 }, { 1, 19 }, { 2, 22 }, { 3, 2 }, { 10, 21 }, { 12, 26 }, { 13, 23 },
        { 14, 33 }, { 16, 29 }, { 18, 31 }, { 20, 24 }, { 22, 25 }, { 30, 28 }, { 31, 27 } };
    // Errors 48 to 52 map in order to causes 34 to 38; error 50, for example, gives 34 + (50 - 48)
    // = 36.
    if (error >= 48 && error <= 52)
        return 34 + (error - 48);
    // The other known errors are looked up one by one: 16 gives 29. An error that is not listed,
    // such as 4, falls through to 32.
    for (size_t i = 0; i < sizeof(table) / sizeof(table[0]); i++) {
        if (table[i][0] == error)
            return table[i][1];
    }
    return 32;
}

// The exact, case-sensitive name "Widget" selects three special treatments: its own platform
// registration, the WLAN account regardless of the Wi-Fi flag, and the indicator switched off at
// the idle timeout.
static int protoIsWidget(const QVBalProtoClient* client)
{
    return strcmp(client->appName, "Widget") == 0;
}

// Declared ahead because QVBalRestartLingerTimer starts the timer with it. The parameter carries
// the client handle, not the record's address, so a tick looks the client up again.
static void __QVBalLingerTimeout(QVBalTimerHandle hTimer, void* param);

/* Registers a network client for an application; returns its handle or -1. */
int32_t QVBalProtoRegisterClient(const char* appName, QVBalProtoCallback callback)
{
    const KrtProtoService* proto = protoService();
    if (!appName) {
        QVBAL_NET_REQUIRE("szAppName");
        return -1;
    }
    int32_t hClient = -1;
    // Takes the lowest free slot; the loop ends as soon as hClient is set. A handle can therefore
    // be given out again after its client has unregistered.
    for (int32_t i = 0; i < QVBAL_PROTO_MAX_CLIENTS && hClient < 0; i++) {
        if (!gProto.clients[i])
            hClient = i;
    }
    if (hClient < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBalRegisterClient : clients full\n");
        QVBAL_NET_REQUIRE("hClient != INVALID_HOBJ");
        return -1;
    }
    // The platform is given this name at registration. It is fetched before the allocation, so a
    // failure here has nothing to undo.
    const char* handlerName = QVBalGetEventHandlerName();
    if (!handlerName) {
        QVBAL_NET_REQUIRE("pHandlerName");
        return -1;
    }
    QVBalProtoClient* client = (QVBalProtoClient*)QVBalMemCalloc(1, sizeof(QVBalProtoClient));
    if (!client)
        return -1;
    // Calloc leaves zeros, but 0 could pass for a real handle, account or timer, so these fields
    // are set to their "none" values.
    client->hProtocol = KRT_INVALID_HANDLE;
    client->account = -1;
    client->state = QVBAL_PROTO_STATE_IDLE;
    client->callback = callback;
    client->hLingerTimer = -1;
    // Copies at most size - 1 characters into a zeroed array, so a longer name is cut and still
    // ends in a zero.
    strncpy(client->appName, appName, sizeof(client->appName) - 1);
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoRegisterClient: AppName[%s], Event Handler Name[%s]\n", client->appName,
        handlerName);

    if (proto) {
        // A widget falls back to the ordinary registration when the platform has no widget entry.
        if (protoIsWidget(client) && proto->ProtoRegisterWidgetClient)
            client->hProtocol = proto->ProtoRegisterWidgetClient(handlerName, client->appName);
        else if (proto->ProtoRegisterClient)
            client->hProtocol = proto->ProtoRegisterClient(handlerName, client->appName);
    }
    // Also reached when there is no connection service at all, since the handle then keeps its
    // invalid start value. Past this test proto cannot be null.
    if (client->hProtocol == KRT_INVALID_HANDLE) {
        QVBAL_NET_REQUIRE("pClient->hProtocol != INVALID_HOBJ");
        QVBalMemFree(client);
        return -1;
    }
    client->hLingerTimer = QVBalCreateTimer(client->appName);
    if (client->hLingerTimer == -1) {
        QVBAL_NET_REQUIRE("pClient->hLingerTimer != INVALID_HOBJ");
        /* Give back what the registration took. */
        if (proto->ProtoUnregisterClient)
            proto->ProtoUnregisterClient(client->hProtocol);
        QVBalMemFree(client);
        return -1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoRegisterClient: Success! Create Linger Timer [%d].\n", client->hLingerTimer);
    client->lingerMax = -1;
    client->lingerCount = -1;
    // Remembered so that QVBalProtoNotifyEvent can run the callback in the context the client
    // registered from.
    client->senderHandler = QVBalGetSenderContext();
    // The slot is filled last: a registration that failed earlier leaves the table unchanged, and
    // no event or tick can find a half-built client.
    gProto.clients[hClient] = client;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoRegisterClient: Success! Register client[%s] to ProtoMgr.\n", client->appName);
    return hClient;
}

/* Unregisters a network client; 1, or 0 for a bad handle. */
int32_t QVBalProtoUnregisterClient(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return 0;
    const KrtProtoService* proto = protoService();
    // The client is still in the table at this point, so its own STARTED state counts too.
    if (!protoAnyStarted())
        protoIndicatorOff(client->account);
    if (client->hLingerTimer != -1) {
        // The timer goes before the record, so that no tick stays due for a slot that a later
        // registration may take over.
        QVBalStopTimer(client->hLingerTimer);
        QVBalDestroyTimer(client->hLingerTimer);
        client->hLingerTimer = -1;
    }
    client->lingerMax = -1;
    client->lingerCount = -1;
    // The answer only selects the trace; the slot is emptied and the record freed in either case.
    if (proto && proto->ProtoUnregisterClient && proto->ProtoUnregisterClient(client->hProtocol))
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoUnregisterClient: Success! Unregister client[%d] to ProtoMgr.\n", hClient);
    else
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoUnregisterClient: Error! ProtoUnregisterClient(%d)\n", client->hProtocol);
    gProto.clients[hClient] = NULL;
    QVBalMemFree(client);
    return 1;
}

/* Records the account the client connects with; 1, or 0 without a protocol handle. */
int32_t QVBalProtoSetNetworkInfo(int32_t hClient, int32_t account)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return 0;
    if (client->hProtocol == KRT_INVALID_HANDLE) {
        QVBAL_NET_REQUIRE("pClient->hProtocol != (QVBalHProtocol)INVALID_HOBJ");
        return 0;
    }
    // Only recorded here. The platform gets the account in QVBalProtoStartNetwork, so a change
    // made while connected takes effect at the next start.
    client->account = account;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoSetNetworkInfo: Success! ProtoSetNetworkInfo(%d, %d)\n", client->hProtocol, account);
    return 1;
}

/* The recorded account, or -1 for a bad handle. */
int32_t QVBalProtoGetNetworkInfo(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    return client ? client->account : -1;
}

/* The connection manager's handle of the client, or -1. */
int32_t QVBalProtoGetProtocolHandle(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    return client ? client->hProtocol : -1;
}

/* The protocol kind of the client's profile (4 HTTP, 2 WSP), 255 without a profile. */
uint8_t QVBalProtoGetProtocolType(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    // Reads the profile anew at each call, so the answer follows the platform's current settings.
    // The read overwrites the record that the text getters point into.
    if (!client || !protoReadProfile(client))
        return QVBAL_PROTOCOL_NONE;
    return client->profile.protocolKind;
}

/* The profile's proxy "host:port", or null when there is none usable. */
const char* QVBalProtoGetProxyAddress(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client || !protoReadProfile(client))
        return NULL;
    const char* proxy = client->profile.proxyAddress;
    if (!proxy[0] || proxy[0] == ':' || strncmp(proxy, "0.0.0.0", 7) == 0)
        return NULL;
    // Points into the client's record: the text lasts until the next profile read, which any of
    // these getters or a timer restart performs, or until the client unregisters. Copy it to keep
    // it.
    return proxy;
}

/* The profile's WSP gateway address, or null. */
const char* QVBalProtoGetGatewayAddress(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client || !protoReadProfile(client))
        return NULL;
    // Points into the record like the proxy text. It may be empty, as only a missing profile gives
    // null.
    return client->profile.gatewayAddress;
}

/* The profile's WSP gateway port, or 0. */
int32_t QVBalProtoGetGatewayPort(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client || !protoReadProfile(client))
        return 0;
    return client->profile.gatewayPort;
}

/* The profile's home page address, or null. */
const char* QVBalProtoGetHomepageURL(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client || !protoReadProfile(client))
        return NULL;
    return client->profile.homepage;
}

/* Sets up the client's connection for an account; 1 when it is coming (or another
 * application must first release the connection), 0 otherwise. */
int32_t QVBRmProtoSetupNetwork(int32_t hClient, int32_t account)
{
    int32_t result = 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmProtoSetupNetwork: Enter\n");
    QVBalProtoClient* client = protoClient(hClient);
    // A client that is not idle gets 0 and keeps its state and account, so a second setup during a
    // connection changes nothing.
    if (client && client->state == QVBAL_PROTO_STATE_IDLE && QVBalProtoSetNetworkInfo(hClient, account)) {
        if (QVBalProtoStartNetwork(hClient)) {
            // QVBalProtoStartNetwork leaves the state alone, so it is moved here; the platform's
            // STARTED event later turns it into STARTED.
            client->state = QVBAL_PROTO_STATE_STARTING;
            result = 1;
        } else {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmProtoSetupNetwork: Fail QVBalProtoStartNetwork! \n");
            // The start reports only success or failure, so the reason is taken from the last
            // platform error. The one reason that does not end the setup is another connection
            // being active.
            if (protoCause(QVBalGetLastError()) == QVBAL_PROTO_CAUSE_OTHER_PDP) {
                QVBalDebug(QVBAL_TRACE_NET, "QVBRmProtoSetupNetwork: Other app is using PDP \n");
                // Set before the callback runs, because the callback may answer at once through
                // QVBalProtoDisconnectOtherNet, which reads and changes this state.
                client->state = QVBAL_PROTO_STATE_WAIT_OTHER_PDP;
                protoNotify(hClient, QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP, QVBAL_PROTO_CAUSE_OTHER_PDP, 0, 0);
                result = 1;
            }
        }
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmProtoSetupNetwork: Exit\n");
    return result;
}

/* Starts the client's connection; 1 when the start is under way, 0 on failure. */
int32_t QVBalProtoStartNetwork(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    const KrtProtoService* proto = protoService();
    if (!client || !proto)
        return 0;
    // Worked on as a local copy, so that a switch to WLAN does not overwrite the account the
    // client asked for.
    int32_t account = client->account;
    int32_t active = 0;
    int32_t wlanAccount = -1;
    if (proto->ProtoGetDefaultWlan && proto->ProtoGetDefaultWlan(&active, &wlanAccount)) {
        QVBalDebug(QVBAL_TRACE_ERROR,
            "QVBalProtoStartNetwork: defaultWlan is activated. bActive(%d), hProtoAccount(%d), gbWiFiFlag(%d)\n", active,
            wlanAccount, gProto.wifiFlag);
        // An active WLAN account replaces the requested one, except for a non-widget client while
        // the Wi-Fi flag is set. With account 3 requested and WLAN account 7, a widget gets 7;
        // another client gets 7 with the flag at 0 and 3 with the flag at 1.
        if (active && wlanAccount >= 0 && !(!protoIsWidget(client) && gProto.wifiFlag))
            account = wlanAccount;
    }
    // The account has to be set on the protocol handle before the start, and a refusal ends the
    // attempt.
    if (!proto->ProtoSetNetworkInfo || !proto->ProtoSetNetworkInfo(client->hProtocol, account)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoSetNetworkInfo: Error! ProtoSetNetworkInfo(%d, %d)\n", client->hProtocol, account);
        return 0;
    }
    if (!proto->ProtoStartNetwork || !proto->ProtoStartNetwork(client->hProtocol)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoStartNetwork: Error! ProtoStartNetwork(%d)\n", client->hProtocol);
        return 0;
    }
    // Reached only after the platform accepted the start, so a failed attempt neither lights the
    // display nor starts the idle count.
    protoDisplayOn();
    protoIndicator(1);
    QVBalRestartLingerTimer(hClient);
    QVBalDebug(QVBAL_TRACE_NET, "----------------------------------------\n");
    QVBalDebug(QVBAL_TRACE_NET, "Start PDP Activating....\n");
    QVBalDebug(QVBAL_TRACE_NET, "----------------------------------------\n");
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoStartNetwork: Success! ProtoStartNetwork(%d)\n", client->hProtocol);
    return 1;
}

/* Stops the client's connection; 1, or 0 when the platform refused. */
int32_t QVBalProtoStopNetwork(int32_t hClient)
{
    // Looks the slot up directly, so an unknown handle is traced and answered with 0 without an
    // assertion report.
    QVBalProtoClient* client = (hClient >= 0 && hClient < QVBAL_PROTO_MAX_CLIENTS) ? gProto.clients[hClient] : NULL;
    if (!client) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoStopNetwork: Error! pClient == NULL \n");
        protoIndicatorOff(-1);
        return 0;
    }
    const KrtProtoService* proto = protoService();
    // An idle client has nothing to stop at the platform; the call then only settles the indicator
    // and returns 1.
    if (client->state != QVBAL_PROTO_STATE_IDLE) {
        if (!proto || !proto->ProtoStopNetwork || !proto->ProtoStopNetwork(client->hProtocol)) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoStopNetwork: Error! ProtoStopNetwork(%d)\n", client->hProtocol);
            protoIndicatorOff(client->account);
            // On a refusal the state is kept, so the stop can be tried again.
            return 0;
        }
        protoNotify(hClient, QVBAL_PROTOCB_INDICATOR, 0, 0, 0);
        client->indicatorFlag = 0;
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoStopNetwork: Success! ProtoStopNetwork(%d)\n", client->hProtocol);
        // Idle at once, without waiting for the platform's STOPPED event. It is set before
        // protoAnyStarted, which would otherwise count this client as still up.
        client->state = QVBAL_PROTO_STATE_IDLE;
    }
    if (!protoAnyStarted())
        protoIndicatorOff(client->account);
    return 1;
}

/* 1 when the client's state is `state`, 0 when not, -1 for a bad handle; traced as `name`. */
static int32_t protoStateIs(int32_t hClient, uint8_t state, const char* name)
{
    QVBalDebug(QVBAL_TRACE_NET, "%s: Enter\n", name);
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return -1;
    // The answer has three values, and -1 counts as true in C, so callers have to compare with 1
    // rather than test for non-zero.
    if (client->state == state) {
        QVBalDebug(QVBAL_TRACE_NET, "%s: TRUE Exit\n", name);
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "%s: FALSE Exit\n", name);
    return 0;
}

// True only for STARTED; a suspended connection answers 0 here and 1 in
// QVBalProtoIsNetworkSuspended.
int32_t QVBRmIsNetworkConnected(int32_t hClient)
{
    return protoStateIs(hClient, QVBAL_PROTO_STATE_STARTED, "QVBRmIsNetworkConnected");
}

int32_t QVBRmIsNetworkConnecting(int32_t hClient)
{
    return protoStateIs(hClient, QVBAL_PROTO_STATE_STARTING, "QVBRmIsNetworkConnecting");
}

int32_t QVBalProtoIsNetworkSuspended(int32_t hClient)
{
    return protoStateIs(hClient, QVBAL_PROTO_STATE_SUSPENDED, "QVBalProtoIsNetworkSuspended");
}

/* The client's state, or -1 for a bad handle. */
int32_t QVBalProtoGetState(int32_t hClient)
{
    // Makes the slot test itself, so polling a handle that is already gone raises no assertion
    // report.
    if (hClient < 0 || hClient >= QVBAL_PROTO_MAX_CLIENTS || !gProto.clients[hClient])
        return -1;
    return gProto.clients[hClient]->state;
}

/* Applies one connection event to its client (inside the client's sender context). */
static int32_t protoApplyEvent(int32_t hClient, const QVBalProtoEvent* event)
{
    // The caller has found hClient in the table, so the record exists. In each case the state is
    // moved before the callback, which therefore sees the new state when it asks.
    QVBalProtoClient* client = gProto.clients[hClient];
    switch (event->kind) {
    case QVBAL_PROTOEVT_STARTED:
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_STARTED \n");
        client->state = QVBAL_PROTO_STATE_STARTED;
        protoNotify(hClient, QVBAL_PROTOCB_STARTED, event->value, event->protocol, 0);
        return 1;
    case QVBAL_PROTOEVT_STARTING:
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_STARTING \n");
        client->state = QVBAL_PROTO_STATE_STARTING;
        protoNotify(hClient, QVBAL_PROTOCB_STARTING, event->value, event->protocol, 0);
        return 1;
    case QVBAL_PROTOEVT_STOPPING:
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_STOPPING \n");
        // A waiting client keeps its state, because the STOPPED event that follows is recognised
        // by it as the end of the wait.
        if (client->state != QVBAL_PROTO_STATE_WAIT_OTHER_PDP)
            client->state = QVBAL_PROTO_STATE_STOPPING;
        protoNotify(hClient, QVBAL_PROTOCB_STOPPING, event->value, event->protocol, 0);
        return 1;
    case QVBAL_PROTOEVT_SUSPEND:
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_SUSPEND \n");
        client->state = QVBAL_PROTO_STATE_SUSPENDED;
        // A suspended connection is reported as indicator value 0, not with a kind of its own; the
        // resume does have its own kind.
        protoNotify(hClient, QVBAL_PROTOCB_INDICATOR, 0, 0, 0);
        return 1;
    case QVBAL_PROTOEVT_RESUME:
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_RESUME \n");
        client->state = QVBAL_PROTO_STATE_STARTED;
        protoNotify(hClient, QVBAL_PROTOCB_RESUMED, event->value, event->protocol, 0);
        return 1;
    case QVBAL_PROTOEVT_STOPPED: {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_STOPPED \n");
        int32_t cause = protoCause(event->error);
        // Cause 18 comes only from error 0. The flag works once: the first such stop of any client
        // clears it and is dropped, with state, timer and callback untouched, while stops with
        // other causes pass and leave it set.
        if (gProto.ignoreStop && cause == 18) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoNotifyEvent: Ignore QVBAL_PROTOEVT_STOPPED \n");
            gProto.ignoreStop = 0;
            return 1;
        }
        // A stop during the wait is not the end of this client's own connection. It goes back to
        // idle and is told the other connection is gone, so the callback can set up its network
        // again.
        if (client->state == QVBAL_PROTO_STATE_WAIT_OTHER_PDP) {
            client->state = QVBAL_PROTO_STATE_IDLE;
            protoNotify(hClient, QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP, event->value, event->protocol, 0);
            return 1;
        }
        // Has to come after the waiting test: a client that already waits would otherwise be put
        // back into the wait by the stop it waits for.
        if (cause == QVBAL_PROTO_CAUSE_OTHER_PDP) {
            QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent: QVBAL_PROTOEVT_STOPPED with PROTO_ERROR_ACTIVE_CONNECTIONS \n");
            client->state = QVBAL_PROTO_STATE_WAIT_OTHER_PDP;
            protoIndicatorOff(client->account);
            protoNotify(hClient, QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP, QVBAL_PROTO_CAUSE_OTHER_PDP, 0, 0);
            return 1;
        }
        // An ordinary stop. Idle is set first so that protoAnyStarted skips this client, and the
        // indicator stays on while another client is started.
        client->state = QVBAL_PROTO_STATE_IDLE;
        if (!protoAnyStarted())
            protoIndicatorOff(client->account);
        QVBalCancelLingerTimer(hClient);
        // Comes last, and the record is not used after it, since the callback may unregister the
        // client. Only this report carries the cause.
        protoNotify(hClient, QVBAL_PROTOCB_STOPPED, event->value, event->protocol, cause);
        return 1;
    }
    default:
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoNotifyEvent : event has not been processed\n");
        return 0;
    }
}

/* Handles a connection event of the platform; 1 when a client took it, else 0. */
int32_t QVBalProtoNotifyEvent(const QVBalProtoEvent* event)
{
    if (!event)
        return 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent : Enter Event->Error %d\n", event->error);
    int32_t hClient = protoFindClient(event->protocol);
    if (hClient < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoNotifyEvent : __QVBalFindClient failed\n");
        return 0;
    }
    // The context is read from the record beforehand and closed without it, because the client may
    // be gone once the event has been applied.
    QVBalStartSenderContext(gProto.clients[hClient]->senderHandler);
    int32_t result = protoApplyEvent(hClient, event);
    QVBalStopSenderContext();
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoNotifyEvent : Exit \n");
    return result;
}

/* Starts counting the client's idle seconds again; 1, or 0 when the timer cannot run. */
int32_t QVBalRestartLingerTimer(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return 0;
    // Without a profile, or with a linger time of 0, no count is started here, yet the callback is
    // still told to show the indicator.
    if (!protoReadProfile(client) || client->profile.lingerTime == 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalRestartLingerTimer : Not Apply Linger Timer \n");
    } else {
        // A limit already present is kept, whether set by QVBalSetLingerTimer or left from an
        // earlier restart. Otherwise the profile decides, with the floor applied: 20 becomes 60,
        // while 300 stays 300.
        if (client->lingerMax < 0) {
            client->lingerMax = client->profile.lingerTime;
            if (client->lingerMax < QVBAL_LINGER_MIN_SECONDS)
                client->lingerMax = QVBAL_LINGER_MIN_SECONDS;
        }
        QVBalDebug(QVBAL_TRACE_NET, "QVBalRestartLingerTimer : Max Time [%d]\n", client->lingerMax);
        client->lingerCount = 0;
        client->indicatorFlag = 1;
        // Stopped first so that the new count begins with a full tick and does not share the timer
        // with the old one.
        QVBalStopTimer(client->hLingerTimer);
        if (!QVBalStartTimer(client->hLingerTimer, QVBAL_LINGER_TICK_MS, __QVBalLingerTimeout, (void*)(intptr_t)hClient)) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalResetLingerTimer : WmStartTimer fialed\n");
            return 0;
        }
    }
    protoNotify(hClient, QVBAL_PROTOCB_INDICATOR, 1, 0, 0);
    return 1;
}

/* One idle second of a client's connection. */
static void __QVBalLingerTimeout(QVBalTimerHandle hTimer, void* param)
{
    int32_t hClient = (int32_t)(intptr_t)param;
    (void)hTimer;
    QVBalDebug(QVBAL_TRACE_NET, "__QVBalLingerTimeout : enter, hClient(%d)\n", hClient);
    // The tick carries only a handle, so the client may have unregistered since the timer was
    // started.
    if (hClient < 0 || hClient >= QVBAL_PROTO_MAX_CLIENTS || !gProto.clients[hClient])
        return;
    QVBalProtoClient* client = gProto.clients[hClient];
    if (client->lingerCount < 0)
        return; /* cancelled meanwhile */
    // With a limit of 60 the count starts at 0 and ticks 1 to 61 raise it to 61; tick 62 finds 61
    // above 60 and goes on to the timeout below.
    if (client->lingerCount <= client->lingerMax) {
        client->lingerCount++;
        QVBalDebug(QVBAL_TRACE_NET, "__QVBalLingerTimeout : Current Linger time [%d]\n", client->lingerCount);
        // From the second idle second on, the callback is asked to take the indicator off. The
        // question is repeated each second until it answers 1.
        if (client->lingerCount >= 2 && client->indicatorFlag == 1) {
            if (protoNotify(hClient, QVBAL_PROTOCB_INDICATOR, 0, 1, 0) == 1)
                client->indicatorFlag = 0;
        }
        // The callback may have unregistered the client, so the timer is started again only if the
        // slot still holds the same record. Without this restart the count would stop here.
        if (gProto.clients[hClient] == client)
            QVBalStartTimer(client->hLingerTimer, QVBAL_LINGER_TICK_MS, __QVBalLingerTimeout, param);
        return;
    }
    QVBalDebug(QVBAL_TRACE_ERROR, "__QVBalLingerTimeout : Linger timeout !!\n");
    const KrtMediaService* media = (const KrtMediaService*)QVBalGetGroup(KRT_GROUP_MEDIA);
    // Playing embedded media counts as use of the connection: the count begins again from 0 and no
    // timeout is reported.
    if (media && media->MediaIsEmbeddedPlaying && media->MediaIsEmbeddedPlaying()) {
        QVBalDebug(QVBAL_TRACE_NET, "__QVBalLingerTimeout : embedded flash play !!  RestartLinger Timer !!\n");
        QVBalRestartLingerTimer(hClient);
        return;
    }
    // Reset before the callback, so that a new limit or restart made inside it is not overwritten.
    // The negative limit makes the next restart read the profile again.
    client->lingerMax = -1;
    client->lingerCount = -1;
    protoNotify(hClient, QVBAL_PROTOCB_LINGERTIMEOUT, 0, 1, 0);
    // The slot is compared again because the callback may have removed the client. For a widget
    // the indicator goes off here; for others that is left to the stop of the connection.
    if (gProto.clients[hClient] == client && protoIsWidget(client))
        protoIndicatorOff(client->account);
}

/* Stops counting the client's idle seconds; 1, or 0 for a bad handle. */
int32_t QVBalCancelLingerTimer(int32_t hClient)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return 0;
    QVBalStopTimer(client->hLingerTimer);
    QVBalDebug(QVBAL_TRACE_NET, "QVBalCancelLingerTimer : Linger Timer [%d]\n", client->hLingerTimer);
    protoNotify(hClient, QVBAL_PROTOCB_INDICATOR, 0, 0, 0);
    // Makes a tick that still arrives return at once. lingerMax is kept, so the next restart uses
    // the same limit.
    client->lingerCount = -1;
    return 1;
}

/* Sets the client's own idle limit in seconds; 1, or 0 for a bad handle. */
int32_t QVBalSetLingerTimer(int32_t hClient, int32_t seconds)
{
    QVBalProtoClient* client = (hClient >= 0 && hClient < QVBAL_PROTO_MAX_CLIENTS) ? gProto.clients[hClient] : NULL;
    if (!client) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalSetLingerTimer : QVBalSetLingerTimer fialed\n");
        return 0;
    }
    // Taken as given and used from the next tick on: with 20 seconds counted, a new limit of 10
    // gives the timeout at that tick. A negative value set before a restart hands the choice back
    // to the profile.
    client->lingerMax = seconds;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalSetLingerTimer : Success! Change lingertime [%d]\n", seconds);
    return 1;
}

/* Follows the display's dimming mode with the data indicator; 1, or 0 for a bad handle. */
int32_t QVBalChangeLcdMode(int32_t hClient, int32_t mode)
{
    QVBalProtoClient* client = protoClient(hClient);
    if (!client)
        return 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalChangeLcdMode : Dimming Mode [%d]\n", mode);
    if (mode == 1) {
        protoIndicator(0);
        QVBalDebug(QVBAL_TRACE_NET, "QVBalChangeLcdMode : Dimming Mode Enable \n");
    } else if (client->lingerCount >= 0 && client->lingerCount < client->lingerMax) {
        protoDisplayOn();
        protoIndicator(1);
        QVBalDebug(QVBAL_TRACE_NET, "QVBalChangeLcdMode : Dimming Mode Disable \n");
    }
    return 1;
}

/* Asks the platform to stop another application's connection (confirm 1) or gives up
 * waiting for it (0); 1 when the stop is under way or nothing is left to stop. */
int32_t QVBalProtoDisconnectOtherNet(int32_t hClient, int32_t confirm)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoDisconnectOtherNet : Enter");
    QVBalProtoClient* client = protoClient(hClient);
    const KrtProtoService* proto = protoService();
    if (!client || !proto)
        return 0;
    // Giving up makes the client idle so that a later setup is accepted. The answer is 0 because
    // no stop is under way.
    if (!confirm) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoDisconnectOtherNet: Cancel Disconnect Other App [%d]!\n", hClient);
        client->state = QVBAL_PROTO_STATE_IDLE;
        return 0;
    }
    int32_t accounts[QVBAL_PROTO_MAX_ACCOUNTS];
    int32_t count = 0;
    if (!proto->ProtoEnumerateActiveAccountHandles
        || !proto->ProtoEnumerateActiveAccountHandles(accounts, QVBAL_PROTO_MAX_ACCOUNTS, &count)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoDisconnectOtherNet : Error! ProtoEnumerateActiveAccountHandles()\n");
        return 0;
    }
    // The other connection ended by itself, so no STOPPED event can be counted on to end the wait.
    // The client gets here the same change to idle and the same report that the event would have
    // brought.
    if (count <= 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoDisconnectOtherNet: Other NetApp closed already \n");
        if (client->state == QVBAL_PROTO_STATE_WAIT_OTHER_PDP) {
            client->state = QVBAL_PROTO_STATE_IDLE;
            protoNotify(hClient, QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP, client->account, client->hProtocol, 0);
        }
        return 1;
    }
    // Only the first active account is dealt with in one call: for accounts 5 and 9 the stop is
    // asked for 5.
    int32_t account = accounts[0];
    KrtHandle handles[QVBAL_PROTO_MAX_ACCOUNTS];
    int32_t handleCount = 0;
    if (!proto->ProtoEnumerateHandlesByAccount
        || !proto->ProtoEnumerateHandlesByAccount(account, handles, QVBAL_PROTO_MAX_ACCOUNTS, &handleCount)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoDisconnectOtherNet: Error! ProtoEnumerateHandlesByAccount(%d)\n", account);
        return 0;
    }
    // The client's protocol handle is bound to the foreign account before the stop is asked for
    // through that handle; the failure path below undoes the binding.
    if (!proto->ProtoBindAccount || !proto->ProtoBindAccount(client->hProtocol, account)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoDisconnectOtherNet: Error! ProtoBindAccount(%d)\n", account);
        return 0;
    }
    if (proto->ProtoStopAccount && proto->ProtoStopAccount(client->hProtocol, account)) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalProtoDisconnectOtherNet: Success [%d]!\n", account);
        // The state stays at waiting; the STOPPED event later moves the client to idle and
        // confirms the disconnection.
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBalProtoDisconnectOtherNet: Error! Already stop (%d)\n", account);
    // The stop failed, so the binding made above is taken back and the handle does not stay tied
    // to the other account.
    if (proto->ProtoUnbindAccount)
        proto->ProtoUnbindAccount(client->hProtocol, account);
    return 0;
}

// Non-zero makes non-widget clients keep their requested account although a WLAN account is
// active. Read at each start, so a running connection is not affected.
void QVBalSetWiFiFlag(int32_t flag)
{
    gProto.wifiFlag = flag;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalSetWiFiFlag  gbWiFiFlag:[%d]!\n", flag);
}

// The certificate number is only stored for QVBalGetCertiID; connection handling here does not
// depend on it.
void QVBalSetCertiID(int32_t certificateId)
{
    gProto.certId = certificateId;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalSetCertiID  in_CertiID:[%d]!\n", certificateId);
}

int32_t QVBalGetCertiID(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalGetCertiID  nSelectedCertiID:[%d]!\n", gProto.certId);
    return gProto.certId;
}

// A value kept for callers: it is separate from the clients' states and no event here changes it.
void QVBalSetCurrentStatus(int32_t status)
{
    gProto.currentStatus = status;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalSetCurrentStatus  nCurrentStatus:[%d]!\n", status);
}

int32_t QVBalGetCurrentStatus(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalGetCurrentStatus  nCurrentStatus:[%d]!\n", gProto.currentStatus);
    return gProto.currentStatus;
}

// Arms or clears the dropping of one STOPPED event with platform error 0. protoApplyEvent clears
// the flag when it drops one, so it has to be set again for each stop to be ignored.
void QVBalIgnoreStop(int32_t flag)
{
    gProto.ignoreStop = flag;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalIgnoreStop  bIgnoreStop:[%d]!\n", flag);
}

// Reads 1 while the flag set with that value is still pending, and 0 once a stop has been dropped.
int32_t QVBalGetIgnoreStop(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalGetIgnoreStop  bIgnoreStop:[%d]!\n", gProto.ignoreStop);
    return gProto.ignoreStop;
}

// Only writes a trace; nothing is registered, so callers need not pair it with
// QVBalSslUnRegisterClient.
void QVBalSslRegisterClient(void)
{
    QVBalDebug(QVBAL_TRACE_DEBUG, "QVBalSslRegisterClient : This is temporary function for legacy application. \n");
}

void QVBalSslUnRegisterClient(void)
{
    QVBalDebug(QVBAL_TRACE_DEBUG, "QVBalSslUnRegisterClient : This is temporary function for legacy application. \n");
}

// The answer is fixed at 0 and does not depend on the platform's connection service or on any
// registered client.
int32_t QVBalIsEnabledConnectionMgr(void)
{
    QVBalDebug(QVBAL_TRACE_DEBUG, "QVBalIsEnabledConnectionMgr : Connection Manager is disabled. \n");
    return 0;
}
