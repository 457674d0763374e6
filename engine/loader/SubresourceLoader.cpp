/*
 * Extends the base loader with a second listener and with registration at the document loader,
 * which lasts from creation to release. Redirects and data go to the base class first, so that a
 * load it ends is not passed on, while a response goes to the client first. At every end the
 * client is taken out of its member before the base class runs and gets one last call afterwards.
 */
#include "engine/loader/SubresourceLoader.h"

#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/loader/SubresourceLoaderClient.h"
#include "engine/page/Frame.h"

namespace WebCore {

SubresourceLoader::SubresourceLoader(Frame* frame, SubresourceLoaderClient* client)
    : ResourceLoader(frame)
    , m_client(client)
{
}

SubresourceLoader::~SubresourceLoader() = default;

PassRefPtr<SubresourceLoader> SubresourceLoader::create(Frame* frame, SubresourceLoaderClient* client, const ResourceRequest& request)
{
    // The constructor takes over the active document loader, so a frame without one cannot start a
    // load.
    if (!frame || !frame->loader()->activeDocumentLoader())
        return nullptr;
    FrameLoader* frameLoader = frame->loader();
    if (frameLoader->state() == FrameStateProvisional && !frameLoader->documentLoader())
        return nullptr;
    ResourceRequest newRequest = request;
    // A user agent set by the caller is kept; the frame's own fills in when there is none.
    if (newRequest.httpUserAgent().isEmpty())
        newRequest.setHTTPUserAgent(frameLoader->userAgent(request.url()));
    RefPtr<SubresourceLoader> loader = adoptRef(new SubresourceLoader(frame, client));
    DocumentLoader* documentLoader = loader->documentLoader();
    // Registered before load(), because a load that fails at once already removes itself through
    // releaseResources().
    if (documentLoader)
        documentLoader->addSubresourceLoader(loader.get());
    if (!loader->load(newRequest)) {
        // The failure has been reported to the client already.
        return nullptr;
    }
    return loader.release();
}

void SubresourceLoader::releaseResources()
{
    RefPtr<SubresourceLoader> protect(this);
    // Has to come before the base class call, which clears documentLoader(). Removal may give up a
    // reference to this object, hence the protection above.
    if (DocumentLoader* documentLoader = this->documentLoader())
        documentLoader->removeSubresourceLoader(this);
    ResourceLoader::releaseResources();
}

void SubresourceLoader::willSendRequest(ResourceRequest& request, const ResourceResponse& redirectResponse)
{
    RefPtr<SubresourceLoader> protect(this);
    ResourceLoader::willSendRequest(request, redirectResponse);
    // The first request is not passed on, as its response is null: the client hears of redirects
    // alone.
    if (!reachedTerminalState() && m_client && !redirectResponse.isNull())
        m_client->willSendRequest(this, request, redirectResponse);
}

void SubresourceLoader::didReceiveResponse(const ResourceResponse& response)
{
    RefPtr<SubresourceLoader> protect(this);
    // A response without an address of its own is judged by the address that was asked for.
    const KURL& url = response.url().isEmpty() ? request().url() : response.url();
    if (url.protocolIs("http") && frameLoader() && frameLoader()->client())
        frameLoader()->client()->setSecureState(nullptr, false);
    if (m_client)
        m_client->didReceiveResponse(this, response);
    // The client may have cancelled the load in its call, and the base class must not report a
    // response after that.
    if (reachedTerminalState())
        return;
    ResourceLoader::didReceiveResponse(response);
}

void SubresourceLoader::didReceiveData(const char* data, int length, long long lengthReceived, bool allAtOnce)
{
    RefPtr<SubresourceLoader> protect(this);
    ResourceLoader::didReceiveData(data, length, lengthReceived, allAtOnce);
    // The base class may have cancelled for want of memory. The client has then had its didFail
    // and gets no data after it.
    if (m_client && !reachedTerminalState())
        m_client->didReceiveData(this, data, length);
}

void SubresourceLoader::didFinishLoading()
{
    if (isCancelled() || reachedTerminalState())
        return;
    RefPtr<SubresourceLoader> protect(this);
    SubresourceLoaderClient* client = m_client;
    // With the member cleared, nothing that happens in the base class reaches the client early.
    // The last call comes after the release, when frame() and resourceData() are null, so a client
    // has to gather its data as it arrives.
    m_client = nullptr;
    ResourceLoader::didFinishLoading();
    if (client)
        client->didFinishLoading(this);
}

void SubresourceLoader::didFail(const ResourceError& error)
{
    if (isCancelled() || reachedTerminalState())
        return;
    RefPtr<SubresourceLoader> protect(this);
    SubresourceLoaderClient* client = m_client;
    // Cleared for the same reason as on success: one final call, made from the local copy.
    m_client = nullptr;
    ResourceLoader::didFail(error);
    if (client)
        client->didFail(this, error);
}

void SubresourceLoader::cancel(const ResourceError& error)
{
    // A second cancel during a running one gets past this test, but then finds no client and the
    // base class returns at once.
    if (reachedTerminalState())
        return;
    RefPtr<SubresourceLoader> protect(this);
    SubresourceLoaderClient* client = m_client;
    m_client = nullptr;
    ResourceLoader::cancel(error);
    // The frame is gone by now, so cancelledError() builds the error itself.
    if (client)
        client->didFail(this, error.isNull() ? cancelledError() : error);
}

} // namespace WebCore
