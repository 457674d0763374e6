#pragma once

#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

#include <cstdint>

namespace WebCore {

class BaseTransaction;
class ContentDispatcher;
class UrlRequestInfo;
class UrlResponseInfo;

// The running transactions of one frame for one kind of URL, and the observer that hands what
// they report to the frame's content dispatcher.
class UrlLoader : public RefCounted<UrlLoader> {
public:
    virtual ~UrlLoader();

    // Makes a transaction for the request (which it then owns) and starts it; 0 when started.
    int load(UrlRequestInfo*);
    // Cancels the transaction of the request id unless it has ended.
    void cancel(int32_t requestId, int reason);
    // Cancels every transaction; 0 when there was one, else 2.
    int cancelAll(int reason);
    // Takes the transaction of the request id out of this loader and gives its
    // request-manager id; false when there is none.
    bool detach(int32_t requestId, int32_t& requestManagerId);
    bool isEmpty() const { return m_transactions.empty(); }

    // What the transactions report.
    void onHeader(BaseTransaction*, UrlResponseInfo*);
    void onData(BaseTransaction*, UrlResponseInfo*);
    void onComplete(BaseTransaction*, UrlResponseInfo*, int reason);
    void onError(BaseTransaction*, int code);

protected:
    explicit UrlLoader(ContentDispatcher*);
    virtual PassRefPtr<BaseTransaction> createTransaction(UrlRequestInfo*) = 0;

private:
    void removeTransaction(BaseTransaction*);
    BaseTransaction* transactionFor(int32_t requestId) const;

    RefPtr<ContentDispatcher> m_contentDispatcher;
    Vector<RefPtr<BaseTransaction>> m_transactions;
};

} // namespace WebCore
