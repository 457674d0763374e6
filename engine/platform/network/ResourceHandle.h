#pragma once

#include "engine/platform/network/ResourceRequest.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

class Frame;
class ResourceHandleClient;

// One transfer. The port implements it over its frame bridge; the engine creates it through
// the frame's bridge and hears of it through its client.
class ResourceHandle : public RefCounted<ResourceHandle> {
public:
    // Null when the frame has no bridge or the bridge refuses the request.
    static PassRefPtr<ResourceHandle> create(const ResourceRequest&, ResourceHandleClient*, Frame*, bool defersLoading, bool shouldContentSniff);
    virtual ~ResourceHandle();

    // Stops the transfer; the client hears nothing more.
    virtual void cancel() = 0;
    virtual void setDefersLoading(bool) { }
    ResourceHandleClient* client() const { return m_client; }
    void clearClient() { m_client = nullptr; }
    const ResourceRequest& request() const { return m_request; }

protected:
    ResourceHandle(const ResourceRequest&, ResourceHandleClient*);

private:
    ResourceRequest m_request;
    ResourceHandleClient* m_client;
};

} // namespace WebCore
