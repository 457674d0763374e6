/* Cookie store as the request manager uses it. */
#ifndef QVB_COOKIE_H
#define QVB_COOKIE_H

#include "network/RequestMgr/QVBRm.h"

#ifdef __cplusplus
extern "C" {
#endif

struct QVBCookieContext;

/* Stores the cookies of the header's Set-Cookie fields; non-zero when the last was accepted. */
int QVBSetCookie(QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData,
    struct QVBCookieContext* handle, const char* url, const char* mainDocUrl, const char* header);
/* The "Cookie: ..." line (no CRLF) for the URL as a new text, or null. */
char* QVBGetCookie(struct QVBCookieContext* handle, const char* url);

#ifdef __cplusplus
}
#endif

#endif
