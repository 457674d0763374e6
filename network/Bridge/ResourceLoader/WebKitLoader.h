#pragma once

#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"
#include "memory/CObjectBase.h"

#include <cstdint>
#include <memory>

namespace WebCore {

class ContentDispatcher;
class IContentListener;
class RequestDispatcher;
class ResourceHandleClient;
class UrlLoader;
class UrlRequestInfo;
class WebKitBridge;

// The loading side of one frame's bridge: its dispatchers, its listeners, and the URL of the
// frame's current main document.
class WebKitLoader : public WMM::CObjectBase {
public:
    explicit WebKitLoader(WebKitBridge*);
    // Cancels every transaction of the frame: nothing reports to the frame afterwards.
    virtual ~WebKitLoader();

    WebKitBridge* bridge() const { return m_bridge; }
    ContentDispatcher* contentDispatcher() const { return m_contentDispatcher.get(); }
    RequestDispatcher* requestDispatcher() const { return m_requestDispatcher.get(); }
    const String& mainDocumentURL() const { return m_mainDocumentURL; }
    void setMainDocumentURL(const String& url) { m_mainDocumentURL = url; }

    // Dispatches the request (which it then owns) and, when a loader took it, registers the
    // listener under its id; answers the dispatcher's code.
    int load(UrlRequestInfo*, IContentListener*, bool& taken);
    void cancel(int32_t requestId, int reason);
    // Cancels the load of this engine loader, if it has one running.
    void cancel(ResourceHandleClient*, int reason);
    void cancelAll(int reason);
    // Takes the request of this engine loader away from the frame, still running: 0 and its
    // request-manager id, or 1 when it has none.
    int detach(ResourceHandleClient*, int32_t& requestManagerId);

private:
    WebKitBridge* m_bridge;
    RefPtr<ContentDispatcher> m_contentDispatcher;
    std::unique_ptr<RequestDispatcher> m_requestDispatcher;
    String m_mainDocumentURL { "about:blank" };
};

} // namespace WebCore
