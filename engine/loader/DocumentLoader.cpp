/*
 * Runs one document load: starts the main resource's loader, keeps the bytes as they come and
 * passes them on to the frame's loader. Without a frame the bytes are only stored. stopLoading
 * cancels the main resource first and then the subresource loaders.
 */
#include "engine/loader/DocumentLoader.h"

#include "engine/loader/FrameLoader.h"
#include "engine/loader/MainResourceLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

DocumentLoader::DocumentLoader(const ResourceRequest& request, const SubstituteData& data)
    : m_originalRequest(request)
    , m_request(request)
    , m_substituteData(data)
{
}

DocumentLoader::~DocumentLoader() = default;

FrameLoader* DocumentLoader::frameLoader() const { return m_frame ? m_frame->loader() : nullptr; }

void DocumentLoader::setRequest(const ResourceRequest& request)
{
    // Only a changed address enters the redirect chain. Setting the same request again, as
    // FrameLoader does after the navigation policy, adds nothing.
    if (!m_request.url().isEmpty() && request.url() != m_request.url())
        addRedirect(request.url());
    m_request = request;
}

void DocumentLoader::receivedData(const char* data, int length)
{
    m_gotFirstByte = true;
    if (!m_mainResourceData)
        m_mainResourceData = SharedBuffer::create();
    m_mainResourceData->append(data, length);
    if (FrameLoader* loader = frameLoader())
        loader->receivedData(this, data, length);
}

bool DocumentLoader::startLoadingMainResource()
{
    if (!m_frame)
        return false;
    RefPtr<DocumentLoader> protect(this);
    m_mainResourceLoader = MainResourceLoader::create(m_frame);
    // A second reference, because load may fail at once and clear the member before it returns.
    RefPtr<MainResourceLoader> loader = m_mainResourceLoader;
    if (!loader->load(m_request, m_substituteData)) {
        // The failure has been reported; the loader may already be gone.
        if (m_mainResourceLoader == loader)
            m_mainResourceLoader = nullptr;
        return false;
    }
    return true;
}

void DocumentLoader::clearMainResourceLoader() { m_mainResourceLoader = nullptr; }

void DocumentLoader::stopLoading()
{
    RefPtr<DocumentLoader> protect(this);
    m_isStopping = true;
    if (RefPtr<MainResourceLoader> loader = m_mainResourceLoader)
        loader->cancel();
    // Cancelling a loader may call removeSubresourceLoader, so the loop runs over a copy that also
    // keeps the loaders alive.
    Vector<RefPtr<ResourceLoader>> loaders(m_subresourceLoaders.begin(), m_subresourceLoaders.end());
    for (RefPtr<ResourceLoader>& loader : loaders)
        loader->cancel();
    m_subresourceLoaders.clear();
    m_isStopping = false;
}

void DocumentLoader::addSubresourceLoader(ResourceLoader* loader) { m_subresourceLoaders.insert(loader); }

void DocumentLoader::removeSubresourceLoader(ResourceLoader* loader)
{
    // The set may hold the last reference, and without this one the loader could be destroyed
    // inside erase.
    RefPtr<ResourceLoader> protect(loader);
    m_subresourceLoaders.erase(loader);
}

} // namespace WebCore
