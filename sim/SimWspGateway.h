// The WSP stack's second mode: real connectionless WSP (WSP PDUs in UDP datagrams, the WSP
// header encoding) to a WAP gateway such as kannel's wapbox, instead of the in-process
// translation to HTTP. Sessions are local (connectionless WSP has none on the air); every
// method invoke is one Get or Post PDU whose transaction id is the PDU's TID, answered by the
// gateway's Reply PDU with the gateway's own encodings (compiled decks and scripts).
//
// Select it with SimWspStack::setGateway(std::make_unique<SimWspGateway>("127.0.0.1", 9200)).
#pragma once

#include "krt/KrtWspService.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace krtsim {

class SimWspGateway {
public:
    SimWspGateway(const std::string& host, int port);
    ~SimWspGateway();
    SimWspGateway(const SimWspGateway&) = delete;
    SimWspGateway& operator=(const SimWspGateway&) = delete;

    // False when the UDP socket could not be made.
    bool ready() const { return m_socket >= 0; }
    // Seconds a method waits for its reply before it is aborted with WTP "no response".
    void setReplyTimeout(int seconds) { m_replyTimeout = std::chrono::seconds(seconds); }

    int32_t connect(int32_t capability, const KrtWspCallbacks* callbacks, void* user, int32_t* session);
    int32_t methodInvoke(int32_t session, uint16_t* transaction, int32_t method, const char* url, const char* header,
        const uint8_t* body, int32_t bodyLength);
    int32_t methodAbort(int32_t session, int32_t transaction);
    int32_t disconnect(int32_t session);
    int32_t methodResultRes(int32_t session, int32_t transaction, int32_t value);

    int timeoutMs() const;
    void process();
    bool busy() const;

    // The PDUs of the air side, for tests and fuzzing.
    static std::vector<uint8_t> encodeRequest(uint8_t tid, int32_t method, const std::string& url,
        const std::string& header, const uint8_t* body, size_t bodyLength);
    // Splits a Reply PDU into TID, status, textual header lines and body; false when it is not one.
    static bool decodeReply(const uint8_t* data, size_t length, uint8_t& tid, int32_t& status, std::string& header,
        std::vector<uint8_t>& body);

private:
    struct Pending {
        int32_t session = 0;
        bool answered = false;
        std::chrono::steady_clock::time_point sent;
    };
    struct Session {
        KrtWspCallbacks callbacks {};
        void* user = nullptr;
    };

    void receive();
    void expire();

    int m_socket = -1;
    std::string m_host;
    int m_port = 0;
    std::map<int32_t, Session> m_sessions;
    std::map<uint16_t, Pending> m_pending;
    std::deque<std::function<void()>> m_indications;
    int32_t m_nextSession = 1;
    uint8_t m_nextTid = 0;
    std::chrono::steady_clock::duration m_replyTimeout = std::chrono::seconds(20);
};

} // namespace krtsim
