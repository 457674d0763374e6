/*
 * Keeps subresources in one map shared by all allocator instances, with a list from most to least
 * recently used and two byte totals: live for resources with clients, dead for those without.
 * requestResource looks up, replaces or creates an entry and starts its load. The resources then
 * report changes of size and use back here. Eviction walks from the tail and ends in
 * evictResource, which undoes map entry, list links and total together.
 */
#include "engine/loader/Cache.h"

#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/CachedScript.h"
#include "engine/loader/CachedWMLScript.h"
#include "engine/loader/DocLoader.h"

namespace WebCore {

Cache* cache()
{
    static Cache* instance = [] {
        WTF::ProcessWideAllocationScope scope;
        return new Cache;
    }();
    return instance;
}

// The number follows the last slash, so two different pairs cannot give the same key: "a.css" in
// instance 3 becomes "a.css/3".
String Cache::key(const String& url, int32_t instance) { return url + "/" + String::number(instance); }

static CachedResource* createResource(CachedResource::Type type, const String& url, const String& charset, int32_t instance)
{
    switch (type) {
    case CachedResource::ImageResource:
        return new CachedImage(url, instance);
    case CachedResource::CSSStyleSheet:
        return new CachedCSSStyleSheet(url, charset, instance);
    case CachedResource::Script:
        return new CachedScript(url, charset, instance);
    case CachedResource::WMLScriptResource:
        return new CachedWMLScript(url, instance);
    case CachedResource::FontResource:
    case CachedResource::XSLStyleSheet:
        return nullptr;
    }
    return nullptr;
}

CachedResource* Cache::requestResource(DocLoader* docLoader, CachedResource::Type type, const KURL& url, const String& charset, bool)
{
    if (!url.isValid())
        return nullptr;
    int32_t instance = WTF::currentAllocatorInstance();
    String resourceKey = key(url.string(), instance);
    CachedResource* resource = resourceForURL(url.string());
    bool reload = docLoader && docLoader->cachePolicy() == ReloadIgnoringCacheData;
    // A resource of another type is replaced even while it loads, since the caller could not use
    // it. A reload, expiry or error replaces only one that is not loading, so requests made during
    // a fetch share it.
    if (resource && (resource->type() != type || ((reload || resource->isExpired() || resource->errorOccurred()) && !resource->isLoading()))) {
        evict(resource);
        resource = nullptr;
    }
    if (!resource) {
        resource = createResource(type, url.string(), charset, instance);
        if (!resource)
            return nullptr;
        {
            WTF::ProcessWideAllocationScope scope;
            m_resources[resourceKey] = resource;
        }
        // Marked before load(), as a resource reports its size changes only while this flag is
        // set. It has no clients yet, so its bytes start as dead.
        resource->setInCache(true);
        insertInLRU(resource);
        m_deadSize += resource->size();
        // An image held back here stays in the cache with status Unknown, so clients added to it
        // are not told that it finished.
        bool autoLoad = type != CachedResource::ImageResource || !docLoader || docLoader->autoLoadImages();
        if (docLoader && autoLoad)
            resource->load(docLoader);
    }
    resourceAccessed(resource);
    return resource;
}

CachedResource* Cache::resourceForURL(const String& url)
{
    auto it = m_resources.find(key(url, WTF::currentAllocatorInstance()));
    return it == m_resources.end() ? nullptr : it->second;
}

void Cache::insertInLRU(CachedResource* resource)
{
    resource->m_previousInLRU = nullptr;
    resource->m_nextInLRU = m_head;
    if (m_head)
        m_head->m_previousInLRU = resource;
    m_head = resource;
    if (!m_tail)
        m_tail = resource;
}

// A resource outside the list has null links and is neither head nor tail, so removing it changes
// nothing.
void Cache::removeFromLRU(CachedResource* resource)
{
    if (resource->m_previousInLRU)
        resource->m_previousInLRU->m_nextInLRU = resource->m_nextInLRU;
    else if (m_head == resource)
        m_head = resource->m_nextInLRU;
    if (resource->m_nextInLRU)
        resource->m_nextInLRU->m_previousInLRU = resource->m_previousInLRU;
    else if (m_tail == resource)
        m_tail = resource->m_previousInLRU;
    resource->m_previousInLRU = resource->m_nextInLRU = nullptr;
}

void Cache::resourceAccessed(CachedResource* resource)
{
    resource->increaseAccessCount();
    if (m_head == resource)
        return;
    removeFromLRU(resource);
    insertInLRU(resource);
}

void Cache::adjustSize(bool live, int delta)
{
    unsigned& size = live ? m_liveSize : m_deadSize;
    // Clamped at 0: a total of 30 with a delta of -50 gives 0 instead of wrapping round, while 100
    // with -30 gives 70.
    size = delta < 0 && static_cast<unsigned>(-delta) > size ? 0 : size + delta;
}

void Cache::resourceBecameLive(CachedResource* resource)
{
    adjustSize(false, -static_cast<int>(resource->size()));
    adjustSize(true, resource->size());
}

void Cache::resourceBecameDead(CachedResource* resource)
{
    adjustSize(true, -static_cast<int>(resource->size()));
    adjustSize(false, resource->size());
}

// The size is read first, as the object may be gone at the end. A resource that canDelete() holds
// back lives on outside the cache and is left to its own deleteIfPossible(); its size counts in
// the answer all the same.
unsigned Cache::evictResource(CachedResource* resource)
{
    unsigned size = resource->size();
    auto it = m_resources.find(key(resource->url(), resource->instance()));
    if (it != m_resources.end() && it->second == resource)
        m_resources.erase(it);
    removeFromLRU(resource);
    adjustSize(resource->hasClients(), -static_cast<int>(size));
    resource->setInCache(false);
    if (resource->canDelete())
        delete resource;
    return size;
}

void Cache::evict(CachedResource* resource)
{
    // evictResource subtracts the size from a total, so a second eviction of the same resource
    // must stop here.
    if (!resource || !resource->inCache())
        return;
    evictResource(resource);
}

unsigned Cache::evictAllUnused()
{
    unsigned freed = 0;
    for (CachedResource* resource = m_tail; resource;) {
        // Read before the eviction, which clears the links and may delete the resource.
        CachedResource* previous = resource->m_previousInLRU;
        if (!resource->hasClients() && !resource->isLoading())
            freed += evictResource(resource);
        resource = previous;
    }
    return freed;
}

unsigned Cache::evictUnusedBytes(unsigned bytes, bool withDecodedData)
{
    // What a control short of memory needs back is best found in its own instance.
    int32_t current = WTF::currentAllocatorInstance();
    // With 100 bytes wanted and 60 found in the current instance, the second pass asks for 40.
    unsigned freed = current > 0 ? evictUnusedBytes(bytes, withDecodedData, current) : 0;
    if (freed < bytes)
        freed += evictUnusedBytes(bytes - freed, withDecodedData, -1);
    return freed;
}

unsigned Cache::evictUnusedBytes(unsigned bytes, bool withDecodedData, int32_t instance)
{
    unsigned freed = 0;
    for (CachedResource* resource = m_tail; resource && freed < bytes;) {
        CachedResource* previous = resource->m_previousInLRU;
        if (instance >= 0 && resource->instance() != instance) {
            resource = previous;
            continue;
        }
        if (!resource->isLoading() && !resource->hasClients())
            freed += evictResource(resource);
        else if (withDecodedData && !resource->isProtected() && resource->decodedSize()) {
            // The gain is measured, not assumed: a style sheet with clients keeps its text and so
            // counts 0.
            unsigned before = resource->decodedSize();
            resource->destroyDecodedData();
            freed += before - resource->decodedSize();
        }
        resource = previous;
    }
    return freed;
}

// Clients and running loads do not hold a resource back here; such a resource leaves the cache but
// is not deleted yet.
unsigned Cache::evictInstance(int32_t instance)
{
    unsigned freed = 0;
    for (CachedResource* resource = m_tail; resource;) {
        CachedResource* previous = resource->m_previousInLRU;
        if (resource->instance() == instance)
            freed += evictResource(resource);
        resource = previous;
    }
    return freed;
}

unsigned Cache::purgeableCount(unsigned bytes) const
{
    unsigned sum = 0;
    // The sum may pass bytes: unused sizes of 30, 50 and 40 with 60 wanted give 80.
    for (CachedResource* resource = m_tail; resource && sum < bytes; resource = resource->m_previousInLRU) {
        if (!resource->isLoading() && !resource->hasClients())
            sum += resource->size();
    }
    return sum;
}

void Cache::prune()
{
    if (m_liveSize + m_deadSize <= m_capacity)
        return;
    unsigned excess = m_liveSize + m_deadSize - m_capacity;
    // At a capacity of 8388608, with 9000000 bytes live and 100000 dead, the excess is 711392 but
    // only the 100000 dead bytes are asked for.
    evictUnusedBytes(std::min(excess, m_deadSize), false);
}

void Cache::reset()
{
    evictAllUnused();
    m_deadSize = 0;
    m_capacity = defaultCapacity;
}

void Cache::setCapacity(unsigned capacity)
{
    m_capacity = capacity;
    prune();
}

} // namespace WebCore
