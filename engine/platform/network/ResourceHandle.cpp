/*
 * Holds the request and client common to transfers, and leaves the making of the concrete handle
 * to the frame's bridge.
 */
#include "engine/platform/network/ResourceHandle.h"

#include "engine/page/Frame.h"
#include "engine/page/FrameBridge.h"

namespace WebCore {

ResourceHandle::ResourceHandle(const ResourceRequest& request, ResourceHandleClient* client)
    : m_request(request)
    , m_client(client)
{
}

ResourceHandle::~ResourceHandle() = default;

PassRefPtr<ResourceHandle> ResourceHandle::create(const ResourceRequest& request, ResourceHandleClient* client, Frame* frame, bool defersLoading, bool shouldContentSniff)
{
    // Without a bridge nothing can carry the transfer, so callers must be ready for null.
    if (!frame || !frame->bridge())
        return nullptr;
    return frame->bridge()->createResourceHandle(request, client, frame, defersLoading, shouldContentSniff);
}

} // namespace WebCore
