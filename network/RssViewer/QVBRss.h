/*
 * The feed viewer as the request manager uses it: feed responses are collected, read and
 * delivered as pages; what cannot be read is delivered unchanged.
 */
#ifndef QVB_RSS_H
#define QVB_RSS_H

#include "platform/QVBalFile.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

/* 1 when the response header text names a feed type, else 0. */
int QVBRssIsFeedContentType(const char* header);
/* Takes the response record's header and current chunk of a feed request; 1 when the
   viewer keeps it or has delivered a page, 0 when it was passed through unchanged. */
int QVBRssHandleResponse(struct QVBRmEntity* entity);
/* Delivers a header and data in pieces to the request's client; 1 while the request goes on. */
int QVBRssSendToRm(struct QVBRmEntity* entity, const char* header, const unsigned char* data, int length);
/* Writes a raw feed to the next numbered feed file; the open handle (closed by the caller) or -1. */
QVBalFileHandle QVBRssSaveFeedFile(const char* data, int length);
/* Forgets a feed whose request ended early. */
void QVBRssRequestClosed(int32_t reqId);
/* Control start-up and shut-down: the feed folder and its numbered files. */
int QVBRssInit(void);
int QVBRssExit(void);

#ifdef __cplusplus
}
#endif

#endif
