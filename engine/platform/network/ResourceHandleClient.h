#pragma once

namespace WebCore {

class ResourceError;
class ResourceHandle;
class ResourceRequest;
class ResourceResponse;

// What a transfer reports, in order: redirects, the response, data, then finish or failure.
class ResourceHandleClient {
public:
    virtual ~ResourceHandleClient() = default;
    // Before each redirect; the client may change the request or cancel the handle.
    virtual void willSendRequest(ResourceHandle*, ResourceRequest&, const ResourceResponse& /* redirectResponse */) { }
    virtual void didReceiveResponse(ResourceHandle*, const ResourceResponse&) { }
    virtual void didReceiveData(ResourceHandle*, const char*, int, int /* lengthReceived */) { }
    virtual void didFinishLoading(ResourceHandle*) { }
    virtual void didFail(ResourceHandle*, const ResourceError&) { }
    virtual void wasBlocked(ResourceHandle*) { }
    virtual void cannotShowURL(ResourceHandle*) { }
    // The transfer carries a frame's document rather than one of its subresources.
    virtual bool loadsMainResource() const { return false; }
};

} // namespace WebCore
