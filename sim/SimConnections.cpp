/*
 * Simulates a connection manager whose state is three shared tables: accounts with their profiles,
 * registered clients, and the set of live accounts. A client registers, picks an account with
 * setNetworkInfo and then starts; the call itself only checks and schedules, and the outcome
 * arrives as an event through the sendEvent hook. Delayed work passes through later(), which drops
 * it once the object is gone. Calls from the module enter through plain function tables that
 * forward to the current instance, while tests script failures, drops and a rival connection
 * directly on the object.
 */
#include "sim/SimConnections.h"

#include <cstring>

namespace krtsim {

namespace {

    // The instance the table functions forward to. The object does not own itself through this
    // pointer; it is set by setCurrent and cleared by the destructor.
    SimConnections* s_current = nullptr;

    // Copies into a fixed array and cuts text that does not fit, so the size must be at least 1.
    // With a size of 4, "internet" becomes "int" plus the terminator.
    void copyText(char* target, size_t size, const std::string& text)
    {
        strncpy(target, text.c_str(), size - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        target[size - 1] = 0;
    }

} // namespace

SimConnections::SimConnections(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_alive(std::make_shared<bool>(true))
{
    // Account 0 is an HTTP connection, and the default account of clients that never chose one.
    m_accounts[0] = httpProfile(30);
}

// Marks the object dead first, so that actions still waiting in the scheduler do nothing when they
// come due.
SimConnections::~SimConnections()
{
    *m_alive = false;
    // Only clears the pointer if it still refers to this object; a newer instance made current in
    // the meantime stays in place.
    if (s_current == this)
        s_current = nullptr;
}

void SimConnections::setCurrent(SimConnections* connections) { s_current = connections; }

SimConnections* SimConnections::current() { return s_current; }

void SimConnections::setAccount(int32_t account, const KrtConnectionProfile& profile) { m_accounts[account] = profile; }

KrtConnectionProfile SimConnections::httpProfile(int32_t lingerSeconds, const std::string& proxy)
{
    // Value initialisation zeroes the fields not set below, so an HTTP profile has an empty
    // gateway address and gateway port 0.
    KrtConnectionProfile profile {};
    copyText(profile.name, sizeof profile.name, "internet");
    profile.protocolKind = KRT_PROTOCOL_HTTP;
    copyText(profile.proxyAddress, sizeof profile.proxyAddress, proxy);
    profile.lingerTime = lingerSeconds;
    return profile;
}

KrtConnectionProfile SimConnections::wspProfile(const std::string& gateway, int32_t port, int32_t lingerSeconds)
{
    // As in httpProfile, what is not set stays zero, here the proxy address.
    KrtConnectionProfile profile {};
    copyText(profile.name, sizeof profile.name, "wap");
    profile.protocolKind = KRT_PROTOCOL_WSP;
    copyText(profile.gatewayAddress, sizeof profile.gatewayAddress, gateway);
    profile.gatewayPort = port;
    profile.lingerTime = lingerSeconds;
    return profile;
}

// A failure set here lasts until it is cleared with fail set to false, unlike the one-time failure
// of failNextStart. Setting it twice still needs only one clear, because the names are kept in a
// set. The name "register" is checked too.
void SimConnections::failCall(const std::string& call, bool fail)
{
    if (fail)
        m_failing.insert(call);
    else
        m_failing.erase(call);
}

void SimConnections::setDefaultWlan(bool queryWorks, bool active, int32_t account)
{
    m_wlanQueryWorks = queryWorks;
    m_wlanActive = active;
    m_wlanAccount = account;
}

// Records the error and returns 0, so a service call can report and leave in one statement. The
// hook is optional; without it the error code is lost but the call still fails.
int32_t SimConnections::fail(int32_t error)
{
    if (m_hooks.setLastError)
        m_hooks.setLastError(error);
    return 0;
}

// Runs the action after the delay, provided this object still exists then. Without a schedule hook
// the action runs at once, before later() returns, whatever the delay.
void SimConnections::later(int32_t delayMs, std::function<void()> action)
{
    // The action holds only a weak reference, so a queued action does not keep the flag alive. The
    // lambdas passed in capture `this`, which must not be touched after destruction.
    std::weak_ptr<bool> alive = m_alive;
    auto guarded = [alive, action = std::move(action)] {
        if (auto flag = alive.lock(); flag && *flag)
            action();
    };
    if (m_hooks.schedule)
        m_hooks.schedule(delayMs, std::move(guarded));
    else
        guarded();
}

// Looks the client up at delivery time, not when the event was scheduled. An event for a client
// that has unregistered in between is therefore dropped silently.
void SimConnections::send(KrtHandle protocol, uint16_t code, int32_t error, int32_t value)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end() || !m_hooks.sendEvent)
        return;
    m_hooks.sendEvent(found->second.handler, code, error, value, protocol);
}

KrtHandle SimConnections::registerClient(const char* handler, const char* appName, bool widget)
{
    // The comma operator discards the 0 from fail() and returns the invalid handle, since this
    // call answers with a handle and not a success flag.
    if (!handler || !appName || failing("register"))
        return fail(KRT_PROTO_ERROR_FAILED), KRT_INVALID_HANDLE;
    // Handles count up from 100 and are not reused, so a late event for an old handle cannot reach
    // a newer client.
    KrtHandle handle = m_nextHandle++;
    Client& client = m_clients[handle];
    client.handler = handler;
    client.appName = appName;
    client.widget = widget;
    return handle;
}

int32_t SimConnections::unregisterClient(KrtHandle protocol)
{
    if (failing("unregister") || !m_clients.count(protocol))
        return fail(KRT_PROTO_ERROR_FAILED);
    m_clients.erase(protocol);
    return 1;
}

// Must succeed before startNetwork can: a new client has account -1, which is not a usable choice
// until this call replaces it.
int32_t SimConnections::setNetworkInfo(KrtHandle protocol, int32_t account)
{
    auto found = m_clients.find(protocol);
    // Any negative account means the default one. It is resolved here and stored, so a later
    // setDefaultAccount does not move clients that have already chosen.
    if (account < 0)
        account = m_defaultAccount;
    // An unknown handle and a scripted failure report the same error as a missing account.
    if (found == m_clients.end() || failing("setinfo") || !m_accounts.count(account))
        return fail(KRT_PROTO_ERROR_NO_ACCOUNT);
    found->second.account = account;
    return 1;
}

// Returns 1 when the start is accepted, not when the connection is up; the client learns that from
// the STARTED event. The checks run in order, so a scripted failure wins over a missing account,
// and that wins over a connection held elsewhere.
int32_t SimConnections::startNetwork(KrtHandle protocol)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end())
        return fail(KRT_PROTO_ERROR_FAILED);
    Client& client = found->second;
    // The scripted error is cleared before it is returned, so just one start fails and a retry
    // goes on to the normal checks.
    if (m_startFailure) {
        int32_t error = m_startFailure;
        m_startFailure = 0;
        return fail(error);
    }
    if (!m_accounts.count(client.account))
        return fail(KRT_PROTO_ERROR_NO_ACCOUNT);
    // One packet-data context: a connection another application holds on another account
    // must be released first.
    if (m_otherAccount >= 0 && m_otherAccount != client.account)
        return fail(KRT_PROTO_ERROR_ACTIVE_CONNECTIONS);
    // Set before the connection is live, so that stopNetwork can cancel a pending start by
    // clearing it.
    client.started = true;
    int32_t account = client.account;
    // The account is already connected, so this client joins it: no STARTING event and no connect
    // delay.
    if (m_live.count(account)) {
        later(0, [this, protocol] { send(protocol, KRT_EVENT_PROTO_STARTED, 0, 0); });
        return 1;
    }
    later(0, [this, protocol] { send(protocol, KRT_EVENT_PROTO_STARTING, 0, 0); });
    // The account is captured by value, so the one that goes live is the one chosen at start. With
    // the delay at 100 ms, STARTING is queued for 0 ms and STARTED for 100 ms.
    later(m_connectDelayMs, [this, protocol, account] {
        auto client = m_clients.find(protocol);
        // The client may have stopped or unregistered during the delay; then the account must not
        // become live and no event is sent.
        if (client == m_clients.end() || !client->second.started)
            return;
        m_live.insert(account);
        send(protocol, KRT_EVENT_PROTO_STARTED, 0, 0);
    });
    return 1;
}

// Releases this client's use of its account and queues STOPPING and then STOPPED. The second comes
// after half the connect delay, so 50 ms for a delay of 100.
int32_t SimConnections::stopNetwork(KrtHandle protocol)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end() || failing("stop"))
        return fail(KRT_PROTO_ERROR_FAILED);
    Client& client = found->second;
    client.started = false;
    int32_t account = client.account;
    bool othersUse = false;
    // A connection is shared by the started clients on one account. If clients 100 and 101 both
    // use account 0, stopping 100 leaves the account live for 101.
    for (auto& other : m_clients)
        othersUse |= other.first != protocol && other.second.started && other.second.account == account;
    if (!othersUse)
        m_live.erase(account);
    later(0, [this, protocol] { send(protocol, KRT_EVENT_PROTO_STOPPING, 0, 0); });
    later(m_connectDelayMs / 2, [this, protocol] { send(protocol, KRT_EVENT_PROTO_STOPPED, KRT_PROTO_ERROR_NONE, 0); });
    return 1;
}

// Fills a local copy first, so the caller's profile is left untouched on failure.
int32_t SimConnections::getProfile(KrtHandle protocol, KrtConnectionProfile* profile)
{
    KrtConnectionProfile found {};
    if (!profile || !profileOf(protocol, found))
        return 0;
    *profile = found;
    return 1;
}

bool SimConnections::profileOf(KrtHandle protocol, KrtConnectionProfile& profile) const
{
    auto client = m_clients.find(protocol);
    if (client == m_clients.end())
        return false;
    auto account = m_accounts.find(client->second.account);
    if (account == m_accounts.end())
        return false;
    profile = account->second;
    return true;
}

// Gives -1 both for an unknown handle and for a client that has not chosen an account yet.
int32_t SimConnections::accountOf(KrtHandle protocol) const
{
    auto client = m_clients.find(protocol);
    return client == m_clients.end() ? -1 : client->second.account;
}

std::string SimConnections::appNameOf(KrtHandle protocol) const
{
    auto client = m_clients.find(protocol);
    return client == m_clients.end() ? std::string() : client->second.appName;
}

bool SimConnections::widgetClient(KrtHandle protocol) const
{
    auto client = m_clients.find(protocol);
    return client != m_clients.end() && client->second.widget;
}

int32_t SimConnections::getDefaultWlan(int32_t* active, int32_t* account)
{
    if (!active || !account || !m_wlanQueryWorks)
        return 0;
    *active = m_wlanActive;
    *account = m_wlanAccount;
    return 1;
}

int32_t SimConnections::enumerateActiveAccounts(int32_t* accounts, int32_t capacity, int32_t* count)
{
    if (!accounts || !count || failing("enumerate"))
        return fail(KRT_PROTO_ERROR_FAILED);
    // Works on a copy so that the other application's account can be merged in without becoming
    // live here. The set gives ascending order and lists an account held by both sides once.
    std::set<int32_t> active = m_live;
    if (m_otherAccount >= 0)
        active.insert(m_otherAccount);
    int32_t n = 0;
    for (int32_t account : active) {
        // The count reports entries written, not entries found: two active accounts with a
        // capacity of 1 give a count of 1.
        if (n < capacity)
            accounts[n++] = account;
    }
    *count = n;
    return 1;
}

int32_t SimConnections::enumerateHandlesByAccount(int32_t account, KrtHandle* handles, int32_t capacity, int32_t* count)
{
    if (!handles || !count || failing("enumerate"))
        return fail(KRT_PROTO_ERROR_FAILED);
    int32_t n = 0;
    for (auto& client : m_clients) {
        if (client.second.started && client.second.account == account && n < capacity)
            handles[n++] = client.first;
    }
    // The other application's connection has a handle of its own that the module never sees.
    if (account == m_otherAccount && n < capacity)
        handles[n++] = 1;
    *count = n;
    return 1;
}

// Binding is what entitles a client to call stopAccount for that account. It neither checks that
// the account exists nor starts anything.
int32_t SimConnections::bindAccount(KrtHandle protocol, int32_t account)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end() || failing("bind"))
        return fail(KRT_PROTO_ERROR_FAILED);
    found->second.bound.insert(account);
    return 1;
}

// An unknown handle returns 0 without setting the last error. Unbinding an account that was not
// bound still succeeds.
int32_t SimConnections::unbindAccount(KrtHandle protocol, int32_t account)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end())
        return 0;
    found->second.bound.erase(account);
    return 1;
}

// Ends a connection on an account the client is bound to, whether another application or clients
// of this manager hold it. The requester need not be on that account itself.
int32_t SimConnections::stopAccount(KrtHandle protocol, int32_t account)
{
    auto found = m_clients.find(protocol);
    if (found == m_clients.end() || failing("stopaccount") || !found->second.bound.count(account))
        return fail(KRT_PROTO_ERROR_FAILED);
    bool other = account == m_otherAccount;
    if (!other && !m_live.count(account))
        return fail(KRT_PROTO_ERROR_FAILED);
    if (other)
        m_otherAccount = -1;
    else
        stopLive(account, KRT_PROTO_ERROR_NONE);
    // The binding is used up by a successful stop, so stopping the account again needs a new
    // bindAccount.
    found->second.bound.erase(account);
    // The requester learns that the connection it waited for is free.
    later(m_connectDelayMs / 2, [this, protocol] { send(protocol, KRT_EVENT_PROTO_STOPPED, KRT_PROTO_ERROR_NONE, 0); });
    return 1;
}

// Takes the account down for all its started clients and tells each one with the given error.
// Clients still waiting for their connect delay count as started, so their pending start is
// cancelled as well.
void SimConnections::stopLive(int32_t account, int32_t error)
{
    m_live.erase(account);
    for (auto& client : m_clients) {
        if (client.second.account != account || !client.second.started)
            continue;
        client.second.started = false;
        KrtHandle protocol = client.first;
        later(0, [this, protocol, error] { send(protocol, KRT_EVENT_PROTO_STOPPED, error, 0); });
    }
}

void SimConnections::dropConnection(int32_t account, int32_t error) { stopLive(account, error); }

// Only notifies the started clients; the account stays live and they stay started, so
// resumeConnection finds the same clients again.
void SimConnections::suspendConnection(int32_t account)
{
    for (auto& client : m_clients) {
        if (client.second.account == account && client.second.started) {
            KrtHandle protocol = client.first;
            later(0, [this, protocol] { send(protocol, KRT_EVENT_PROTO_SUSPEND, 0, 0); });
        }
    }
}

void SimConnections::resumeConnection(int32_t account)
{
    for (auto& client : m_clients) {
        if (client.second.account == account && client.second.started) {
            KrtHandle protocol = client.first;
            later(0, [this, protocol] { send(protocol, KRT_EVENT_PROTO_RESUME, 0, 0); });
        }
    }
}

int32_t SimConnections::powerRequest(int32_t device, int32_t item, int32_t value)
{
    // Each request is logged as decimal "device,item,value", so device 1, item 2, value 3 gives
    // "1,2,3". Requests that have no other effect are logged too.
    m_powerLog.push_back(std::to_string(device) + "," + std::to_string(item) + "," + std::to_string(value));
    if (device == KRT_POWER_DEVICE_INDICATOR && item == KRT_POWER_INDICATOR_DATA)
        m_indicator = value == KRT_POWER_INDICATOR_ON;
    return 1;
}

int32_t SimConnections::displayOnRequest()
{
    m_displayOn = true;
    m_powerLog.push_back("display");
    return 1;
}

namespace {

    KrtHandle protoRegister(const char* handler, const char* app)
    {
        return s_current ? s_current->registerClient(handler, app, false) : KRT_INVALID_HANDLE;
    }
    KrtHandle protoRegisterWidget(const char* handler, const char* app)
    {
        return s_current ? s_current->registerClient(handler, app, true) : KRT_INVALID_HANDLE;
    }
    int32_t protoUnregister(KrtHandle h) { return s_current ? s_current->unregisterClient(h) : 0; }
    int32_t protoSetNetworkInfo(KrtHandle h, int32_t account) { return s_current ? s_current->setNetworkInfo(h, account) : 0; }
    int32_t protoStart(KrtHandle h) { return s_current ? s_current->startNetwork(h) : 0; }
    int32_t protoStop(KrtHandle h) { return s_current ? s_current->stopNetwork(h) : 0; }
    int32_t protoGetProfile(KrtHandle h, KrtConnectionProfile* p) { return s_current ? s_current->getProfile(h, p) : 0; }
    int32_t protoDefaultWlan(int32_t* active, int32_t* account)
    {
        return s_current ? s_current->getDefaultWlan(active, account) : 0;
    }
    int32_t protoActiveAccounts(int32_t* accounts, int32_t capacity, int32_t* count)
    {
        return s_current ? s_current->enumerateActiveAccounts(accounts, capacity, count) : 0;
    }
    int32_t protoHandlesByAccount(int32_t account, KrtHandle* handles, int32_t capacity, int32_t* count)
    {
        return s_current ? s_current->enumerateHandlesByAccount(account, handles, capacity, count) : 0;
    }
    int32_t protoBind(KrtHandle h, int32_t account) { return s_current ? s_current->bindAccount(h, account) : 0; }
    int32_t protoUnbind(KrtHandle h, int32_t account) { return s_current ? s_current->unbindAccount(h, account) : 0; }
    int32_t protoStopAccount(KrtHandle h, int32_t account) { return s_current ? s_current->stopAccount(h, account) : 0; }

    // With no current instance the display counts as on, while the other forwarders answer 0 or an
    // invalid handle.
    int32_t powerIsDisplayOn() { return s_current ? s_current->displayOn() : 1; }
    int32_t powerDisplayOn() { return s_current ? s_current->displayOnRequest() : 0; }
    int32_t powerRequest(int32_t device, int32_t item, int32_t value)
    {
        return s_current ? s_current->powerRequest(device, item, value) : 0;
    }
    int32_t mediaIsEmbeddedPlaying() { return s_current ? s_current->mediaPlaying() : 0; }

    // The entries are matched to the service structure by position, so their order must follow its
    // member order. They read the current instance at call time, so a table may be fetched before
    // an instance is set.
    const KrtProtoService s_proto = { protoRegister, protoRegisterWidget, protoUnregister, protoSetNetworkInfo, protoStart,
        protoStop, protoGetProfile, protoDefaultWlan, protoActiveAccounts, protoHandlesByAccount, protoBind, protoUnbind,
        protoStopAccount };
    const KrtPowerService s_power = { powerIsDisplayOn, powerDisplayOn, powerRequest };
    const KrtMediaService s_media = { mediaIsEmbeddedPlaying };

} // namespace

const KrtProtoService* SimConnections::protoTable() { return &s_proto; }
const KrtPowerService* SimConnections::powerTable() { return &s_power; }
const KrtMediaService* SimConnections::mediaTable() { return &s_media; }

} // namespace krtsim
