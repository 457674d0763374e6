// The simulated HTTP stack (service group 73) over libcurl's multi interface. It runs inside
// the window-manager loop: the loop asks it which sockets to watch and how long it may sleep,
// and hands it control when a socket is ready or the time is up. All indications are made
// from process(), never from inside a call of the module.
#pragma once

#include "krt/KrtHttpService.h"
#include "krt/KrtProtoService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace krtsim {

class SimHttpStack {
public:
    struct Hooks {
        // The connection profile of a protocol handle (for its proxy); false when unknown.
        std::function<bool(KrtHandle, KrtConnectionProfile&)> profile;
        // Records the error of a failed call as the platform's last error.
        std::function<void(int32_t)> setLastError;
    };

    explicit SimHttpStack(Hooks hooks = {});
    ~SimHttpStack();
    SimHttpStack(const SimHttpStack&) = delete;
    SimHttpStack& operator=(const SimHttpStack&) = delete;

    // The service group's calls (see KrtHttpService.h).
    int32_t sendRequest(const char* url, int32_t method, const char* header, const uint8_t* body, int32_t bodyLength,
        KrtHandle protocol, int32_t timeoutMs, const KrtHttpCallbacks* callbacks, void* user);
    int32_t addChunk(int32_t transaction, const uint8_t* data, int32_t length);
    int32_t abortRequest(int32_t transaction);
    int32_t pauseRequest(int32_t transaction, int32_t value);
    int32_t resumeRequest(int32_t transaction, int32_t value);
    int32_t closeConnection(KrtHandle protocol);
    int32_t setClientCertificate(int32_t transaction, int32_t certificateId);

    // Settings of the simulation.
    void setTransactionLimit(int limit) { m_transactionLimit = limit; }
    int transactionLimit() const { return m_transactionLimit; }
    // A client certificate the module may choose by id (PEM files).
    void addClientCertificate(int32_t id, const std::string& certFile, const std::string& keyFile);
    // The client certificate id given to a running transaction, -1 when none.
    int32_t clientCertificateOf(int32_t transaction) const;
    // Connects requests for host (any port) to address instead, keeping the URL and the Host
    // field as they are: tests reach the loopback server under dotted host names.
    void addHostAlias(const std::string& host, const std::string& address);
    // Largest body a non-chunked response may have (the stack holds it whole).
    void setMaxBufferedBody(size_t bytes) { m_maxBufferedBody = bytes; }

    // Loop integration.
    void collectPollFds(std::vector<pollfd>& fds) const;
    // Milliseconds of real time the loop may sleep before process() is due; -1 no limit.
    int timeoutMs() const;
    // Handles ready sockets (revents as poll() left them) and due time-outs, then delivers
    // pending indications.
    void process(const std::vector<pollfd>& ready);
    // Runs process() with poll() of its own until nothing is running or the real time is up.
    void runFor(int milliseconds);
    // True while a transfer is on the wire or an indication is due; a transaction waiting for
    // the answer to its certificate question is not busy.
    bool busy() const;
    size_t runningCount() const { return m_transactions.size(); }

    // The group's function table, forwarding to the stack made current.
    static const KrtHttpService* serviceTable();
    static void setCurrent(SimHttpStack*);
    static SimHttpStack* current();

    struct Transaction;

private:
    static int socketCallback(void* easy, int socket, int what, void* self, void* socketData);
    static int timerCallback(void* multi, long timeoutMs, void* self);
    void startTransfer(Transaction&);
    void configure(Transaction&);
    void finish(Transaction&, int curlResult);
    void deliver();
    void deliverOne(Transaction&);
    // The transaction with this id unless it is unknown or already closed (dead), else null.
    Transaction* liveTransaction(int32_t id);
    void forget(int32_t id);
    void createMulti();
    void resetMultiWhenIdle();

    Hooks m_hooks;
    void* m_multi = nullptr;
    std::map<int, short> m_sockets;
    long m_timerDeadlineMs = -1;
    std::map<int32_t, std::unique_ptr<Transaction>> m_transactions;
    std::map<int32_t, std::pair<std::string, std::string>> m_clientCertificates;
    std::map<std::string, std::string> m_serverCertificates; // by host, as last seen
    int32_t m_nextId = 1;
    int m_transactionLimit = 16;
    size_t m_maxBufferedBody = 64 * 1024 * 1024;
    // CURLOPT_CONNECT_TO lists; every list made stays alive while transfers may use it.
    std::vector<void*> m_connectToLists;
    std::vector<std::string> m_hostAliases;
    bool m_closePending = false;
    bool m_delivering = false;
};

} // namespace krtsim
