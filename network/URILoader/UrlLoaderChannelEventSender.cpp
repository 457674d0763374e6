/*
 * The one-shot answer to a channel's question.
 */
#include "network/URILoader/UrlLoaderChannelEventSender.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <string.h>

namespace URILoader {

UrlLoaderChannelEventSender::UrlLoaderChannelEventSender(int32_t clientId, int32_t reqId,
    QVBRmPasswordContinuation continuation, IAuthInformation* info)
    : m_clientId(clientId)
    , m_reqId(reqId)
    , m_location(0)
    , m_authContinuation(continuation)
    , m_redirectContinuation(0)
    , m_ownedInfo(info)
{
}

UrlLoaderChannelEventSender::UrlLoaderChannelEventSender(int32_t clientId, int32_t reqId, void* location,
    QVBRmRedirectContinuation continuation)
    : m_clientId(clientId)
    , m_reqId(reqId)
    , m_location(location)
    , m_authContinuation(0)
    , m_redirectContinuation(continuation)
    , m_ownedInfo(0)
{
}

UrlLoaderChannelEventSender::~UrlLoaderChannelEventSender()
{
    delete m_ownedInfo;
}

/* Follows or refuses the redirect and deletes the sender; 1 when followed, 0 when refused,
 * -4 (sender kept) when this sender asks no redirect question. */
int32_t UrlLoaderChannelEventSender::OnContinueRedirect(int32_t follow)
{
    if (!m_redirectContinuation) {
        QVBalDebug(QVBAL_TRACE_ERROR, "UrlLoaderChannelEventSender::OnContinueRedirect No Callback function !! \n");
        return URILOADER_BAD_ARGUMENT;
    }
    QVBalDebug(QVBAL_TRACE_NET, " UrlLoaderChannelEventSender::OnContinueRedirect Called [%s] !! \n",
        follow ? "TRUE" : "FALSE");
    m_redirectContinuation(m_clientId, m_reqId, m_location, follow ? 1 : 0);
    delete this;
    return follow ? 1 : 0;
}

/* Frees a platform-heap text after overwriting it. */
static void wipeText(char* text)
{
    if (!text)
        return;
    memset(text, 0, strlen(text));
    QVBalMemFree(text);
}

/* Cancels the challenge or answers it with the user name and password of `info`, then deletes
 * the sender; 1, or -4 (sender kept) without auth information. */
int32_t UrlLoaderChannelEventSender::OnContinueAuthentication(int32_t cancel, IAuthInformation* info)
{
    QVBalDebug(QVBAL_TRACE_NET, " UrlLoaderChannelEventSender::OnContinueAuthentication Called [%s] !! \n",
        cancel ? "TRUE" : "FALSE");
    if (!info) {
        QVBalDebug(QVBAL_TRACE_ERROR, "UrlLoaderChannelEventSender::OnContinueAuthentication No AuthInfo !! \n");
        return URILOADER_BAD_ARGUMENT;
    }
    if (!m_authContinuation) {
        QVBalDebug(QVBAL_TRACE_ERROR,
            "UrlLoaderChannelEventSender::OnContinueAuthentication No Callback function !! \n");
        delete this;
        return URILOADER_OK;
    }
    QVBRmPasswordContinuation continuation = m_authContinuation;
    int32_t clientId = m_clientId;
    int32_t reqId = m_reqId;
    if (cancel) {
        delete this;
        continuation(clientId, reqId, cancel, 0, 0);
        return URILOADER_OK;
    }
    char* userName = 0;
    char* password = 0;
    info->GetUserName(&userName);
    info->GetPassword(&password);
    /* `info` may be the form this sender owns: read it before the sender goes. */
    delete this;
    continuation(clientId, reqId, 0, userName, password);
    wipeText(userName);
    wipeText(password);
    return URILOADER_OK;
}

} // namespace URILoader
