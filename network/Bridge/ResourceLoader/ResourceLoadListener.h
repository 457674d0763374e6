#pragma once

#include "network/Bridge/ResourceLoader/IContentListener.h"

namespace WebCore {

// The listener of a subresource (style sheet, image, script, frame document of a child frame
// is a main resource of its own). Chunks go on as they come: the engine loader keeps the body.
class ResourceLoadListener : public IContentListener {
public:
    static PassRefPtr<ResourceLoadListener> create(WebKitLoader*, BridgeResourceHandle*);

    void Header(int32_t requestId, UrlResponseInfo*) override;
    void Response(int32_t requestId, UrlResponseInfo*) override;
    void Complete(int32_t requestId, UrlResponseInfo*, int reason) override;
    void Error(int32_t requestId, int code) override;

private:
    ResourceLoadListener(WebKitLoader*, BridgeResourceHandle*);

    int32_t m_received { 0 };
};

} // namespace WebCore
