/*
 * Sends a request through the transaction manager and prepares its header record for the loader.
 * When headers arrive, type, location and length are copied from the header map into the record,
 * and then the observer is told. The request manager's id is mirrored into the response, so
 * receivers of the response can read it there.
 */
#include "network/Bridge/ResourceLoader/HttpTransaction.h"

#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Bridge/ResourceLoader/UrlLoader.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseInfo.h"

#include <cstdlib>

namespace WebCore {

HttpTransaction::HttpTransaction(UrlLoader* loader, UrlRequestInfo* request)
    : BaseTransaction(loader, request)
{
}

PassRefPtr<HttpTransaction> HttpTransaction::create(UrlLoader* loader, UrlRequestInfo* request)
{
    return adoptRef(new HttpTransaction(loader, request));
}

void HttpTransaction::setRequestManagerId(int32_t id)
{
    BaseTransaction::setRequestManagerId(id);
    response()->m_requestManagerId = id;
}

// Content-Length as a whole number of bytes; 0 when absent or not a number.
static double contentLength(const String& value)
{
    // The whole text must parse: "1024" gives 1024 and "12.7" is cut to 12, while "12 bytes"
    // leaves text at end and gives 0, as does "-5".
    CString text = value.stripWhiteSpace().latin1();
    if (!text.length())
        return 0;
    char* end = nullptr;
    double length = std::strtod(text.data(), &end);
    if (*end || length < 0)
        return 0;
    return static_cast<double>(static_cast<long long>(length));
}

void HttpTransaction::onHeadersReceived()
{
    // The observer may drop its reference to this transaction during onHeader.
    RefPtr<BaseTransaction> protect(this);
    UrlResponseHeaderInfo* info = headerInfo();
    if (!info)
        return;
    const HTTPHeaderMap& headers = info->headerMap();
    info->setMimeType(headers.get("Content-type").latin1().data());
    info->setContentLocation(headers.get("Content-Location").latin1().data());
    info->m_expectedContentLength = contentLength(headers.get("Content-Length"));
    m_observer->onHeader(this, response());
}

UrlResponseHeaderInfo* HttpTransaction::createResponseHeaderInfo()
{
    UrlResponseHeaderInfo* info = newResponseHeaderInfo();
    // The response URL starts as the request's URL, in addition to the requested URL that
    // newResponseHeaderInfo has set.
    if (info)
        info->setURL(request()->url());
    return info;
}

// 0 means sent or queued; 1 tells the caller of start that the request was refused.
int HttpTransaction::issueRequest() { return TransactionManager::enqueueOrRequest(this) ? 0 : 1; }

} // namespace WebCore
