/*
 * Fetches one icon at a time through a SubresourceLoader, gathers the bytes and gives them to the
 * icon store. Success, failure and a load that could not start meet in finishLoading, which then
 * tells the frame's client. m_loadIsInProgress is the gate that lets each fetch end once.
 */
#include "engine/loader/icon/IconLoader.h"

#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/loader/SubresourceLoader.h"
#include "engine/loader/icon/IconStorage.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"

namespace WebCore {

IconStorage* IconStorage::s_shared = nullptr;

IconLoader::IconLoader(Frame* frame)
    : m_frame(frame)
{
}

IconLoader::~IconLoader() { stopLoading(); }

void IconLoader::startLoading(const KURL& iconURL)
{
    if (m_loadIsInProgress)
        return;
    m_url = iconURL;
    m_data.clear();
    m_statusCode = 0;
    m_failed = false;
    // Set before create(), which may report a failure through didFail() before it returns null.
    // The flag is then down again and the finishLoading() call below does nothing.
    m_loadIsInProgress = true;
    m_resourceLoader = SubresourceLoader::create(m_frame, this, ResourceRequest(iconURL));
    if (!m_resourceLoader)
        finishLoading(m_url, nullptr, 0);
}

void IconLoader::stopLoading()
{
    RefPtr<SubresourceLoader> loader = m_resourceLoader;
    m_resourceLoader = nullptr;
    bool inProgress = m_loadIsInProgress;
    clearLoadingState();
    if (!loader || !inProgress)
        return;
    // Cancelling would report didFail() to this object, so it is detached first. A stopped fetch
    // stores nothing.
    loader->clearClient();
    loader->cancel();
}

void IconLoader::didReceiveResponse(SubresourceLoader*, const ResourceResponse& response) { m_statusCode = response.httpStatusCode(); }

void IconLoader::didReceiveData(SubresourceLoader*, const char* data, int length)
{
    if (length > 0)
        m_data.insert(m_data.end(), data, data + length);
}

void IconLoader::didFinishLoading(SubresourceLoader*)
{
    // Status 0 is accepted because a response need not carry an HTTP status. A 404 with a body
    // still counts as no icon.
    bool answered = !m_statusCode || (m_statusCode >= 200 && m_statusCode < 300);
    if (answered && !m_data.empty()) {
        finishLoading(m_url, m_data.data(), static_cast<unsigned>(m_data.size()));
        return;
    }
    finishLoading(m_url, nullptr, 0);
}

void IconLoader::didFail(SubresourceLoader*, const ResourceError&) { finishLoading(m_url, nullptr, 0); }

void IconLoader::finishLoading(const KURL& iconURL, const char* data, unsigned size)
{
    if (!m_loadIsInProgress)
        return;
    if (IconStorage* storage = IconStorage::shared())
        storage->setIconData(iconURL.string(), data, size);
    // Follows the store call because data may point into m_data, which is emptied here.
    clearLoadingState();
    if (m_frame->loader()->client())
        m_frame->loader()->client()->dispatchDidReceiveIcon();
}

// The resource loader is kept until the next fetch: it may be the caller of this end.
void IconLoader::clearLoadingState()
{
    m_data.clear();
    m_loadIsInProgress = false;
}

} // namespace WebCore
