/*
 * Turns the engine's cancel into a cancel of the numbered request in the frame's loader.
 */
#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"

#include "network/Bridge/ResourceLoader/IContentListener.h"
#include "network/Bridge/ResourceLoader/WebKitLoader.h"

namespace WebCore {

BridgeResourceHandle::BridgeResourceHandle(WebKitLoader* loader, const ResourceRequest& request, ResourceHandleClient* client)
    : ResourceHandle(request, client)
    , m_loader(loader)
{
}

PassRefPtr<BridgeResourceHandle> BridgeResourceHandle::create(WebKitLoader* loader, const ResourceRequest& request, ResourceHandleClient* client)
{
    return adoptRef(new BridgeResourceHandle(loader, request, client));
}

void BridgeResourceHandle::cancel()
{
    RefPtr<BridgeResourceHandle> protect(this);
    clearClient();
    // The pointer is cleared before the call, so a cancel that comes back in from the loader does
    // nothing. An id still at -1 means there is no request to stop.
    WebKitLoader* loader = m_loader;
    m_loader = nullptr;
    if (loader && m_requestId >= 0)
        loader->cancel(m_requestId, IContentListener::Cancelled);
}

} // namespace WebCore
