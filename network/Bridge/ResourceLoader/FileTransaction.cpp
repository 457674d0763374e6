#include "network/Bridge/ResourceLoader/FileTransaction.h"

#include "network/Bridge/ResourceLoader/TransactionManager.h"

namespace WebCore {

FileTransaction::FileTransaction(UrlLoader* loader, UrlRequestInfo* request)
    : BaseTransaction(loader, request)
{
}

PassRefPtr<FileTransaction> FileTransaction::create(UrlLoader* loader, UrlRequestInfo* request)
{
    return adoptRef(new FileTransaction(loader, request));
}

// Saved pages leave the response URL empty.
UrlResponseHeaderInfo* FileTransaction::createResponseHeaderInfo() { return newResponseHeaderInfo(); }

// 1 when the request manager refused the request, which would otherwise never be answered.
int FileTransaction::issueRequest() { return TransactionManager::enqueueOrRequest(this) ? 0 : 1; }

} // namespace WebCore
