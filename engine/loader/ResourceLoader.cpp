/*
 * Carries one resource from request to end, passing each step to the frame's loader client and the
 * page's progress tracker. load() runs willSendRequest and then creates the handle, whose
 * callbacks arrive at the overloads near the bottom and go on to the virtual methods.
 * didFinishLoading, didFail and cancel are the ways to end; they settle the progress item, tell
 * the client and call releaseResources, which marks the terminal state and drops handle, buffer,
 * document loader and frame. Methods hold a reference to the loader while they run, since a client
 * call may end the load and give up the last one.
 */
#include "engine/loader/ResourceLoader.h"

#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/wtf/FastMalloc.h"
#include "memory/Allocator.h"

namespace WebCore {

// Shared by all loaders and raised before use, so the first identifier is 1 and 0 can mean that
// none is assigned yet.
static unsigned long s_lastIdentifier = 0;

// The frame must not be null. The document loader active at this moment is kept for the load, even
// if the frame moves on to another.
ResourceLoader::ResourceLoader(Frame* frame)
    : m_frame(frame)
    , m_documentLoader(frame->loader()->activeDocumentLoader())
{
}

ResourceLoader::~ResourceLoader()
{
    // A handle is still here when the load never reached an end. It loses its client first, so
    // that cancelling cannot call back into an object being destroyed.
    if (m_handle) {
        m_handle->clearClient();
        m_handle->cancel();
    }
}

// Null once the resources are released, which the methods below use as the sign that nobody is
// left to report to.
FrameLoader* ResourceLoader::frameLoader() const { return m_frame ? m_frame->loader() : nullptr; }

void ResourceLoader::releaseResources()
{
    RefPtr<ResourceLoader> protect(this);
    // Set before anything is dropped, so that a call coming back in during the release finds the
    // load ended.
    m_reachedTerminalState = true;
    if (m_handle) {
        m_handle->clearClient();
        m_handle = nullptr;
    }
    m_resourceData = nullptr;
    m_documentLoader = nullptr;
    m_frame = nullptr;
}

bool ResourceLoader::load(const ResourceRequest& originalRequest)
{
    RefPtr<ResourceLoader> protect(this);
    ResourceRequest request(originalRequest);
    // The null response marks this as the first request and not a redirect, so the redirect check
    // is passed over.
    willSendRequest(request, ResourceResponse());
    if (m_reachedTerminalState)
        return false;
    RefPtr<ResourceHandle> handle = ResourceHandle::create(request, this, m_frame.get(), m_defersLoading, true);
    // The load can end while the handle is being created. m_handle was not set at that time, so
    // the release could not reach this handle and it is detached and stopped here.
    if (m_reachedTerminalState) {
        if (handle) {
            handle->clearClient();
            handle->cancel();
        }
        return false;
    }
    // A missing handle is reported as a failure before false is returned, so the caller need not
    // report it again.
    if (!handle) {
        didFail(frameLoader()->client()->cannotShowURLError(request));
        return false;
    }
    m_handle = handle;
    return true;
}

void ResourceLoader::setDefersLoading(bool defers)
{
    // Remembered as well as passed on, because a handle created later takes its starting state
    // from this flag.
    m_defersLoading = defers;
    if (m_handle)
        m_handle->setDefersLoading(defers);
}

void ResourceLoader::addData(const char* data, int length, bool)
{
    if (!m_shouldBufferData)
        return;
    // Created with the first chunk, so resourceData() stays null for a resource without data.
    if (!m_resourceData)
        m_resourceData = SharedBuffer::create();
    m_resourceData->append(data, length);
}

void ResourceLoader::willSendRequest(ResourceRequest& request, const ResourceResponse& redirectResponse)
{
    RefPtr<ResourceLoader> protect(this);
    FrameLoader* loader = frameLoader();
    if (!loader)
        return;
    // Redirects come through here again and keep the identifier, so the client is asked to assign
    // it once per load.
    if (!m_identifier) {
        m_identifier = ++s_lastIdentifier;
        loader->client()->assignIdentifierToInitialRequest(m_identifier, m_documentLoader.get(), request);
    }
    // A redirect may not lead where the page could not go itself.
    if (!redirectResponse.isNull() && !FrameLoader::canLoad(request.url(), m_request.url())) {
        // m_request still holds the address before the redirect, which is the one the new address
        // is checked against.
        cancel(loader->client()->blockedError(request));
        return;
    }
    loader->client()->dispatchWillSendRequest(m_documentLoader.get(), m_identifier, request, redirectResponse);
    // Stored after the dispatch, so that changes the client made to the request are kept.
    m_request = request;
}

void ResourceLoader::didReceiveResponse(const ResourceResponse& response)
{
    RefPtr<ResourceLoader> protect(this);
    m_response = response;
    if (FrameLoader* loader = frameLoader()) {
        loader->client()->dispatchDidReceiveResponse(m_documentLoader.get(), m_identifier, response);
        if (Page* page = m_frame->page())
            page->progress()->incrementProgress(m_identifier, response);
    }
}

void ResourceLoader::didReceiveData(const char* data, int length, long long, bool allAtOnce)
{
    RefPtr<ResourceLoader> protect(this);
    // A chunk is held about twice over until it is decoded. Without that memory in the
    // control's instance the load ends with the out-of-memory error, rather than going on
    // with a hole in its data.
    if (length > 0 && WMM::Allocator::exists() && WTF::currentAllocatorInstance() > 0 && !WMM::Allocator::precheck(2 * static_cast<size_t>(length), true)) {
        // A chunk of 32768 bytes asks for 65536. The end goes through cancel() because that stops
        // the handle, while didFail() would just let go of it.
        if (FrameLoader* loader = frameLoader())
            cancel(loader->client()->outOfMemoryError(m_request));
        return;
    }
    addData(data, length, allAtOnce);
    if (FrameLoader* loader = frameLoader()) {
        loader->client()->dispatchDidReceiveContentLength(m_documentLoader.get(), m_identifier, length);
        if (Page* page = m_frame->page())
            page->progress()->incrementProgress(m_identifier, data, length);
    }
}

void ResourceLoader::didFinishLoading()
{
    // An end that comes after another end is dropped, so the client does not hear of two.
    if (m_cancelled || m_reachedTerminalState)
        return;
    RefPtr<ResourceLoader> protect(this);
    m_calledDidFinishLoad = true;
    if (FrameLoader* loader = frameLoader()) {
        if (Page* page = m_frame->page())
            page->progress()->completeProgress(m_identifier);
        loader->client()->dispatchDidFinishLoading(m_documentLoader.get(), m_identifier);
    }
    // Comes last, since the dispatch above still needs the document loader and the frame.
    releaseResources();
}

void ResourceLoader::didFail(const ResourceError& error)
{
    if (m_cancelled || m_reachedTerminalState)
        return;
    RefPtr<ResourceLoader> protect(this);
    if (FrameLoader* loader = frameLoader()) {
        if (Page* page = m_frame->page())
            page->progress()->completeProgress(m_identifier);
        loader->client()->dispatchDidFailLoading(m_documentLoader.get(), m_identifier, error);
    }
    releaseResources();
}

// A null error stands for a plain cancellation and is replaced by cancelledError().
void ResourceLoader::cancel() { cancel(ResourceError()); }

void ResourceLoader::cancel(const ResourceError& error)
{
    if (m_reachedTerminalState || m_cancelled)
        return;
    RefPtr<ResourceLoader> protect(this);
    // Set before any outside call, so that a cancel, finish or failure arriving during this one
    // returns at once.
    m_cancelled = true;
    // Worked out before the release, while the client can still be asked for its own cancellation
    // error.
    ResourceError reported = error.isNull() ? cancelledError() : error;
    if (m_handle) {
        m_handle->clearClient();
        m_handle->cancel();
        m_handle = nullptr;
    }
    if (FrameLoader* loader = frameLoader()) {
        // Identifier 0 means the client was never told of this load, so it gets no failure for it
        // either.
        if (m_identifier) {
            if (Page* page = m_frame->page())
                page->progress()->completeProgress(m_identifier);
            loader->client()->dispatchDidFailLoading(m_documentLoader.get(), m_identifier, reported);
        }
    }
    releaseResources();
}

ResourceError ResourceLoader::cancelledError()
{
    if (FrameLoader* loader = frameLoader())
        return loader->client()->cancelledError(m_request);
    // Used after the release, when there is no client to ask. m_request outlives the release, so
    // the address is still known.
    ResourceError error("NSURLErrorDomain", -999, m_request.url().string(), "cancelled");
    error.setIsCancellation(true);
    return error;
}

// These overloads drop the handle and call the virtual methods, so that a subclass's override runs
// for network events too.
void ResourceLoader::willSendRequest(ResourceHandle*, ResourceRequest& request, const ResourceResponse& redirectResponse) { willSendRequest(request, redirectResponse); }
void ResourceLoader::didReceiveResponse(ResourceHandle*, const ResourceResponse& response) { didReceiveResponse(response); }
void ResourceLoader::didReceiveData(ResourceHandle*, const char* data, int length, int lengthReceived) { didReceiveData(data, length, lengthReceived, false); }
void ResourceLoader::didFinishLoading(ResourceHandle*) { didFinishLoading(); }
void ResourceLoader::didFail(ResourceHandle*, const ResourceError& error) { didFail(error); }

void ResourceLoader::wasBlocked(ResourceHandle*)
{
    // Without a frame the load has ended already and there is nothing to report.
    if (FrameLoader* loader = frameLoader())
        didFail(loader->client()->blockedError(m_request));
}

void ResourceLoader::cannotShowURL(ResourceHandle*)
{
    if (FrameLoader* loader = frameLoader())
        didFail(loader->client()->cannotShowURLError(m_request));
}

} // namespace WebCore
