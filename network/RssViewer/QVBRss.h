/* Feed reader as the request manager uses it. */
#ifndef QVB_RSS_H
#define QVB_RSS_H

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

/* 1 when the response header text names a feed type, else 0. */
int QVBRssIsFeedContentType(const char* header);
/* Takes the response record's header and collected body of a feed request; 1 when the
   reader keeps or has delivered it, 0 when it was passed through unchanged. */
int QVBRssHandleResponse(struct QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
