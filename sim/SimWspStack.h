// The simulated WSP stack (service group 77): connection-mode sessions served by an
// in-process gateway that fetches each method invoke over the simulated HTTP stack and answers
// with the origin's status, headers and body. Indications are made from process(), on the
// loop, never inside a call of the module. Tests can make connects fail and inject disconnect,
// abort and suspend indications.
#pragma once

#include "krt/KrtWspService.h"
#include "sim/SimHttpStack.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace krtsim {

class SimWspGateway;

class SimWspStack {
public:
    explicit SimWspStack(SimHttpStack& http);
    ~SimWspStack();
    SimWspStack(const SimWspStack&) = delete;
    SimWspStack& operator=(const SimWspStack&) = delete;

    // The service group's calls (see KrtWspService.h).
    int32_t defaultCapability() const { return 1; }
    int32_t connect(const char* gateway, int32_t port, int32_t capability, int32_t value,
        const KrtWspCallbacks* callbacks, void* user, int32_t* session);
    int32_t methodInvoke(int32_t session, uint16_t* transaction, int32_t method, const char* url, const char* header,
        const uint8_t* body, int32_t bodyLength);
    int32_t methodAbort(int32_t session, int32_t transaction);
    int32_t disconnect(int32_t session);
    int32_t methodResultRes(int32_t session, int32_t transaction, int32_t value);

    // Test controls. failNextConnect makes the next connect call answer `result`;
    // refuseNextConnect accepts it and then disconnects with `reason` instead of confirming.
    void failNextConnect(int32_t result) { m_connectResult = result; }
    void refuseNextConnect(int32_t reason) { m_connectRefusal = reason; }
    void injectDisconnect(int32_t session, int32_t reason);
    void injectAbort(int32_t session, int32_t transaction, int32_t reason);
    void injectSuspend(int32_t session, int32_t reason);
    // The gateway an open session was connected to.
    std::string gatewayOf(int32_t session) const;
    // Speaks real WSP to a gateway from now on (null: back to the in-process gateway).
    void setGateway(std::unique_ptr<SimWspGateway> gateway);
    SimWspGateway* gateway() const { return m_gateway.get(); }

    // Loop integration: 0 while indications are waiting, else -1 (the HTTP stack has its own).
    int timeoutMs() const;
    void process();
    bool busy() const;

    static const KrtWspService* serviceTable();
    static void setCurrent(SimWspStack*);
    static SimWspStack* current();

    struct Invoke;
    struct Session;

private:
    void post(std::function<void()> indication) { m_pending.push_back(std::move(indication)); }
    void endInvoke(Invoke&);
    Session* find(int32_t session);

    SimHttpStack& m_http;
    std::map<int32_t, std::unique_ptr<Session>> m_sessions;
    std::deque<std::function<void()>> m_pending;
    int32_t m_nextSession = 1;
    uint16_t m_nextTransaction = 1;
    int32_t m_connectResult = 0;
    int32_t m_connectRefusal = 0;
    std::unique_ptr<SimWspGateway> m_gateway;
};

// Decodes a binary WSP multipart body (application/vnd.wap.multipart.*) into parts with
// textual headers, Content-Type first; null when the body is not valid. Free with
// freeWspMultipart.
KrtWspPart* decodeWspMultipart(const uint8_t* data, size_t length);
void freeWspMultipart(KrtWspPart*);

} // namespace krtsim
