/*
 * The one-shot answer to the question whether another application's data connection may be
 * taken over; it hands the answer to the request manager and deletes itself.
 */
#ifndef URILOADER_URL_LOADER_PDP_CONTEXT_SENDER_H
#define URILOADER_URL_LOADER_PDP_CONTEXT_SENDER_H

#include "qvb/URILoader.h"

namespace URILoader {

typedef int (*PDPContinuation)(int32_t clientId, int32_t release);

class UrlLoaderPDPContextSender final : public IPDPContextSender {
public:
    UrlLoaderPDPContextSender(int32_t clientId, PDPContinuation);
    ~UrlLoaderPDPContextSender();

    int32_t DeactivateOtherPDPContext(int32_t release) override;

private:
    int32_t m_clientId;
    PDPContinuation m_continuation;
};

} // namespace URILoader

#endif
