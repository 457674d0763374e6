/*
 * Response cache of the request manager: one handle per cache directory, shared by the
 * controls that use it, with a normal store, a history store (copies for back and forward,
 * gone when the handle is released) and an operator store (portal pages, kept out of normal
 * eviction). Lookups answer QVB_CACHE_NOT_USABLE (1), QVB_CACHE_VALID (2, deliver from the
 * cache) or QVB_CACHE_REVALIDATE (3, the request goes out with validators).
 */
#ifndef QVB_CACHE_H
#define QVB_CACHE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;
struct QVBCacheContext;
struct QVBMpPart;

enum { QVB_CACHE_NOT_FOUND = 1,
    QVB_CACHE_NOT_USABLE = 1,
    QVB_CACHE_VALID = 2,
    QVB_CACHE_REVALIDATE = 3 };

/* Store switches of QVBCacheConfig.flags. */
enum { QVB_CACHE_STORE_NORMAL = 1,
    QVB_CACHE_STORE_HISTORY = 2,
    QVB_CACHE_STORE_OPERATOR = 4 };

/* Limits given at creation instead of the defaults. */
typedef struct QVBCacheConfig {
    int32_t entryLimit;
    int32_t byteLimit;
    int32_t largestCacheable;
    int32_t readPiece;
    uint8_t flags;
} QVBCacheConfig;

/* The handle of a cache directory (compared in its normalised form; created with its stores
   on first use), or null. */
struct QVBCacheContext* QVBInitCache(const char* directory, const QVBCacheConfig* config);
/* Makes the handle current; its single user reads the stores' indexes. */
int QVBLoadCache(struct QVBCacheContext* handle);
/* 1 when the stores' indexes were read whole (or there were none); 0 when one could not be
   (for want of memory): that store's index and body files are then left untouched at release
   and read again by the next start. */
int QVBCacheLoadComplete(struct QVBCacheContext* handle);
/* Releases the handle; the last user saves and frees the stores. 1, or 0 when a store's save
   failed (its previous index stays) or was left out because it had not been read whole. */
int QVBExitCache(struct QVBCacheContext* handle);
/* Moves the memory-held bodies of the handle's stores to files and saves their indexes; 1
   when every index was saved, 0 otherwise (a failed save keeps the previous index). */
int QVBCacheMemoryToDIsk(struct QVBCacheContext* handle);
int QVBSetCacheEnable(int32_t enable);
int32_t QVBGetCacheEnable(void);
/* Removes the normal store's entry of the URL. */
void QVBClearCache(const char* url);
/* Removes every entry of the handle's normal store with its files. */
void QVBClearAllCache(struct QVBCacheContext* handle);
/* Applies a page's meta http-equiv Cache-Control, Expires or Pragma to its entry. */
void QVBUpdateCacheMetaData(struct QVBCacheContext* handle, const char* url, const char* name, const char* content);
/* Stores one part of a multipart response as its own entry; 1 when stored. */
int QVBCacheAddMultipartCache(struct QVBCacheContext* handle, struct QVBMpPart* part);
/* 1 when a response of the URL with this header may be kept in the history store. */
int QVBCacheIsHistoryCacheable(const char* url, const char* header);
/* Drops the entry the request is storing (a download took the request over). */
void QVBStopCacheOperation(struct QVBCacheContext* handle, int32_t reqId);
/* Entries of the normal (0), history (1) or operator (2) store, -1 without a handle. */
int32_t QVBCacheEntryCount(struct QVBCacheContext* handle, int store);
/* Bytes the store's body files hold, -1 without a handle. */
int32_t QVBCacheFileBytes(struct QVBCacheContext* handle, int store);

int QVBFindCacheRequest(struct QVBRmEntity* entity, uint8_t cacheMode);
int QVBRequestNextChunk(struct QVBRmEntity* entity, int32_t* lastChunk);
void QVBCacheRequestClosed(struct QVBRmEntity* entity);
void QVBReceivedResponseHeaders(struct QVBRmEntity* entity);
void QVBReceivedResponseBodyData(struct QVBRmEntity* entity, int32_t lastChunk);
void QVBResponseComplete(struct QVBRmEntity* entity);
int QVBProcessNotModified(struct QVBRmEntity* entity);
void QVBCacheCancelResponseOperation(struct QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
