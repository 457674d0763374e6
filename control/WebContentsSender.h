#pragma once

#include "network/RequestMgr/QVBRm.h"
#include "qvb/WebControl.h"

#include <vector>

namespace WebControl {

// A one-shot answer object handed to the host with a question. Only the continuation of the
// question asked is set; the first answer runs it, later answers do nothing. Senders live in
// one table: when their control goes they are detached (their answers do nothing), and no
// sender is freed while the module is loaded, so that a second or late answer finds a live
// object. Each question costs one small block.
class WebContentsSender final : public IContentsSender {
public:
    static WebContentsSender* create(void* owner, int32_t context, int32_t request, intptr_t value);
    // Detaches every sender of an owner; no continuation of theirs runs any more, except that a
    // waiting cookie is refused so that the cookie store does not keep it.
    static void detachAll(void* owner);
    static size_t liveCount();

    void setAuthentication(QVBRmPasswordContinuation continuation) { m_auth = continuation; }
    void setCertificate(QVBRmCertContinuation continuation) { m_certificate = continuation; }
    void setCookie(QVBRmCookieDecision continuation, QVBCookie* cookie)
    {
        m_cookieDecision = continuation;
        m_cookie = cookie;
    }
    void setRedirect(QVBRmRedirectContinuation continuation, void* appData)
    {
        m_redirect = continuation;
        m_appData = appData;
    }
    // Whether this application may take the data connection from another one (client, accept).
    void setDataConnection(int (*continuation)(int32_t, int32_t)) { m_dataConnection = continuation; }
    // Marks the sender answered without running its continuation.
    void drop() { m_answered = true; }
    bool isAnswered() const { return m_answered; }

    int32_t auth(int32_t decision, const char* userId, const char* password) override;
    int32_t redirect(int32_t accept) override;
    int32_t cookie(int32_t accept, const char* value) override;
    int32_t reserved3() override { return -1; }
    int32_t reserved4() override { return -1; }
    int32_t reserved5() override { return -1; }
    int32_t reserved6() override { return -1; }
    int32_t reserved7() override { return -1; }
    int32_t reserved8() override { return -1; }
    int32_t confirm(int32_t type, int32_t accept) override;
    int32_t reserved10() override { return -1; }
    int32_t reserved11() override { return -1; }

private:
    WebContentsSender(void* owner, int32_t context, int32_t request, intptr_t value);
    ~WebContentsSender() = default;
    // True for the first answer of an attached sender.
    bool takeAnswer();
    static std::vector<WebContentsSender*>& table();

    void* m_owner;
    int32_t m_context;
    int32_t m_request;
    intptr_t m_value;
    QVBRmPasswordContinuation m_auth { nullptr };
    QVBRmCertContinuation m_certificate { nullptr };
    QVBRmCookieDecision m_cookieDecision { nullptr };
    QVBCookie* m_cookie { nullptr };
    QVBRmRedirectContinuation m_redirect { nullptr };
    void* m_appData { nullptr };
    int (*m_dataConnection)(int32_t, int32_t) { nullptr };
    bool m_answered { false };
};

} // namespace WebControl
