/*
 * Keeps the running transactions in a list, starts them, and forwards their reports to the content
 * dispatcher under the request id. A transaction is listed before it starts, so a report made
 * during start() already finds it there. It leaves the list on completion, error, failed start or
 * detach. The paths that end a transaction hold references to the objects they still need, because
 * dropping the entry or calling the dispatcher may release the last other one.
 */
#include "network/Bridge/ResourceLoader/UrlLoader.h"

#include "network/Bridge/ResourceLoader/BaseTransaction.h"
#include "network/Bridge/ResourceLoader/ContentDispatcher.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"

#include <algorithm>

namespace WebCore {

UrlLoader::UrlLoader(ContentDispatcher* dispatcher)
    : m_contentDispatcher(dispatcher)
{
}

UrlLoader::~UrlLoader() = default;

int UrlLoader::load(UrlRequestInfo* request)
{
    RefPtr<UrlLoader> protect(this);
    RefPtr<BaseTransaction> transaction = createTransaction(request);
    if (!transaction) {
        // Without a transaction nothing has taken ownership of the request, so it is freed here.
        delete request;
        return 1;
    }
    m_transactions.push_back(transaction);
    int result = transaction->start();
    // A failed start may already have removed the transaction through onError();
    // removeTransaction() ignores one it does not find.
    if (result)
        removeTransaction(transaction.get());
    return result;
}

BaseTransaction* UrlLoader::transactionFor(int32_t requestId) const
{
    for (const auto& transaction : m_transactions) {
        if (transaction->request()->m_requestId == requestId)
            return transaction.get();
    }
    return nullptr;
}

void UrlLoader::cancel(int32_t requestId, int reason)
{
    // Holds the transaction while cancel() reports completion and takes it off the list.
    RefPtr<BaseTransaction> transaction = transactionFor(requestId);
    if (transaction && !transaction->hasEnded())
        transaction->cancel(reason);
}

int UrlLoader::cancelAll(int reason)
{
    if (m_transactions.empty())
        return 2;
    RefPtr<UrlLoader> protect(this);
    // Takes the front entry afresh each round, since cancelling erases from the vector and would
    // invalidate an iterator.
    while (!m_transactions.empty()) {
        RefPtr<BaseTransaction> transaction = m_transactions.front();
        if (!transaction->hasEnded())
            transaction->cancel(reason);
        // Cancelling reports completion, which removes it; an ended one is removed here.
        removeTransaction(transaction.get());
    }
    return 0;
}

bool UrlLoader::detach(int32_t requestId, int32_t& requestManagerId)
{
    RefPtr<BaseTransaction> transaction = transactionFor(requestId);
    if (!transaction)
        return false;
    // The id is read before releaseRequest() gives the request up.
    requestManagerId = transaction->requestManagerId();
    // The request keeps running for its new owner: the transaction no longer stops it.
    transaction->releaseRequest();
    removeTransaction(transaction.get());
    return true;
}

void UrlLoader::removeTransaction(BaseTransaction* transaction)
{
    auto it = std::find_if(m_transactions.begin(), m_transactions.end(), [transaction](const RefPtr<BaseTransaction>& t) { return t.get() == transaction; });
    if (it == m_transactions.end())
        return;
    // Keeps the transaction past the erase, so a last release happens only once the vector is
    // consistent again.
    RefPtr<BaseTransaction> released = *it;
    m_transactions.erase(it);
}

void UrlLoader::onHeader(BaseTransaction* transaction, UrlResponseInfo* response)
{
    m_contentDispatcher->header(transaction->request()->m_requestId, response);
}

void UrlLoader::onData(BaseTransaction* transaction, UrlResponseInfo* response)
{
    m_contentDispatcher->data(transaction->request()->m_requestId, response);
}

void UrlLoader::onComplete(BaseTransaction* transaction, UrlResponseInfo* response, int reason)
{
    RefPtr<UrlLoader> protect(this);
    RefPtr<ContentDispatcher> dispatcher = m_contentDispatcher;
    // The dispatcher is told before the removal, which may drop the list's last reference to the
    // transaction.
    dispatcher->complete(transaction->request()->m_requestId, response, reason);
    removeTransaction(transaction);
}

void UrlLoader::onError(BaseTransaction* transaction, int code)
{
    RefPtr<UrlLoader> protect(this);
    RefPtr<ContentDispatcher> dispatcher = m_contentDispatcher;
    dispatcher->error(transaction->request()->m_requestId, code);
    removeTransaction(transaction);
}

} // namespace WebCore
