/*
 * The one-shot answer to the data-connection question.
 */
#include "network/URILoader/UrlLoaderPDPContextSender.h"

#include "platform/QVBalDebug.h"

namespace URILoader {

// Keeps a client id and a continuation until the answer comes, then calls the continuation with
// both; answering destroys the object, so it must come from new and be answered at most once.
UrlLoaderPDPContextSender::UrlLoaderPDPContextSender(int32_t clientId, PDPContinuation continuation)
    : m_clientId(clientId)
    , m_continuation(continuation)
{
}

UrlLoaderPDPContextSender::~UrlLoaderPDPContextSender() = default;

/* Passes the answer on and deletes the sender; 1. */
int32_t UrlLoaderPDPContextSender::DeactivateOtherPDPContext(int32_t release)
{
    QVBalDebug(QVBAL_TRACE_NET, "UrlLoaderPDPContextSender::DeactivateOtherPDPContext Called [%s] !! \n",
        release ? "TRUE" : "FALSE");
    // Both members are copied to locals because they cannot be read after the delete below.
    PDPContinuation continuation = m_continuation;
    int32_t clientId = m_clientId;
    delete this;
    // With a null continuation the sender is still used up and the result is still 1.
    if (continuation)
        continuation(clientId, release);
    else
        QVBalDebug(QVBAL_TRACE_ERROR, "UrlLoaderPDPContextSender::DeactivateOtherPDPContext No Callback function !! \n");
    return URILOADER_OK;
}

} // namespace URILoader
