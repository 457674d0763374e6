/*
 * Callbacks for the user of a SubresourceLoader, empty by default so that an implementation
 * overrides what it needs.
 */
#pragma once

namespace WebCore {

class ResourceError;
class ResourceRequest;
class ResourceResponse;
class SubresourceLoader;

class SubresourceLoaderClient {
public:
    virtual ~SubresourceLoaderClient() = default;
    // Called for redirects, not for the first request.
    virtual void willSendRequest(SubresourceLoader*, ResourceRequest&, const ResourceResponse& /*redirectResponse*/) { }
    virtual void didReceiveResponse(SubresourceLoader*, const ResourceResponse&) { }
    virtual void didReceiveData(SubresourceLoader*, const char*, int) { }
    virtual void didFinishLoading(SubresourceLoader*) { }
    // Also reports a cancelled load, unless the client was cleared before.
    virtual void didFail(SubresourceLoader*, const ResourceError&) { }
};

} // namespace WebCore
