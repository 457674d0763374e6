// Test environment of the request-manager tests: the simulated platform with the module's
// platform layer attached, one network account, the loopback server, and a recorder of every
// callback a request gets.
#pragma once

#include "network/RequestMgr/QVBRm.h"
#include "network/RequestMgr/QVBRmEntity.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace krtsim {
class SimConnections;
}

namespace rmtest {

// What one request received, in order.
struct Received {
    std::vector<std::string> order; // "header", "content", "error"
    int32_t status = -1;
    std::string header;
    int headerCalls = 0;
    std::string body;
    std::vector<int32_t> pieces; // length of every content callback
    bool last = false;
    int errorCode = -1;
    std::vector<std::pair<int32_t, int32_t>> progress;
    bool done() const { return last || errorCode >= 0; }
};

class Env {
public:
    struct Options {
        // The platform clock follows real time (benchmarks); tests use the virtual clock.
        bool realClock = false;
        // No trace lines are kept.
        bool quiet = false;
    };
    Env();
    explicit Env(Options);
    ~Env();
    // False when the loopback server or the client could not be started.
    bool ready() const { return m_client >= 0 && !url("/").empty(); }

    // The live environment (callbacks reach it through this).
    static Env& current();

    // Starts the loopback server once for the whole test program.
    static std::string url(const std::string& path);
    static std::string serverLogHeaders(size_t index);
    static size_t serverLogCount();
    static std::string serverLogMethod(size_t index);
    static std::string serverLogBody(size_t index);
    static std::string serverLogTarget(size_t index);
    static void clearServerLog();

    int32_t client() const { return m_client; }
    // Queues a request with the recording callbacks; returns the id (out byte in *result).
    int32_t request(const std::string& url, QVBRmRequestInfo* info = nullptr, QVBRmCallbackSet* callbacks = nullptr,
        uint8_t* result = nullptr);
    // Runs the loop until the request is done (or the time is up); returns what it received.
    Received& fetch(const std::string& url, QVBRmRequestInfo* info = nullptr);
    bool runUntil(const std::function<bool()>& condition, int maxMilliseconds = 10000);
    void runFor(int milliseconds);
    Received& received(int32_t reqId) { return m_received[reqId]; }
    bool idle() const;

    // Scripted connection situations.
    void setConnectDelay(int32_t ms);
    void dropConnection(int32_t platformError);
    krtsim::SimConnections* connections();
    std::vector<QVBRmClientEvent>& clientEvents() { return m_clientEvents; }

    // Writes a file into the platform's sandbox at platform path `path`.
    void writeFile(const std::string& path, const std::string& contents);

    // Recording callbacks; tests may wrap them.
    static QVBRmCallbackSet recordingCallbacks();
    std::function<void(int32_t reqId)> onHeader;
    std::function<void(int32_t reqId)> onContent;
    std::function<int(QVBRmRequestInfo*, unsigned char**, int32_t*)> onPostData;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int32_t m_client = -1;
    std::map<int32_t, Received> m_received;
    std::vector<QVBRmClientEvent> m_clientEvents;
    static Env* s_current;
};

} // namespace rmtest
