#pragma once

#include "engine/loader/CachedResource.h"
#include "engine/wtf/HashMap.h"

namespace WebCore {

class DocLoader;

// The memory cache of subresources. Entries are keyed by address and allocator instance, so
// each control has its own; unused entries are kept in order of last use and given back on
// demand or when the cache grows past its capacity.
class Cache {
    WTF_MAKE_FAST_ALLOCATED;

public:
    static const unsigned defaultCapacity = 0x800000;

    // The resource for url and the current instance, loaded through docLoader when it is not
    // held (or must be fetched again); null for a type the cache does not keep.
    CachedResource* requestResource(DocLoader*, CachedResource::Type, const KURL&, const String& charset, bool isPreload = false);
    // The resource for url and the current instance, or null.
    CachedResource* resourceForURL(const String& url);
    void evict(CachedResource*);
    void remove(CachedResource* resource) { evict(resource); }

    // Evicts every resource without clients; answers the bytes freed.
    unsigned evictAllUnused();
    // Frees at least bytes where it can, oldest first and the current control's own resources
    // before those of others: unused resources go, and used ones that are not protected lose
    // their decoded data when withDecodedData. Answers the bytes freed.
    unsigned evictUnusedBytes(unsigned bytes, bool withDecodedData);
    // Takes every resource of `instance` out of the cache (before that instance's heap goes);
    // answers the bytes freed.
    unsigned evictInstance(int32_t instance);
    // The bytes that could be freed now, summed oldest first until bytes is reached.
    unsigned purgeableCount(unsigned bytes) const;
    // Trims unused resources while the cache holds more than its capacity.
    void prune();
    void reset();

    unsigned capacity() const { return m_capacity; }
    void setCapacity(unsigned);
    unsigned liveSize() const { return m_liveSize; }
    unsigned deadSize() const { return m_deadSize; }
    unsigned resourceCount() const { return static_cast<unsigned>(m_resources.size()); }

    // Bookkeeping from the resources.
    void adjustSize(bool live, int delta);
    void resourceBecameLive(CachedResource*);
    void resourceBecameDead(CachedResource*);
    void resourceAccessed(CachedResource*);

    static String key(const String& url, int32_t instance);

private:
    friend Cache* cache();
    Cache() = default;
    void insertInLRU(CachedResource*);
    void removeFromLRU(CachedResource*);
    unsigned evictResource(CachedResource*);
    // One pass of evictUnusedBytes over the resources of `instance` (-1: of every instance).
    unsigned evictUnusedBytes(unsigned bytes, bool withDecodedData, int32_t instance);

    HashMap<String, CachedResource*> m_resources;
    CachedResource* m_head { nullptr }; // most recently used
    CachedResource* m_tail { nullptr };
    unsigned m_capacity { defaultCapacity };
    unsigned m_liveSize { 0 };
    unsigned m_deadSize { 0 };
};

// The process's memory cache.
Cache* cache();

} // namespace WebCore
