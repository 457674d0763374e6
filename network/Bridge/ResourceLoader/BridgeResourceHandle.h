#pragma once

#include "engine/platform/network/ResourceHandle.h"

#include <cstdint>

namespace WebCore {

class WebKitLoader;

// The engine's handle on one load of the frame bridge: cancelling it cancels the request in
// the frame's loaders. It outlives neither the loaders nor their listener: both let it go.
class BridgeResourceHandle : public ResourceHandle {
public:
    static PassRefPtr<BridgeResourceHandle> create(WebKitLoader*, const ResourceRequest&, ResourceHandleClient*);

    void cancel() override;
    int32_t requestId() const { return m_requestId; }
    void setRequestId(int32_t id) { m_requestId = id; }
    // The load ended or its loaders went away; cancelling is a no-op from now on.
    void detach() { m_loader = nullptr; }

private:
    BridgeResourceHandle(WebKitLoader*, const ResourceRequest&, ResourceHandleClient*);

    WebKitLoader* m_loader;
    int32_t m_requestId { -1 };
};

} // namespace WebCore
