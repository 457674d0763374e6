// The simulated connection manager (service group 69), with the power (23) and media (65)
// services it goes with. Network accounts carry connection profiles; starting a client's
// connection sends it events 1025 (starting) and 1026 (started) through its window-manager
// handler after the connect delay, stopping sends 1027 and 1028. Tests script the rest: another
// application holding the connection, a connection that drops, suspend and resume, the default
// WLAN account, failures of the manager's calls.
#pragma once

#include "krt/KrtMediaService.h"
#include "krt/KrtPowerService.h"
#include "krt/KrtProtoService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace krtsim {

class SimConnections {
public:
    struct Hooks {
        // Sends window-manager event `code` to the named handler with the sender-or-error word,
        // the parameter word and the word at bytes 24-27.
        std::function<void(const std::string& handler, uint16_t code, int32_t error, int32_t value, int32_t word)> sendEvent;
        std::function<void(int32_t)> setLastError;
        // Runs `action` on the loop after `delayMs` of loop time.
        std::function<void(int32_t delayMs, std::function<void()> action)> schedule;
    };

    explicit SimConnections(Hooks hooks);
    ~SimConnections();

    // Accounts and their profiles; account 0 is an HTTP profile with a linger time of 30 s at first.
    void setAccount(int32_t account, const KrtConnectionProfile& profile);
    static KrtConnectionProfile httpProfile(int32_t lingerSeconds, const std::string& proxy = "");
    static KrtConnectionProfile wspProfile(const std::string& gateway, int32_t port, int32_t lingerSeconds);

    // Scripted situations.
    void setConnectDelay(int32_t ms) { m_connectDelayMs = ms; }
    // Another application holds a connection on `account` (-1: releases it). Starting another
    // connection then fails with KRT_PROTO_ERROR_ACTIVE_CONNECTIONS.
    void setOtherApplicationConnection(int32_t account) { m_otherAccount = account; }
    int32_t otherApplicationConnection() const { return m_otherAccount; }
    // The next start fails with this platform error (0: none).
    void failNextStart(int32_t error) { m_startFailure = error; }
    // Makes the named call fail ("unregister", "setinfo", "stop", "enumerate", "bind", "stopaccount").
    void failCall(const std::string& call, bool fail = true);
    // The default WLAN account the manager reports (at first: the query works, none active).
    void setDefaultWlan(bool queryWorks, bool active, int32_t account);
    // The account used for a client that connects with account -1 (at first 0).
    void setDefaultAccount(int32_t account) { m_defaultAccount = account; }
    // The connection of an account drops: every client on it gets "stopped" with the error.
    void dropConnection(int32_t account, int32_t error);
    void suspendConnection(int32_t account);
    void resumeConnection(int32_t account);

    // What the module did.
    bool connected(int32_t account) const { return m_live.count(account) != 0; }
    int32_t clientCount() const { return static_cast<int32_t>(m_clients.size()); }
    int32_t accountOf(KrtHandle protocol) const;
    std::string appNameOf(KrtHandle protocol) const;
    bool widgetClient(KrtHandle protocol) const;
    bool profileOf(KrtHandle protocol, KrtConnectionProfile& profile) const;
    // Power and media.
    bool displayOn() const { return m_displayOn; }
    void setDisplayOn(bool on) { m_displayOn = on; }
    bool dataIndicator() const { return m_indicator; }
    const std::vector<std::string>& powerLog() const { return m_powerLog; }
    void setEmbeddedMediaPlaying(bool playing) { m_mediaPlaying = playing; }

    // The service calls.
    KrtHandle registerClient(const char* handler, const char* appName, bool widget);
    int32_t unregisterClient(KrtHandle);
    int32_t setNetworkInfo(KrtHandle, int32_t account);
    int32_t startNetwork(KrtHandle);
    int32_t stopNetwork(KrtHandle);
    int32_t getProfile(KrtHandle, KrtConnectionProfile*);
    int32_t getDefaultWlan(int32_t* active, int32_t* account);
    int32_t enumerateActiveAccounts(int32_t* accounts, int32_t capacity, int32_t* count);
    int32_t enumerateHandlesByAccount(int32_t account, KrtHandle* handles, int32_t capacity, int32_t* count);
    int32_t bindAccount(KrtHandle, int32_t account);
    int32_t unbindAccount(KrtHandle, int32_t account);
    int32_t stopAccount(KrtHandle, int32_t account);
    int32_t powerRequest(int32_t device, int32_t item, int32_t value);
    int32_t displayOnRequest();
    int32_t mediaPlaying() const { return m_mediaPlaying; }

    static const KrtProtoService* protoTable();
    static const KrtPowerService* powerTable();
    static const KrtMediaService* mediaTable();
    static void setCurrent(SimConnections*);
    static SimConnections* current();

private:
    struct Client {
        std::string handler;
        std::string appName;
        bool widget = false;
        int32_t account = -1;
        std::set<int32_t> bound;
        bool started = false;
    };
    void send(KrtHandle, uint16_t code, int32_t error, int32_t value);
    void later(int32_t delayMs, std::function<void()>);
    bool failing(const std::string& call) const { return m_failing.count(call) != 0; }
    int32_t fail(int32_t error);
    void stopLive(int32_t account, int32_t error);

    Hooks m_hooks;
    std::map<int32_t, KrtConnectionProfile> m_accounts;
    std::map<KrtHandle, Client> m_clients;
    std::set<int32_t> m_live;
    std::set<std::string> m_failing;
    KrtHandle m_nextHandle = 100;
    int32_t m_connectDelayMs = 100;
    int32_t m_otherAccount = -1;
    int32_t m_defaultAccount = 0;
    int32_t m_startFailure = 0;
    bool m_wlanQueryWorks = true;
    bool m_wlanActive = false;
    int32_t m_wlanAccount = -1;
    bool m_displayOn = true;
    bool m_indicator = false;
    bool m_mediaPlaying = false;
    std::vector<std::string> m_powerLog;
    std::shared_ptr<bool> m_alive;
};

} // namespace krtsim
