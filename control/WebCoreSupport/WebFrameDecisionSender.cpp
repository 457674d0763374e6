/*
 * Passes the host's answer to the loader client, unless that was invalidated, and frees the sender
 * in either case.
 */
#include "control/WebCoreSupport/WebFrameDecisionSender.h"

#include "control/WebCoreSupport/WebFrameLoaderClient.h"

namespace WebControl {

void WebFrameDecisionSender::answer(int8_t decision)
{
    WebFrameLoaderClient* client = m_client;
    m_client = nullptr;
    if (client)
        client->decide(this, static_cast<WebFrameLoaderClient::Decision>(decision));
    delete this;
}

} // namespace WebControl
