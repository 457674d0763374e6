/*
 * Joins the two directions of a frame's loading: requests go out through the request dispatcher,
 * and answers come back through the content dispatcher to the listener registered under the
 * request id. Calls that name an engine client first look up its listener, then that listener's
 * id, and go on by id.
 */
#include "network/Bridge/ResourceLoader/WebKitLoader.h"

#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"
#include "network/Bridge/ResourceLoader/ContentDispatcher.h"
#include "network/Bridge/ResourceLoader/IContentListener.h"
#include "network/Bridge/ResourceLoader/RequestDispatcher.h"
#include "network/Bridge/ResourceLoader/UrlLoader.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"

namespace WebCore {

WebKitLoader::WebKitLoader(WebKitBridge* bridge)
    : m_bridge(bridge)
    , m_contentDispatcher(ContentDispatcher::create())
    , m_requestDispatcher(new RequestDispatcher(this, m_contentDispatcher.get()))
{
}

WebKitLoader::~WebKitLoader()
{
    // Runs in the destructor body, while both dispatchers still exist to carry the cancellations.
    cancelAll(IContentListener::Cancelled);
}

int WebKitLoader::load(UrlRequestInfo* request, IContentListener* listener, bool& taken)
{
    RefPtr<IContentListener> protect(listener);
    UrlLoader* loader = nullptr;
    int32_t requestId = -1;
    int result = m_requestDispatcher->load(request, loader, requestId);
    // A result of 0 without a loader is not taken either; the caller tells that case apart by the
    // code.
    taken = loader && !result;
    // A loader that was given the request owns it even when its result is not 0, so only a request
    // without a loader is deleted here.
    if (!loader)
        delete request;
    if (!taken)
        return result;
    // The id is known only after the dispatch, so the handle and the listener get it here.
    listener->handle()->setRequestId(requestId);
    m_contentDispatcher->add(requestId, listener);
    return 0;
}

void WebKitLoader::cancel(int32_t requestId, int reason)
{
    m_requestDispatcher->cancel(requestId, reason);
}

void WebKitLoader::cancel(ResourceHandleClient* client, int reason)
{
    IContentListener* listener = m_contentDispatcher->findByClient(client);
    if (listener)
        cancel(m_contentDispatcher->requestIdOf(listener), reason);
}

void WebKitLoader::cancelAll(int reason)
{
    m_requestDispatcher->cancelAll(reason);
}

int WebKitLoader::detach(ResourceHandleClient* client, int32_t& requestManagerId)
{
    IContentListener* listener = m_contentDispatcher->findByClient(client);
    if (!listener)
        return 1;
    return m_requestDispatcher->detach(m_contentDispatcher->requestIdOf(listener), requestManagerId) ? 0 : 1;
}

} // namespace WebCore
