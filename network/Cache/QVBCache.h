/*
 * Response cache as the request manager uses it. Lookups answer QVB_CACHE_NOT_USABLE (1),
 * QVB_CACHE_VALID (2, deliver from the cache) or QVB_CACHE_REVALIDATE (3).
 */
#ifndef QVB_CACHE_H
#define QVB_CACHE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;
struct QVBCacheContext;

enum { QVB_CACHE_NOT_FOUND = 1,
    QVB_CACHE_NOT_USABLE = 1,
    QVB_CACHE_VALID = 2,
    QVB_CACHE_REVALIDATE = 3 };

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
