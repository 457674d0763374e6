#pragma once

#include "network/RequestMgr/QVBRm.h"

#include <cstdint>

namespace WebCore {

// The browser control that owns a frame, as the frame's bridge sees it: its load group (the
// request-manager client whose cache and cookie handles serve its frames) and its answers.
// The control implements it and hands it to every WebKitBridge it creates.
class BridgeControl {
public:
    virtual ~BridgeControl() = default;
    // The request-manager client of the control's load group.
    virtual int32_t requestManagerClient() const = 0;
    // Widgets always reload their subresources and get feeds unconverted.
    virtual bool isWidget() const { return false; }
    // Feeds requested as the main resource are turned into pages.
    virtual bool feedViewEnabled() const { return false; }
    virtual bool cookiesEnabled() const { return true; }
    // Offers a main-resource URL that no loader takes to the host; -1 when the host refuses it.
    // Answers -1 while the control has no listener (exiting).
    virtual int checkURL(const char*) { return -1; }
    // The request manager asks for credentials for url in realm; false when nobody will
    // answer, and the caller abandons the authentication.
    virtual bool receivedAuthenticationChallenge(int32_t, int32_t, const char* /*realm*/, const char* /*url*/, int32_t /*flags*/, QVBRmPasswordContinuation) { return false; }
    // The request manager asks whether a cookie of domain, set by url, may be stored; false when
    // nobody will answer, and the caller refuses it.
    virtual bool confirmCookie(int32_t, int32_t, const char* /*domain*/, const char* /*url*/, QVBCookie*, QVBRmCookieDecision) { return false; }
    // The request manager asks whether a POST is redirected to location; false when nobody will
    // answer, and the caller does not follow it.
    virtual bool confirmRedirect(int32_t, int32_t, void* /*appData*/, const char* /*location*/, QVBRmRedirectContinuation) { return false; }
    // The request manager asks whether a doubtful certificate is trusted; false when nobody
    // will answer, and the caller rejects it.
    virtual bool confirmCertificate(int32_t, int32_t, const char* /*certificate*/, int32_t /*reason*/, QVBRmCertContinuation) { return false; }
    // A POST body is about to be sent: upload progress starts anew.
    virtual void resetPostDataProgress() { }
    // Bytes of a multipart form body sent so far, of total; (-1, -1) when the POST ended early.
    virtual void reportPostDataProgress(int32_t /*client*/, int32_t /*request*/, int32_t /*posted*/, int32_t /*total*/) { }
    // The certificate record of a secure response of one of its frames (the platform's record;
    // null forgets the last one).
    virtual void setCertificationInfo(const char* /*record*/) { }
};

} // namespace WebCore
