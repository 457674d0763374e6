/* Response cache: until the cache store exists nothing is stored and nothing is found. */
#include "network/Cache/QVBCache.h"

/* Looks the request's URL up; answers that nothing usable is stored. */
int QVBFindCacheRequest(struct QVBRmEntity*, uint8_t)
{
    return QVB_CACHE_NOT_USABLE;
}

/* Fills the next stored body piece; answers 0 since nothing is stored. */
int QVBRequestNextChunk(struct QVBRmEntity*, int32_t* lastChunk)
{
    if (lastChunk)
        *lastChunk = 1;
    return 0;
}

/* Ends a cached read. */
void QVBCacheRequestClosed(struct QVBRmEntity*) { }

/* Starts storing a response. */
void QVBReceivedResponseHeaders(struct QVBRmEntity*) { }

/* Stores the response record's body bytes. */
void QVBReceivedResponseBodyData(struct QVBRmEntity*, int32_t) { }

/* Finishes storing a response. */
void QVBResponseComplete(struct QVBRmEntity*) { }

/* Answers a 304: the stored entry is not usable. */
int QVBProcessNotModified(struct QVBRmEntity*)
{
    return QVB_CACHE_NOT_FOUND;
}

/* Drops the entry a removed request was still storing. */
void QVBCacheCancelResponseOperation(struct QVBRmEntity*) { }
