/*
 * Loads a frame's main document, from the network or from substitute data, in one sequence:
 * request, response, content policy answer, bytes, finish. While the policy answer is awaited,
 * bytes and the end of the body are held back, then replayed in that order if the content is to be
 * used. Failure and cancellation both end in receivedError, which tells the document loader first
 * and the frame's loader second. Callbacks may end the load at many points, hence the repeated
 * terminal state checks and the references that keep this object alive.
 */
#include "engine/loader/MainResourceLoader.h"

#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/HTTPParsers.h"
#include "engine/platform/network/ResourceHandle.h"

namespace WebCore {

PassRefPtr<MainResourceLoader> MainResourceLoader::create(Frame* frame) { return adoptRef(new MainResourceLoader(frame)); }

MainResourceLoader::MainResourceLoader(Frame* frame)
    : ResourceLoader(frame)
    , m_dataLoadTimer(this, &MainResourceLoader::handleDataLoadNow)
{
    // The document loader keeps the bytes itself.
    setShouldBufferData(false);
    m_documentLoader = frame->loader()->provisionalDocumentLoader() ? frame->loader()->provisionalDocumentLoader() : frame->loader()->activeDocumentLoader();
}

MainResourceLoader::~MainResourceLoader() = default;

void MainResourceLoader::releaseResources()
{
    // Stopped first, so that a queued delivery of substitute data cannot fire once the load has
    // let go of its resources.
    m_dataLoadTimer.stop();
    ResourceLoader::releaseResources();
}

bool MainResourceLoader::load(const ResourceRequest& request, const SubstituteData& substituteData)
{
    RefPtr<MainResourceLoader> protect(this);
    m_substituteData = substituteData;
    m_initialRequest = request;
    ResourceRequest newRequest = request;
    if (newRequest.httpUserAgent().isEmpty() && frameLoader())
        newRequest.setHTTPUserAgent(frameLoader()->userAgent(newRequest.url()));
    if (m_substituteData.isValid()) {
        // Substitute data comes back from the event loop, as a network answer would.
        ResourceLoader::willSendRequest(newRequest, ResourceResponse());
        if (reachedTerminalState())
            return false;
        // Stored before the timer starts, because handleDataLoadNow takes the address from
        // m_request when the substitute data names no failing URL.
        m_request = newRequest;
        m_dataLoadTimer.startOneShot(0);
        return true;
    }
    return loadNow(newRequest);
}

bool MainResourceLoader::loadNow(ResourceRequest& request)
{
    RefPtr<MainResourceLoader> protect(this);
    // A failure inside load ends this loader; the protection keeps it until we return.
    return ResourceLoader::load(request) && !reachedTerminalState();
}

void MainResourceLoader::handleDataLoadNow(Timer<MainResourceLoader>*)
{
    RefPtr<MainResourceLoader> protect(this);
    // Content that stands in for a failed page is reported under the address that failed.
    KURL url = m_substituteData.failingURL().isEmpty() ? m_request.url() : m_substituteData.failingURL();
    SharedBuffer* content = m_substituteData.content();
    ResourceResponse response(url, m_substituteData.mimeType(), content ? content->size() : 0, m_substituteData.textEncoding(), String(""));
    // Substitute data passes the content policy too. If the answer comes later, the bytes and the
    // finish below are queued by didReceiveData and didFinishLoading.
    didReceiveResponse(response);
    if (reachedTerminalState())
        return;
    // Empty content skips this step but still finishes below, so an empty document completes.
    if (content && content->size())
        didReceiveData(content->data(), content->size(), content->size(), true);
    if (reachedTerminalState())
        return;
    didFinishLoading();
}

void MainResourceLoader::willSendRequest(ResourceRequest& newRequest, const ResourceResponse& redirectResponse)
{
    RefPtr<MainResourceLoader> protect(this);
    FrameLoader* loader = frameLoader();
    if (!loader)
        return;
    ResourceLoader::willSendRequest(newRequest, redirectResponse);
    // A null redirect response marks a first request, as load passes for substitute data; the
    // policy question below is for redirects.
    if (reachedTerminalState() || redirectResponse.isNull())
        return;
    // A redirect is a new navigation for the policy, and is reported as such.
    if (m_documentLoader)
        m_documentLoader->setRequest(newRequest);
    loader->client()->dispatchDidReceiveServerRedirectForProvisionalLoad();
    // The lambda holds its own reference, so this loader outlives the question however late the
    // answer comes.
    loader->checkNavigationPolicy(newRequest, [protect](const ResourceRequest& request, bool shouldContinue) {
        protect->continueAfterNavigationPolicy(request, shouldContinue);
    });
}

void MainResourceLoader::continueAfterNavigationPolicy(const ResourceRequest& request, bool shouldContinue)
{
    // Approval needs no action, as nothing was held back for it; a refusal cancels. Without a
    // frame loader the error is null, and cancel puts the cancelled error in its place.
    if (!shouldContinue && !reachedTerminalState())
        cancel(frameLoader() ? frameLoader()->client()->interruptForPolicyChangeError(request) : ResourceError());
}

void MainResourceLoader::didReceiveResponse(const ResourceResponse& response)
{
    RefPtr<MainResourceLoader> protect(this);
    FrameLoader* loader = frameLoader();
    if (!loader || reachedTerminalState())
        return;
    m_pendingResponse = response;
    // Raised before the question is asked, because the client may answer inside checkContentPolicy
    // and an answer that finds the flag down is ignored.
    m_waitingForContentPolicy = true;
    // The client's policy question may read the response's header fields.
    if (m_documentLoader)
        m_documentLoader->setResponse(response);
    loader->checkContentPolicy(response.mimeType(), [protect](PolicyAction action) { protect->continueAfterContentPolicy(action); });
}

void MainResourceLoader::continueAfterContentPolicy(PolicyAction action)
{
    // Drops a repeated or late answer: the first answer lowers the flag, and so does cancel.
    if (!m_waitingForContentPolicy || reachedTerminalState())
        return;
    RefPtr<MainResourceLoader> protect(this);
    m_waitingForContentPolicy = false;
    FrameLoader* loader = frameLoader();
    const ResourceResponse response = m_pendingResponse;
    switch (action) {
    case PolicyUse:
        // An empty type is let through even when the client cannot show it; a named type must be
        // showable.
        if (!loader->client()->canShowMIMEType(response.mimeType()) && !response.mimeType().isEmpty()) {
            // The client gets the specific reason here, while the load itself ends with the
            // interruption error.
            loader->client()->dispatchUnableToImplementPolicy(loader->client()->cannotShowMIMETypeError(response));
            cancel(loader->client()->interruptForPolicyChangeError(m_request));
            return;
        }
        break;
    case PolicyDownload:
        // The transfer goes to the download; the frame stays as it was.
        if (mayDownload(response))
            loader->client()->download(m_handle.get(), m_request, m_initialRequest, response);
        if (m_handle)
            m_handle->clearClient();
        // Detached and dropped before cancel, so that cancelling finds no handle here and leaves
        // the transfer to the download.
        m_handle = nullptr;
        cancel(loader->client()->interruptForPolicyChangeError(m_request));
        return;
    case PolicyIgnore:
        cancel(loader->client()->interruptForPolicyChangeError(m_request));
        return;
    }
    if (m_documentLoader)
        m_documentLoader->setResponse(response);
    // The base class handles the response before any queued byte is replayed, keeping the order of
    // an undelayed load.
    ResourceLoader::didReceiveResponse(response);
    if (reachedTerminalState())
        return;
    deliverPendingData();
}

// A redirect answer (302, or a Refresh header that parses) leads elsewhere: its body is not
// what the user chose to download.
bool MainResourceLoader::mayDownload(const ResourceResponse& response)
{
    if (response.httpStatusCode() == 302)
        return false;
    String refresh = response.httpHeaderField("Refresh");
    double delay = 0;
    String url;
    // Only whether the field parses matters; delay and url are discarded. A 200 answer without the
    // field may be downloaded, while one with "0; url=next.html" may not.
    return refresh.isEmpty() || !parseHTTPRefresh(refresh, false, delay, url);
}

void MainResourceLoader::deliverPendingData()
{
    RefPtr<MainResourceLoader> protect(this);
    if (!m_pendingData.empty()) {
        Vector<char> data;
        // Emptied before delivery, so a nested call cannot deliver the same bytes twice.
        data.swap(m_pendingData);
        // Chunks that waited arrive as one: 300 and then 200 bytes become a single call with 500
        // for both lengths, since the received lengths of the separate chunks are not kept.
        didReceiveData(data.data(), static_cast<int>(data.size()), data.size(), false);
        if (reachedTerminalState())
            return;
    }
    // The end of the body follows the bytes, never the reverse, or the document would be closed
    // before its content came.
    if (m_pendingFinish) {
        m_pendingFinish = false;
        didFinishLoading();
    }
}

void MainResourceLoader::didReceiveData(const char* data, int length, long long lengthReceived, bool allAtOnce)
{
    if (reachedTerminalState() || length <= 0)
        return;
    // Until the content policy answers, bytes wait.
    if (m_waitingForContentPolicy) {
        m_pendingData.insert(m_pendingData.end(), data, data + length);
        return;
    }
    RefPtr<MainResourceLoader> protect(this);
    ResourceLoader::didReceiveData(data, length, lengthReceived, allAtOnce);
    if (reachedTerminalState())
        return;
    // The local reference keeps the document loader alive while it handles the bytes, even if that
    // work clears m_documentLoader.
    if (RefPtr<DocumentLoader> documentLoader = m_documentLoader)
        documentLoader->receivedData(data, length);
}

void MainResourceLoader::didFinishLoading()
{
    if (reachedTerminalState())
        return;
    // Finishing now would lose the waiting bytes, so the end is only noted for deliverPendingData.
    if (m_waitingForContentPolicy) {
        m_pendingFinish = true;
        return;
    }
    RefPtr<MainResourceLoader> protect(this);
    // Both loaders are fetched before the base call, which may clear the members they are reached
    // through.
    RefPtr<DocumentLoader> documentLoader = m_documentLoader;
    FrameLoader* loader = frameLoader();
    ResourceLoader::didFinishLoading();
    // Detached first, so the frame's loader no longer finds this object in the document loader
    // when told of the finish.
    if (documentLoader)
        documentLoader->clearMainResourceLoader();
    if (loader)
        loader->finishedLoading(documentLoader.get());
}

// Needs m_frame and m_documentLoader still set, which is why didFail and cancel put them back
// before calling it.
void MainResourceLoader::receivedError(const ResourceError& error)
{
    RefPtr<MainResourceLoader> protect(this);
    RefPtr<DocumentLoader> documentLoader = m_documentLoader;
    FrameLoader* loader = frameLoader();
    if (documentLoader) {
        documentLoader->setMainDocumentError(error);
        documentLoader->clearMainResourceLoader();
    }
    if (loader)
        loader->receivedMainResourceError(documentLoader.get(), error);
}

void MainResourceLoader::didFail(const ResourceError& error)
{
    if (reachedTerminalState())
        return;
    RefPtr<MainResourceLoader> protect(this);
    // Saved because the base didFail may clear both. They are restored just for the report, then
    // nulled so that the ended loader holds neither.
    RefPtr<Frame> frame = m_frame;
    RefPtr<DocumentLoader> documentLoader = m_documentLoader;
    ResourceLoader::didFail(error);
    m_frame = frame;
    m_documentLoader = documentLoader;
    receivedError(error);
    m_frame = nullptr;
    m_documentLoader = nullptr;
}

void MainResourceLoader::cancel(const ResourceError& error)
{
    if (reachedTerminalState())
        return;
    RefPtr<MainResourceLoader> protect(this);
    RefPtr<Frame> frame = m_frame;
    RefPtr<DocumentLoader> documentLoader = m_documentLoader;
    ResourceError reported = error.isNull() ? cancelledError() : error;
    // Lowered before the base call, so a policy answer that arrives during or after cancellation
    // has no effect.
    m_waitingForContentPolicy = false;
    ResourceLoader::cancel(reported);
    m_frame = frame;
    m_documentLoader = documentLoader;
    receivedError(reported);
    m_frame = nullptr;
    m_documentLoader = nullptr;
}

void MainResourceLoader::setDefersLoading(bool defers)
{
    ResourceLoader::setDefersLoading(defers);
    // Resuming schedules delivery of substitute data unless the timer is already running; a
    // network load has only the base call.
    if (!defers && m_substituteData.isValid() && !reachedTerminalState() && !m_dataLoadTimer.isActive())
        m_dataLoadTimer.startOneShot(0);
}

} // namespace WebCore
