/*
 * Gives each request an id, chooses between the file and HTTP loaders by URL prefix, and forwards
 * cancel and detach calls to them. Loaders are created on first use and then kept, so either may
 * still be null when a call arrives. No record is kept of which loader took a request; later calls
 * find it by its id.
 */
#include "network/Bridge/ResourceLoader/RequestDispatcher.h"

#include "engine/wtf/String.h"
#include "network/Bridge/BridgeControl.h"
#include "network/Bridge/ResourceLoader/ContentDispatcher.h"
#include "network/Bridge/ResourceLoader/FileLoader.h"
#include "network/Bridge/ResourceLoader/HttpLoader.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"

#include <cstring>

namespace WebCore {

// Request ids are unique across frames and controls.
static int32_t s_nextRequestId = 0;

RequestDispatcher::RequestDispatcher(WebKitLoader* loader, ContentDispatcher* dispatcher)
    : m_webKitLoader(loader)
    , m_contentDispatcher(dispatcher)
{
}

RequestDispatcher::~RequestDispatcher() = default;

UrlLoader* RequestDispatcher::loaderForUrl(const char* url)
{
    // Saved pages must be tested first, because the HTTP test below also accepts "file" and would
    // take them.
    if (!std::strncmp(url, "file", 4) && std::strstr(url, "/user/br/savedpage")) {
        if (!m_fileLoader)
            m_fileLoader = FileLoader::create(m_contentDispatcher);
        return m_fileLoader.get();
    }
    // These are prefix comparisons, so "http" covers https as well. The HTTP loader also receives
    // data, cid and about:blank URLs and the remaining file URLs.
    bool http = !std::strncmp(url, "http", 4) || !std::strncmp(url, "data", 4) || !std::strncmp(url, "cid", 3)
        || !std::strncmp(url, "about:blank", 11) || !std::strncmp(url, "file", 4);
    if (!http)
        return nullptr;
    if (!m_httpLoader)
        m_httpLoader = HttpLoader::create(m_contentDispatcher, m_webKitLoader);
    return m_httpLoader.get();
}

int RequestDispatcher::load(UrlRequestInfo* request, UrlLoader*& loader, int32_t& requestId)
{
    loader = nullptr;
    // An id is used up even when no loader takes the request.
    requestId = s_nextRequestId++;
    request->m_requestId = requestId;
    CString lowerCaseURL = String(request->url()).lower().latin1();
    loader = loaderForUrl(lowerCaseURL.data());
    if (loader)
        return loader->load(request);
    // Only a main resource with a control is offered to the host; a subresource with an unknown
    // scheme is refused without asking.
    BridgeControl* control = request->m_owningControl;
    if (!control || !request->m_mainResource)
        return HostRefused;
    // The host sees the address as the page wrote it.
    return control->checkURL(request->url()) == -1 ? HostRefused : 0;
}

void RequestDispatcher::cancel(int32_t requestId, int reason)
{
    // Both loaders are asked, since the id doesn't tell which one holds the request.
    if (m_httpLoader)
        m_httpLoader->cancel(requestId, reason);
    if (m_fileLoader)
        m_fileLoader->cancel(requestId, reason);
}

void RequestDispatcher::cancelAll(int reason)
{
    if (m_httpLoader)
        m_httpLoader->cancelAll(reason);
    if (m_fileLoader)
        m_fileLoader->cancelAll(reason);
}

bool RequestDispatcher::detach(int32_t requestId, int32_t& requestManagerId)
{
    // The file loader is tried only when the HTTP loader doesn't have the request.
    bool found = m_httpLoader && m_httpLoader->detach(requestId, requestManagerId);
    if (!found && m_fileLoader)
        found = m_fileLoader->detach(requestId, requestManagerId);
    if (!found)
        return false;
    // The listener's registration goes only once a loader has released the request; an unknown id
    // leaves the content dispatcher untouched.
    m_contentDispatcher->remove(requestId);
    return true;
}

} // namespace WebCore
