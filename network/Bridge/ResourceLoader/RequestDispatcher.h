#pragma once

#include "engine/wtf/RefPtr.h"
#include "memory/CObjectBase.h"

#include <cstdint>

namespace WebCore {

class BridgeControl;
class ContentDispatcher;
class FileLoader;
class HttpLoader;
class UrlLoader;
class UrlRequestInfo;
class WebKitLoader;

// Numbers a frame's requests, picks the loader of each by its URL scheme and offers the URLs
// no loader takes to the host.
class RequestDispatcher : public WMM::CObjectBase {
public:
    RequestDispatcher(WebKitLoader*, ContentDispatcher*);
    virtual ~RequestDispatcher();

    // Hands the request (owned by the loader from then on when one takes it) to its loader:
    // the loader's code, with loader set; without a loader 0 when the host accepted the URL,
    // 5 when it refused it, and the request stays the caller's.
    int load(UrlRequestInfo*, UrlLoader*& loader, int32_t& requestId);
    void cancel(int32_t requestId, int reason);
    void cancelAll(int reason);
    // Takes the request out of its loader, still running; false when there is none.
    bool detach(int32_t requestId, int32_t& requestManagerId);
    // The loader for a lower-cased URL, or null.
    UrlLoader* loaderForUrl(const char* lowerCaseURL);

    enum { HostRefused = 5 };

private:
    WebKitLoader* m_webKitLoader;
    ContentDispatcher* m_contentDispatcher;
    RefPtr<HttpLoader> m_httpLoader;
    RefPtr<FileLoader> m_fileLoader;
};

} // namespace WebCore
