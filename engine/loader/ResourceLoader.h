/*
 * Declares the base of the loaders, a reference-counted object that acts as the client of its own
 * network handle. The handle calls the protected overloads, which lead to the public virtual
 * methods of the same name, where subclasses step in. A load begins with load() and ends once.
 * After that the frame, document loader, handle and data are null, while request, response and
 * identifier can still be read.
 */
#pragma once

#include "engine/platform/SharedBuffer.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class DocumentLoader;
class Frame;
class FrameLoader;
class ResourceHandle;

// One resource of a frame in transfer: it reports each step to the frame's loader client and
// the progress tracker, and checks redirects against the frame's load rules.
class ResourceLoader : public RefCounted<ResourceLoader>, protected ResourceHandleClient {
public:
    ~ResourceLoader() override;

    // False when the load ended before this returned; true says that a handle is at work.
    virtual bool load(const ResourceRequest&);
    void cancel();
    // A null error is reported as a cancellation.
    virtual void cancel(const ResourceError&);
    ResourceError cancelledError();
    bool reachedTerminalState() const { return m_reachedTerminalState; }
    // True from the start of a cancel, thus shortly before reachedTerminalState() turns true.
    bool isCancelled() const { return m_cancelled; }

    FrameLoader* frameLoader() const;
    Frame* frame() const { return m_frame.get(); }
    DocumentLoader* documentLoader() const { return m_documentLoader.get(); }
    const ResourceRequest& request() const { return m_request; }
    const ResourceResponse& response() const { return m_response; }
    unsigned long identifier() const { return m_identifier; }
    ResourceHandle* handle() const { return m_handle.get(); }
    // Null before the first buffered chunk and after the release, so the data has to be taken
    // before the load ends.
    SharedBuffer* resourceData() const { return m_resourceData.get(); }
    // Chunks that arrive while this is off are not kept for later.
    void setShouldBufferData(bool buffer) { m_shouldBufferData = buffer; }
    virtual void setDefersLoading(bool);

    // What the transfer reports.
    virtual void willSendRequest(ResourceRequest&, const ResourceResponse& redirectResponse);
    virtual void didReceiveResponse(const ResourceResponse&);
    virtual void didReceiveData(const char*, int, long long lengthReceived, bool allAtOnce);
    virtual void didFinishLoading();
    virtual void didFail(const ResourceError&);

protected:
    explicit ResourceLoader(Frame*);
    // An override must call this version, which sets the terminal state and drops the references.
    virtual void releaseResources();
    void addData(const char*, int, bool allAtOnce);

    // ResourceHandleClient.
    void willSendRequest(ResourceHandle*, ResourceRequest&, const ResourceResponse&) override;
    void didReceiveResponse(ResourceHandle*, const ResourceResponse&) override;
    void didReceiveData(ResourceHandle*, const char*, int, int lengthReceived) override;
    void didFinishLoading(ResourceHandle*) override;
    void didFail(ResourceHandle*, const ResourceError&) override;
    void wasBlocked(ResourceHandle*) override;
    void cannotShowURL(ResourceHandle*) override;

    RefPtr<ResourceHandle> m_handle;
    // Keeps the frame alive during the transfer; null once the load is over.
    RefPtr<Frame> m_frame;
    RefPtr<DocumentLoader> m_documentLoader;
    ResourceRequest m_request;
    ResourceResponse m_response;
    RefPtr<SharedBuffer> m_resourceData;
    // Stays 0 until the first willSendRequest.
    unsigned long m_identifier { 0 };
    bool m_reachedTerminalState { false };
    bool m_cancelled { false };
    bool m_calledDidFinishLoad { false };
    bool m_shouldBufferData { true };
    bool m_defersLoading { false };
};

} // namespace WebCore
