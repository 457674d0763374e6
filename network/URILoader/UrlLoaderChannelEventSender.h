/*
 * The one-shot answer to a channel's question (credentials or a redirect): it hands the
 * answer to the request manager's continuation and deletes itself.
 */
#ifndef URILOADER_URL_LOADER_CHANNEL_EVENT_SENDER_H
#define URILOADER_URL_LOADER_CHANNEL_EVENT_SENDER_H

#include "network/RequestMgr/QVBRm.h"
#include "qvb/URILoader.h"

namespace URILoader {

class UrlLoaderChannelEventSender : public IChannelEventSender {
public:
    /* An authentication question; the sender owns `info` (the pre-filled answer form). */
    UrlLoaderChannelEventSender(int32_t clientId, int32_t reqId, QVBRmPasswordContinuation, IAuthInformation* info);
    /* A redirect question for the location text. */
    UrlLoaderChannelEventSender(int32_t clientId, int32_t reqId, void* location, QVBRmRedirectContinuation);
    ~UrlLoaderChannelEventSender() override;

    int32_t OnContinueRedirect(int32_t follow) override;
    int32_t OnContinueAuthentication(int32_t cancel, IAuthInformation* info) override;

private:
    int32_t m_clientId;
    int32_t m_reqId;
    void* m_location;
    QVBRmPasswordContinuation m_authContinuation;
    QVBRmRedirectContinuation m_redirectContinuation;
    IAuthInformation* m_ownedInfo;
};

} // namespace URILoader

#endif
