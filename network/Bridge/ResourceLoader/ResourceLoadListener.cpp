/*
 * Relays a subresource's headers, chunks and end to the engine client, and does nothing once that
 * client is gone. Unlike the main resource's listener it doesn't judge the HTTP status: a 404 with
 * an empty body still finishes normally, and only request manager errors fail the load. The bridge
 * is not told of the end.
 */
#include "network/Bridge/ResourceLoader/ResourceLoadListener.h"

#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"
#include "network/Bridge/ResourceLoader/LoadErrors.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseInfo.h"

namespace WebCore {

ResourceLoadListener::ResourceLoadListener(WebKitLoader* loader, BridgeResourceHandle* handle)
    : IContentListener(loader, handle)
{
}

PassRefPtr<ResourceLoadListener> ResourceLoadListener::create(WebKitLoader* loader, BridgeResourceHandle* handle)
{
    return adoptRef(new ResourceLoadListener(loader, handle));
}

void ResourceLoadListener::Header(int32_t, UrlResponseInfo* response)
{
    RefPtr<IContentListener> protect(this);
    UrlResponseHeaderInfo* info = response->headerInfo();
    // A false result means the engine cancelled at the redirect, so no response may follow. The
    // client is checked last because the redirect report can make it go away.
    if (!info || !reportRedirect(*info) || !client())
        return;
    client()->didReceiveResponse(m_handle.get(), buildResponse(*info, String("")));
}

void ResourceLoadListener::Response(int32_t, UrlResponseInfo* response)
{
    RefPtr<IContentListener> protect(this);
    if (!client() || response->dataLength() <= 0)
        return;
    // The client gets the running total including this chunk: chunks of 1000 and 500 bytes report
    // 1000, then 1500.
    m_received += response->dataLength();
    client()->didReceiveData(m_handle.get(), reinterpret_cast<const char*>(response->data()), response->dataLength(), m_received);
}

void ResourceLoadListener::Complete(int32_t, UrlResponseInfo*, int reason)
{
    RefPtr<IContentListener> protect(this);
    // A cancelled load ends silently, with neither a finish nor a failure sent to the client.
    if (reason == Cancelled || !client())
        return;
    client()->didFinishLoading(m_handle.get());
}

void ResourceLoadListener::Error(int32_t, int code)
{
    RefPtr<IContentListener> protect(this);
    if (!client())
        return;
    // The failing URL is read from the handle's request at this point, whereas the main resource's
    // listener keeps its own copy.
    client()->didFail(m_handle.get(), ResourceError(String(""), LoadErrors::fromRequestManager(code), m_handle->request().url().string(), String("")));
}

} // namespace WebCore
