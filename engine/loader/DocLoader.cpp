/*
 * Takes a document's requests for images, style sheets and scripts to the memory cache. Each typed
 * request goes through requestResource, which completes the address, applies the frame's checks
 * and notes what the cache handed out. The transfer itself starts in loadSubresource, and a drop
 * in the request count makes the frame look again at whether its page is complete.
 */
#include "engine/loader/DocLoader.h"

#include "engine/dom/Document.h"
#include "engine/loader/Cache.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/CachedScript.h"
#include "engine/loader/CachedWMLScript.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/SubresourceLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Settings.h"

namespace WebCore {

DocLoader::DocLoader(Frame* frame, Document* document)
    : m_frame(frame)
    , m_document(document)
{
}

DocLoader::~DocLoader() { cancelAllLoads(); }

bool DocLoader::autoLoadImages() const
{
    // A value set through setAutoLoadImages wins over the settings from then on. With neither a
    // set value nor settings, images load.
    if (m_autoLoadImagesSet)
        return m_autoLoadImages;
    Settings* settings = m_frame ? m_frame->settings() : nullptr;
    return !settings || settings->loadsImagesAutomatically();
}

void DocLoader::setAutoLoadImages(bool enable)
{
    m_autoLoadImages = enable;
    m_autoLoadImagesSet = true;
}

bool DocLoader::canRequest(const KURL& url) const
{
    if (!url.isValid())
        return false;
    return FrameLoader::canLoad(url, m_document ? m_document->url() : KURL());
}

// The kind of a resource as the ad blocker knows it; null for kinds it does not judge.
static const char* adBlockTypeWord(CachedResource::Type type)
{
    switch (type) {
    case CachedResource::ImageResource:
        return "IMAGE";
    case CachedResource::CSSStyleSheet:
        return "STYLESHEET";
    case CachedResource::Script:
    case CachedResource::WMLScriptResource:
        return "SCRIPT";
    default:
        return nullptr;
    }
}

CachedResource* DocLoader::requestResource(CachedResource::Type type, const String& urlString, const String& charset, bool isPreload)
{
    // A document outside a frame (built by a script or a test) loads nothing.
    if (!m_document || !m_frame)
        return nullptr;
    // The fragment is cut off so that a.svg#x and a.svg#y share one cache entry and one address in
    // m_documentResourceURLs.
    KURL url = m_document->completeURL(urlString);
    if (url.hasRef())
        url.removeRef();
    if (!canRequest(url))
        return nullptr;
    const char* adType = adBlockTypeWord(type);
    if (adType && m_frame->loader()->isBlockedAd(url, adType))
        return nullptr;
    CachedResource* resource = cache()->requestResource(this, type, url, charset, isPreload);
    // Noted only when the cache gave a resource, so a refused address stays unknown to
    // cachedResource.
    if (resource)
        m_documentResourceURLs.insert(url.string());
    return resource;
}

// The type passed on must match the class in the cast, here and in the three requests below, as
// nothing checks it at run time.
CachedImage* DocLoader::requestImage(const String& url) { return static_cast<CachedImage*>(requestResource(CachedResource::ImageResource, url, String())); }

CachedCSSStyleSheet* DocLoader::requestCSSStyleSheet(const String& url, const String& charset) { return static_cast<CachedCSSStyleSheet*>(requestResource(CachedResource::CSSStyleSheet, url, charset)); }

CachedScript* DocLoader::requestScript(const String& url, const String& charset) { return static_cast<CachedScript*>(requestResource(CachedResource::Script, url, charset)); }

CachedWMLScript* DocLoader::requestWMLScript(const String& url) { return static_cast<CachedWMLScript*>(requestResource(CachedResource::WMLScriptResource, url, String())); }

bool DocLoader::isInCache(const String& url) const
{
    KURL complete = m_document ? m_document->completeURL(url) : KURL(url);
    return cache()->resourceForURL(complete.string());
}

CachedResource* DocLoader::cachedResource(const String& url) const
{
    KURL complete = m_document ? m_document->completeURL(url) : KURL(url);
    if (!m_documentResourceURLs.count(complete.string()))
        return nullptr;
    return cache()->resourceForURL(complete.string());
}

void DocLoader::decrementRequestCount()
{
    // The count stays at zero if a load reports its end after cancelAllLoads has reset it.
    if (m_requestCount > 0)
        --m_requestCount;
    if (m_frame)
        m_frame->loader()->loadDone();
}

PassRefPtr<SubresourceLoader> DocLoader::loadSubresource(CachedResource* resource, const KURL& url)
{
    if (!m_frame)
        return nullptr;
    // FrameLoader::begin sets m_cachePolicy from the main request, so a reload that goes past the
    // cache does so for subresources too.
    ResourceRequest request(url, m_cachePolicy);
    // A document outside the HTTP family, such as a local file, does not give its address away as
    // referrer.
    if (m_document)
        request.setHTTPReferrer(m_document->url().protocolInHTTPFamily() ? m_document->url().string() : String());
    request.setPriority(resource->type() == CachedResource::ImageResource ? ResourceLoadPriorityLow : ResourceLoadPriorityHigh);
    return SubresourceLoader::create(m_frame, resource, request);
}

void DocLoader::cancelAllLoads()
{
    // Works on a copy, since cancelling a load may call loadFinished and change the set. The count
    // test then skips resources that left the set while others were being cancelled.
    Vector<CachedResource*> loading(m_loadingResources.begin(), m_loadingResources.end());
    for (CachedResource* resource : loading) {
        if (m_loadingResources.count(resource))
            resource->cancelLoad();
    }
    m_loadingResources.clear();
    m_requestCount = 0;
}

} // namespace WebCore
