/*
 * Takes one request from its creation to a single end state and tells the observing loader about
 * it. Data enters at onDataReceived and goes through deliverData, which lends the bytes to the
 * shared response record while the observer runs. The end comes through complete, fail or cancel,
 * each of which sets Ended before it calls the observer, so a nested cancel or fail reports
 * nothing more.
 */
#include "network/Bridge/ResourceLoader/BaseTransaction.h"

#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Bridge/ResourceLoader/UrlLoader.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseInfo.h"

#include <cstring>

namespace WebCore {

BaseTransaction::BaseTransaction(UrlLoader* loader, UrlRequestInfo* request)
    : m_observer(loader)
    , m_request(request)
    , m_response(new UrlResponseInfo)
{
    m_response->m_request = request;
    // Kept as an offset into the request's URL: in "a/b#top" the '#' is at 3, so m_fragment is 4
    // and urlFragment gives "top". Without a '#' it stays -1 and the answer is null.
    if (const char* hash = std::strchr(request->url(), '#'))
        m_fragment = static_cast<int>(hash + 1 - request->url());
}

BaseTransaction::~BaseTransaction()
{
    // A transaction that goes away mid-request stops it: nothing may call back into it.
    TransactionManager::cancel(this);
}

const char* BaseTransaction::urlFragment() const { return m_fragment < 0 ? nullptr : m_request->url() + m_fragment; }

UrlResponseHeaderInfo* BaseTransaction::headerInfo()
{
    if (!m_response->headerInfo())
        m_response->setHeaderInfo(createResponseHeaderInfo());
    return m_response->headerInfo();
}

void BaseTransaction::cancel(int reason)
{
    RefPtr<BaseTransaction> protect(this);
    m_cancelled = true;
    // Done even for an ended transaction; only the report below depends on the state.
    TransactionManager::cancel(this);
    if (m_state == Ended)
        return;
    m_state = Ended;
    // Reason 0 is replaced by 1, so a cancelled transaction does not report code 0.
    m_observer->onComplete(this, m_response.get(), reason ? reason : 1);
}

void BaseTransaction::onDataReceived(const unsigned char* data, int32_t length)
{
    m_pendingData = data;
    m_pendingLength = length;
    deliverData();
}

void BaseTransaction::deliverData()
{
    m_state = DataPending;
    m_response->m_data = m_pendingData;
    m_response->m_dataLength = m_pendingLength;
    m_pendingData = nullptr;
    m_pendingLength = 0;
    m_observer->onData(this, m_response.get());
    // The bytes are lent for the length of onData only; an observer that needs them later must
    // copy them.
    m_response->m_data = nullptr;
    m_response->m_dataLength = 0;
}

void BaseTransaction::complete(int code)
{
    RefPtr<BaseTransaction> protect(this);
    m_state = Ended;
    m_observer->onComplete(this, m_response.get(), code);
}

void BaseTransaction::fail(int code)
{
    RefPtr<BaseTransaction> protect(this);
    if (m_state == Ended)
        return;
    m_state = Ended;
    m_observer->onError(this, code);
}

UrlResponseHeaderInfo* BaseTransaction::newResponseHeaderInfo() const
{
    UrlResponseHeaderInfo* info = new UrlResponseHeaderInfo;
    if (!info)
        return nullptr;
    info->m_requestId = request()->m_requestId;
    info->m_mainResource = request()->m_mainResource;
    info->setRequestedURL(request()->url());
    return info;
}

} // namespace WebCore
