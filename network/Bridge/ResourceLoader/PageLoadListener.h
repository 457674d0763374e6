#pragma once

#include "network/Bridge/ResourceLoader/IContentListener.h"

namespace WebCore {

// The listener of a frame's main resource: error statuses without a body fail the load with
// the engine error of the status, request-manager errors with theirs.
class PageLoadListener : public IContentListener {
public:
    static PassRefPtr<PageLoadListener> create(WebKitLoader*, BridgeResourceHandle*, const String& url);

    void Header(int32_t requestId, UrlResponseInfo*) override;
    void Response(int32_t requestId, UrlResponseInfo*) override;
    void Complete(int32_t requestId, UrlResponseInfo*, int reason) override;
    void Error(int32_t requestId, int code) override;

private:
    PageLoadListener(WebKitLoader*, BridgeResourceHandle*, const String& url);
    void fail(int engineError);

    String m_url;
    int32_t m_delivered { 0 };
};

} // namespace WebCore
