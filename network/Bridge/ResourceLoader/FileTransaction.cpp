#include "network/Bridge/ResourceLoader/FileTransaction.h"

#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"

namespace WebCore {

FileTransaction::FileTransaction(UrlLoader* loader, UrlRequestInfo* request)
    : BaseTransaction(loader, request)
{
}

PassRefPtr<FileTransaction> FileTransaction::create(UrlLoader* loader, UrlRequestInfo* request)
{
    return adoptRef(new FileTransaction(loader, request));
}

UrlResponseHeaderInfo* FileTransaction::createResponseHeaderInfo()
{
    UrlResponseHeaderInfo* info = new UrlResponseHeaderInfo;
    if (!info)
        return nullptr;
    info->m_requestId = request()->m_requestId;
    info->m_mainResource = request()->m_mainResource;
    info->setRequestedURL(request()->url());
    return info;
}

// 1 when the request manager refused the request, which would otherwise never be answered.
int FileTransaction::issueRequest() { return TransactionManager::enqueueOrRequest(this) ? 0 : 1; }

} // namespace WebCore
