/*
 * Declares the base of the cached subresources, which is the client of its own loader and is
 * itself watched by CachedResourceClients. load() starts a fetch, the private callbacks gather the
 * bytes, and the virtual data() or error() stores the outcome and tells the clients. Lifetime is
 * managed by hand: the object is deleted once it is out of the cache and canDelete() holds, so a
 * plain pointer to it does not keep it alive.
 */
#pragma once

#include "engine/loader/SubresourceLoaderClient.h"
#include "engine/platform/SharedBuffer.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class CachedResourceClient;
class DocLoader;
class SubresourceLoader;

// A subresource in the memory cache: its bytes, what was decoded from them and who uses it.
// The cache owns it; evicted while still in use, it lives until its last client goes.
class CachedResource : public SubresourceLoaderClient {
    WTF_MAKE_FAST_ALLOCATED;

public:
    enum Type { ImageResource,
        CSSStyleSheet,
        Script,
        FontResource,
        XSLStyleSheet,
        WMLScriptResource };
    // Unknown lasts until load(), which sets Pending. Cached means the load ended, even in
    // failure, and NotCached that it was cancelled.
    enum Status { NotCached,
        Unknown,
        New,
        Pending,
        Cached };

    CachedResource(const String& url, Type, int32_t instance);
    ~CachedResource() override;
    // The cache's map and list hold the object by address, so a copy would carry links that do not
    // belong to it.
    CachedResource(const CachedResource&) = delete;
    CachedResource& operator=(const CachedResource&) = delete;

    const String& url() const { return m_url; }
    Type type() const { return m_type; }
    int32_t instance() const { return m_instance; }
    Status status() const { return m_status; }
    // Also true before any load has started; status() tells that case apart.
    bool isLoaded() const { return !m_loading; }
    bool isLoading() const { return m_loading; }
    bool errorOccurred() const { return m_errorOccurred; }
    const ResourceResponse& response() const { return m_response; }
    // Null until a load has succeeded, and again after one that failed.
    SharedBuffer* data() const { return m_data.get(); }
    const String& encoding() const { return m_encoding; }
    virtual void setEncoding(const String& encoding) { m_encoding = encoding; }

    void addClient(CachedResourceClient*);
    void removeClient(CachedResourceClient*);
    bool hasClients() const { return !m_clients.empty(); }
    unsigned clientCount() const { return static_cast<unsigned>(m_clients.size()); }

    // The cache's totals are sums of this value, so its parts change only through the two setters,
    // which report the difference.
    unsigned size() const { return encodedSize() + decodedSize(); }
    unsigned encodedSize() const { return m_encodedSize; }
    unsigned decodedSize() const { return m_decodedSize; }
    // Drops what was decoded; the bytes stay and can be decoded again.
    virtual void destroyDecodedData() { setDecodedSize(0); }

    // Protection keeps the object from being deleted and its decoded data from being dropped by
    // evictUnusedBytes, but not from being evicted.
    bool isProtected() const { return m_protected; }
    void setProtected(bool protect) { m_protected = protect; }
    bool inCache() const { return m_inCache; }
    void setInCache(bool inCache) { m_inCache = inCache; }
    // Clients, a running loader, protection, load() still on the stack and a notification in
    // progress each forbid deletion. Being in the cache is not checked here, so callers see to
    // that themselves.
    bool canDelete() const { return !hasClients() && !m_loader && !m_protected && !m_starting && !m_notifying; }
    unsigned accessCount() const { return m_accessCount; }
    void increaseAccessCount() { ++m_accessCount; }
    bool isExpired() const { return m_expired; }

    // Starts the fetch through the document's loader.
    void load(DocLoader*);
    // Ends a running load without telling the clients, and takes the resource out of the cache;
    // this may delete it.
    void cancelLoad();
    DocLoader* docLoader() const { return m_docLoader; }
    // An override must have its decoded form ready before it calls this one, which notifies the
    // clients.
    virtual void data(PassRefPtr<SharedBuffer>, bool allDataReceived);
    virtual void error();

    // The cache's list of resources by last use.
    CachedResource* m_nextInLRU { nullptr };
    CachedResource* m_previousInLRU { nullptr };

protected:
    void setDecodedSize(unsigned);
    void setEncodedSize(unsigned);
    void notifyClientsFinished();
    // Tells every client that more of an image can be shown.
    void notifyClientsImageChanged();
    virtual void didAddClient(CachedResourceClient*);

    RefPtr<SharedBuffer> m_data;
    String m_encoding;

private:
    void willSendRequest(SubresourceLoader*, ResourceRequest&, const ResourceResponse&) override;
    void didReceiveResponse(SubresourceLoader*, const ResourceResponse&) override;
    void didReceiveData(SubresourceLoader*, const char*, int) override;
    void didFinishLoading(SubresourceLoader*) override;
    void didFail(SubresourceLoader*, const ResourceError&) override;
    void finishLoad();
    void deleteIfPossible();

    String m_url;
    Type m_type;
    // Part of the cache key, so it stays as it was at construction.
    int32_t m_instance;
    Status m_status { Unknown };
    ResourceResponse m_response;
    HashSet<CachedResourceClient*> m_clients;
    RefPtr<SubresourceLoader> m_loader;
    // Set only while a load runs, and not owned.
    DocLoader* m_docLoader { nullptr };
    // Collects the bytes of the running load; they become m_data when it succeeds.
    RefPtr<SharedBuffer> m_receivedData;
    unsigned m_encodedSize { 0 };
    unsigned m_decodedSize { 0 };
    unsigned m_accessCount { 0 };
    bool m_loading { false };
    bool m_errorOccurred { false };
    bool m_protected { false };
    bool m_inCache { false };
    bool m_expired { false };
    bool m_notifying { false };
    bool m_starting { false };
};

} // namespace WebCore
