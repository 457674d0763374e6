#pragma once

#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

#include <cstdint>

namespace WebCore {

class BridgeResourceHandle;
class ResourceHandleClient;
class UrlResponseHeaderInfo;
class UrlResponseInfo;
class WebKitLoader;

// The engine side of one request: turns what its transaction reports into the engine loader's
// notifications. Registered in the frame's content dispatcher under the request id.
class IContentListener : public RefCounted<IContentListener> {
public:
    enum Reason { Finished = 0,
        Cancelled = 1 };

    virtual ~IContentListener();

    // The engine loader served; null once it let go of its handle.
    ResourceHandleClient* client() const;
    BridgeResourceHandle* handle() const { return m_handle.get(); }

    virtual void Header(int32_t requestId, UrlResponseInfo*) = 0;
    virtual void Response(int32_t requestId, UrlResponseInfo*) = 0;
    virtual void Complete(int32_t requestId, UrlResponseInfo*, int reason) = 0;
    virtual void Error(int32_t requestId, int code) = 0;

protected:
    IContentListener(WebKitLoader*, BridgeResourceHandle*);
    // The engine response for a header record; emptyType is used when the record has none.
    static ResourceResponse buildResponse(const UrlResponseHeaderInfo&, const String& emptyType);
    // Tells the engine of a redirect the request manager followed; false when the engine
    // cancelled the load (a redirect it may not follow).
    bool reportRedirect(const UrlResponseHeaderInfo&);

    WebKitLoader* m_loader;
    RefPtr<BridgeResourceHandle> m_handle;
};

} // namespace WebCore
