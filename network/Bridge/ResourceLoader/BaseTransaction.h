#pragma once

#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

#include <cstdint>
#include <memory>

namespace WebCore {

class UrlLoader;
class UrlRequestInfo;
class UrlResponseHeaderInfo;
class UrlResponseInfo;

// One request of a frame loader on its way through the request manager: it owns the request
// and the response records and reports to the loader that made it.
class BaseTransaction : public RefCounted<BaseTransaction> {
public:
    enum State : uint8_t { New = 0,
        DataPending = 1,
        Ended = 2 };

    virtual ~BaseTransaction();

    // 0 when the request was sent or queued.
    int start() { return issueRequest(); }
    int32_t requestManagerId() const { return m_requestManagerId; }
    virtual void setRequestManagerId(int32_t id) { m_requestManagerId = id; }
    // Hands the running request to another owner: this transaction will not stop it.
    void releaseRequest() { m_requestManagerId = -1; }
    virtual void cancel(int reason);
    bool isCancelled() const { return m_cancelled; }
    bool hasEnded() const { return m_state == Ended; }

    virtual void onHeadersReceived() = 0;
    void onDataReceived(const unsigned char*, int32_t length);
    void complete(int code);
    void fail(int code);

    UrlRequestInfo* request() const { return m_request.get(); }
    UrlResponseInfo* response() const { return m_response.get(); }
    // The header record, made on first use.
    UrlResponseHeaderInfo* headerInfo();
    const char* urlFragment() const;

    // The POST body position: the form-data element sent next and the bytes of it already sent.
    int32_t m_bodyElementIndex { 0 };
    int32_t m_bodyElementOffset { 0 };

protected:
    BaseTransaction(UrlLoader*, UrlRequestInfo*);
    virtual UrlResponseHeaderInfo* createResponseHeaderInfo() = 0;
    // A header record with the request's id, main-resource flag and URL as the requested URL.
    UrlResponseHeaderInfo* newResponseHeaderInfo() const;
    virtual int issueRequest() = 0;

    RefPtr<UrlLoader> m_observer;
    uint8_t m_state { New };
    bool m_cancelled { false };
    int32_t m_requestManagerId { -1 };

private:
    void deliverData();

    std::unique_ptr<UrlRequestInfo> m_request;
    const unsigned char* m_pendingData { nullptr };
    int32_t m_pendingLength { 0 };
    std::unique_ptr<UrlResponseInfo> m_response;
    int m_fragment { -1 };
};

} // namespace WebCore
