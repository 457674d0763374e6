/*
 * Cookie store: one list of cookies per cookie directory, filled from Set-Cookie and
 * Set-Cookie2 response fields and from page scripts, sent back in the Cookie request header,
 * optionally confirmed by the user, with the persistent cookies kept in "cookie1.bin".
 */
#ifndef QVB_COOKIE_H
#define QVB_COOKIE_H

#include "network/RequestMgr/QVBRm.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBCookieContext;

enum { QVB_COOKIE_FLAG_VERSION = 1,
    QVB_COOKIE_FLAG_SECURE = 2 };

typedef struct QVBCookie {
    char* domain;
    char* path;
    char* name;
    char* value;
    int32_t flags;
    uint32_t expiry; /* platform seconds; 0 for a cookie kept only in memory */
    uint32_t lastUse;
    int32_t size;
    QVBRmCookieConfirmCallback confirm;
    struct QVBCookieContext* context;
    struct QVBCookie* prev;
    struct QVBCookie* next;
} QVBCookie;

/* Limits given at creation instead of the defaults (256 cookies, 65536 bytes, 4096 bytes). */
typedef struct QVBCookieConfig {
    int32_t mostCookies;
    int32_t largestFile;
    int32_t longestValue;
} QVBCookieConfig;

/* The handle of a cookie directory (compared in its normalised form), created and loaded on
   first use; null on failure. */
struct QVBCookieContext* QVBInitCookie(const char* directory, const QVBCookieConfig* config);
/* Releases a handle; the last user writes "cookie1.bin" and frees it. Returns 1, or 0 when
   the last user's save failed (the previous file stays as it was) or was left out because the
   file had not been read whole at start. */
int QVBExitCookie(struct QVBCookieContext* handle);
/* 1 when the handle's "cookie1.bin" was read whole (or there was none); 0 when it could not
   be (for want of memory): the file is then left untouched at release and read again by the
   next start. */
int QVBCookieLoadComplete(struct QVBCookieContext* handle);
/* Cookies of responses and scripts the handle could not store for want of memory. */
int32_t QVBCookieLostCount(struct QVBCookieContext* handle);
int QVBSetCookieEnable(struct QVBCookieContext* handle, int32_t enable);
int32_t QVBGetCookieEnable(struct QVBCookieContext* handle);

/* Stores the cookies of the header's Set-Cookie fields; non-zero when the last was accepted
   or handed to the confirmation callback. */
int QVBSetCookie(QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData,
    struct QVBCookieContext* handle, const char* url, const char* mainDocUrl, const char* header);
/* The "Cookie: ..." line (no CRLF) for the URL as a new text, or null. */
char* QVBGetCookie(struct QVBCookieContext* handle, const char* url);
/* The same line, or null with *failed set to 1 when it could not be built for want of memory
   (null with *failed untouched: no cookie for the URL). */
char* QVBGetCookieChecked(struct QVBCookieContext* handle, const char* url, int* failed);
/* The "name=value; ..." text a page script reads for the URL as a new text, or null. */
char* QVBGetJavaScriptCookie(struct QVBCookieContext* handle, const char* url);
/* Stores a cookie text set by a page script; 1 when stored or handed to the confirmation. */
int QVBSetJavaScriptCookie(QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData,
    struct QVBCookieContext* handle, const char* url, const char* cookieText);
/* Deletes every cookie of the handle, those of a file that could not be read whole included:
   the next save then holds none. */
void QVBDeleteAllCookie(struct QVBCookieContext* handle);
/* The user's decision on a cookie handed to the confirmation callback: 1 stores it. */
int QVBSetCookieUIConfirmCallback(int32_t hClient, int32_t reqId, int32_t decision, QVBCookie* cookie);
/* Number of cookies the handle holds. */
int32_t QVBCookieCount(struct QVBCookieContext* handle);

/* Platform seconds of an HTTP date (RFC 1123, RFC 850 or asctime form, zone GMT); 0 when the
   text is not such a date. Dates past the platform clock's range give its largest value. */
uint32_t RmLTimeStringToTime(const char* text);

#ifdef __cplusplus
}
#endif

#endif
