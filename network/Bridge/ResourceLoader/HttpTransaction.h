#pragma once

#include "network/Bridge/ResourceLoader/BaseTransaction.h"

namespace WebCore {

// A transaction the request manager carries out (HTTP, HTTPS, file: through the request
// manager, and data: and about:blank answered by the transaction manager).
class HttpTransaction : public BaseTransaction {
public:
    static PassRefPtr<HttpTransaction> create(UrlLoader*, UrlRequestInfo*);

    void setRequestManagerId(int32_t) override;
    void onHeadersReceived() override;

private:
    HttpTransaction(UrlLoader*, UrlRequestInfo*);
    UrlResponseHeaderInfo* createResponseHeaderInfo() override;
    int issueRequest() override;
};

} // namespace WebCore
