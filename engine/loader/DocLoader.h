#pragma once

#include "engine/loader/CachedResource.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/wtf/HashSet.h"

namespace WebCore {

class CachedCSSStyleSheet;
class CachedImage;
class CachedScript;
class CachedWMLScript;
class Document;
class Frame;
class SubresourceLoader;

// A document's way to its subresources: through the memory cache, with the frame's checks on
// what the document may load and a count of loads in progress.
class DocLoader {
    WTF_MAKE_FAST_ALLOCATED;

public:
    DocLoader(Frame*, Document*);
    ~DocLoader();

    CachedImage* requestImage(const String& url);
    CachedCSSStyleSheet* requestCSSStyleSheet(const String& url, const String& charset);
    CachedScript* requestScript(const String& url, const String& charset);
    CachedWMLScript* requestWMLScript(const String& url);
    // url is resolved against the document's base; null when refused.
    CachedResource* requestResource(CachedResource::Type, const String& url, const String& charset, bool isPreload = false);
    // Whether the cache holds url for the current instance.
    bool isInCache(const String& url) const;
    // The cached resource of url for this document, if the cache still holds it.
    CachedResource* cachedResource(const String& url) const;
    // The addresses of every resource the document asked for.
    const HashSet<String>& requestedURLs() const { return m_documentResourceURLs; }

    ResourceRequestCachePolicy cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(ResourceRequestCachePolicy policy) { m_cachePolicy = policy; }
    bool autoLoadImages() const;
    void setAutoLoadImages(bool);

    int requestCount() const { return m_requestCount; }
    void incrementRequestCount() { ++m_requestCount; }
    void decrementRequestCount();
    // Starts the transfer of a resource; null when it cannot start.
    PassRefPtr<SubresourceLoader> loadSubresource(CachedResource*, const KURL&);
    void cancelAllLoads();
    void loadStarted(CachedResource* resource) { m_loadingResources.insert(resource); }
    void loadFinished(CachedResource* resource) { m_loadingResources.erase(resource); }

    Frame* frame() const { return m_frame; }
    Document* document() const { return m_document; }
    void clearFrame() { m_frame = nullptr; }

private:
    bool canRequest(const KURL&) const;

    Frame* m_frame;
    Document* m_document;
    HashSet<String> m_documentResourceURLs;
    // Resources loading for this document; a loading resource is never freed.
    HashSet<CachedResource*> m_loadingResources;
    ResourceRequestCachePolicy m_cachePolicy { UseProtocolCachePolicy };
    int m_requestCount { 0 };
    bool m_autoLoadImages { true };
    bool m_autoLoadImagesSet { false };
};

} // namespace WebCore
