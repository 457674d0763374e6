#pragma once

#include "network/Bridge/ResourceLoader/BaseTransaction.h"

namespace WebCore {

// A saved page read by the request manager from the platform's files: it reports its data
// and its completion only.
class FileTransaction : public BaseTransaction {
public:
    static PassRefPtr<FileTransaction> create(UrlLoader*, UrlRequestInfo*);

    void onHeadersReceived() override { }

private:
    FileTransaction(UrlLoader*, UrlRequestInfo*);
    UrlResponseHeaderInfo* createResponseHeaderInfo() override;
    int issueRequest() override;
};

} // namespace WebCore
