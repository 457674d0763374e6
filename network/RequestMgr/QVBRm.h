/*
 * Request manager: the module's own HTTP client. Users register a client per load group,
 * queue URL requests with a set of callbacks, and get response headers, body chunks and
 * errors back through those callbacks. Every function runs on the host task.
 */
#ifndef QVB_RM_H
#define QVB_RM_H

#include "platform/QVBalEvent.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVB_RM_MAX_CLIENTS 5
#define QVB_RM_MAX_QUEUED 191
#define QVB_RM_MAX_HTTP_TRANSACTIONS 5
#define QVB_RM_WSP_TRANSACTION_LIMIT 6
#define QVB_RM_MAX_REDIRECTS 16
#define QVB_RM_POST_PIECE 25600
#define QVB_RM_COLLECT_LIMIT 131072
#define QVB_RM_GROWTH_LIMIT 512000
#define QVB_RM_FILE_PIECE 131072

#define QVB_RM_METHOD_GET 0x40
#define QVB_RM_METHOD_POST 0x60

/* Request states. */
enum {
    QVB_REQUEST_REDIRECT_PENDING = 0,
    QVB_REQUEST_QUEUED = 1,
    QVB_REQUEST_FILE = 2,
    QVB_REQUEST_CACHE_LOOKUP = 3,
    QVB_REQUEST_WAITING = 4,
    QVB_REQUEST_SENT = 5,
    QVB_REQUEST_HEADER_RCVD = 6,
    QVB_REQUEST_DATA_RCVD = 7,
    QVB_REQUEST_DATA_READY = 8,
    QVB_REQUEST_COMPLETE = 9,
    QVB_REQUEST_HEADER_PROCESSING = 10,
    QVB_REQUEST_HEADER_DONE = 11,
    QVB_REQUEST_BODY_PROCESSING = 12,
    QVB_REQUEST_BODY_DONE = 13,
    QVB_REQUEST_DONE = 14,
    QVB_REQUEST_AUTH_PENDING = 15,
    QVB_REQUEST_AUTH_READY = 16,
    QVB_REQUEST_CANCEL = 17,
    QVB_REQUEST_ABORT = 18,
    QVB_REQUEST_PAUSED_HEADER = 19,
    QVB_REQUEST_PAUSED_BODY = 20,
    QVB_REQUEST_ERROR = 21,
    QVB_REQUEST_BODY_PROCESSING_BODY_RCVD = 22
};

/* Codes given to errorCallback and through the out result byte. */
enum {
    QVB_RM_ERR_BAD_REQUEST_ID = 16,
    QVB_RM_ERR_ABORTED_IN_CALLBACK = 26,
    QVB_RM_ERR_OTHER_NET_KEPT = 30,
    QVB_RM_ERR_NETWORK_SETUP = 32,
    QVB_RM_ERR_WLAN_LINK_FAILURE = 35,
    QVB_RM_ERR_REDIRECT_FAILED = 56,
    QVB_RM_ERR_NO_MEMORY = 68,
    QVB_RM_ERR_HTTP_RESOURCE_FULL = 75,
    QVB_RM_ERR_TOO_MANY_REDIRECTS = 76,
    QVB_RM_ERR_BAD_URL = 121,
    QVB_RM_ERR_FILE_READ = 126,
    QVB_RM_ERR_WSP_MULTIPART = 127,
    QVB_RM_ERR_BAD_PROTOCOL = 128,
    QVB_RM_ERR_CACHE_READ = 129,
    QVB_RM_ERR_NO_POST_DATA = 130,
    QVB_RM_ERR_CALLBACK_FAILURE = 131,
    QVB_RM_ERR_QUEUE_FULL = 132,
    QVB_RM_ERR_BAD_CLIENT = 133,
    /* An HTTP status that is not accepted and whose low 8 bits would read as one of the codes
       above (everything below 138) or as a failed conversion (255). */
    QVB_RM_ERR_UNHANDLED_STATUS = 254
};

/* Cache modes of a request. */
enum { QVB_RM_CACHE_NORMAL = 0,
    QVB_RM_CACHE_RELOAD = 1,
    QVB_RM_CACHE_HISTORY = 2,
    QVB_RM_CACHE_ANY = 3 };

/* Client event kinds. */
enum {
    QVB_RM_CLIENT_EVENT_OTHER_NET = 4,
    QVB_RM_CLIENT_EVENT_WLAN_FAILURE = 5,
    QVB_RM_CLIENT_EVENT_DATA_ON = 6,
    QVB_RM_CLIENT_EVENT_DATA_OFF = 7
};

typedef struct QVBRmRequestInfo {
    char* szURL;
    char* szMainDocURL;
    unsigned char* pPostData;
    int32_t totalPostLength;
    int32_t postedLength;
    char* szHeader;
    char* szAuthorization;
    uint8_t method;
    uint8_t cacheMode;
    int32_t reservedFlag;
    int32_t postDataReceivedLength;
    int32_t chunkOffset;
    int32_t priority;
    int32_t rawFlag;
    int32_t reserved;
} QVBRmRequestInfo;

typedef struct QVBRmResponseInfo {
    int32_t status;
    char* szHeader;
    int32_t reserved;
    unsigned char* responseBody;
    int32_t bodyLength;
    unsigned char* heldData;
    int32_t heldLength;
    int32_t lastChunk;
} QVBRmResponseInfo;

typedef struct QVBRmClientEvent {
    uint8_t kind;
    int32_t value;
} QVBRmClientEvent;

typedef void (*QVBRmClientCallback)(int32_t hClient, QVBRmClientEvent* event);
typedef int (*QVBRmRedirectContinuation)(int32_t hClient, int32_t reqId, void* appData, int32_t accept);
typedef int (*QVBRmCertContinuation)(int32_t reqId, int32_t accept);

typedef void (*QVBRmHeaderCallback)(int32_t hClient, int32_t reqId, void* appData, int32_t status, int32_t reserved,
    const char* header, int32_t headerLength);
typedef void (*QVBRmContentCallback)(int32_t hClient, int32_t reqId, void* appData, const unsigned char* data,
    int32_t length, int32_t last);
typedef void (*QVBRmErrorCallback)(int32_t hClient, int32_t reqId, void* appData, uint8_t error);
typedef void (*QVBRmRedirectCallback)(int32_t hClient, int32_t reqId, void* appData, QVBRmRequestInfo* request,
    const char* header, int32_t reserved, QVBRmRedirectContinuation continuation);
typedef void (*QVBRmReservedCallback)(void);
struct QVBCookie;
/* The user's decision on a cookie (1 stores it); answers 1 when the cookie was still waiting. */
typedef int (*QVBRmCookieDecision)(int32_t hClient, int32_t reqId, int32_t decision, struct QVBCookie* cookie);
/* Asks whether the cookie (of the domain, from the URL) may be stored; answered through decide. */
typedef void (*QVBRmCookieConfirmCallback)(int32_t hClient, int32_t reqId, void* appData, const char* domain,
    int32_t reserved, const char* url, struct QVBCookie* cookie, QVBRmCookieDecision decide);
/* What a challenge asks for: Digest (1) or Basic (0), the key of the credentials, the realm. */
typedef struct QVBAuthInfo {
    int32_t digest;
    const char* key;
    int32_t reserved1;
    int32_t reserved2;
    const char* realm;
} QVBAuthInfo;
/* The user's answer to a challenge: cancelled, or a user id and password. */
typedef int (*QVBRmPasswordContinuation)(int32_t hClient, int32_t reqId, int32_t cancel, const char* userId,
    const char* password);
/* Asks for credentials (flags 16: the ones given before were refused); answered through answer. */
typedef void (*QVBRmAuthCallback)(int32_t hClient, int32_t reqId, void* appData, int32_t flags, int32_t reserved,
    const char* userId, const char* password, const QVBAuthInfo* info, QVBRmPasswordContinuation answer);
typedef void (*QVBRmCertConfirmCallback)(int32_t hClient, int32_t reqId, void* appData, const char* certificate,
    int32_t reason, QVBRmCertContinuation continuation);
typedef void (*QVBRmCertInfoCallback)(int32_t hClient, int32_t reqId, void* appData, const char* certificate);
typedef void (*QVBRmPostProgressCallback)(int32_t hClient, int32_t reqId, void* appData, int32_t posted, int32_t total);
/* The chunk is a block of QVBalMemAlloc that the request manager then owns. */
typedef int (*QVBRmPostDataCallback)(void* appData, QVBRmRequestInfo* request, unsigned char** chunk, int32_t* length);
typedef int (*QVBRmFilePathCallback)(void* appData, char* buffer, int32_t size, const char* path);

typedef struct QVBRmCallbackSet {
    QVBRmHeaderCallback headerCallback;
    QVBRmContentCallback contentCallback;
    QVBRmErrorCallback errorCallback;
    QVBRmRedirectCallback redirectCallback;
    QVBRmReservedCallback reserved;
    QVBRmCookieConfirmCallback cookieConfirmCallback;
    QVBRmAuthCallback authCallback;
    QVBRmCertConfirmCallback certConfirmCallback;
    QVBRmCertInfoCallback certInfoCallback;
    QVBRmPostProgressCallback postProgressCallback;
    QVBRmPostDataCallback postDataCallback;
    QVBRmFilePathCallback filePathCallback;
} QVBRmCallbackSet;

struct QVBCacheContext;
struct QVBCookieContext;

int QVBRmInit(void);
int QVBRmFinal(void);
int32_t QVBRmRegisterClient(const char* szAppName, QVBRmClientCallback callback);
int QVBRmUnregisterClient(int32_t hClient);
int32_t QVBRmRequestUrl(int32_t hClient, const QVBRmRequestInfo* request, void* appData,
    const QVBRmCallbackSet* callbacks, int32_t rawFlag, uint8_t* result);
int QVBRmRequestStop(int32_t hClient, int32_t reqId);
int QVBRmRequestStopAll(int32_t hClient);
int QVBRmPauseReq(int32_t hClient, int32_t reqId, int32_t code);
int QVBRmResumeReq(int32_t hClient, int32_t reqId, int32_t code);
int QVBRmSetAppData(int32_t hClient, int32_t reqId, void* appData);
int QVBRmSetContentCallback(int32_t hClient, int32_t reqId, QVBRmContentCallback callback);
int QVBRmSetErrorCallback(int32_t hClient, int32_t reqId, QVBRmErrorCallback callback);
int QVBRmClearCallbacks(int32_t hClient, int32_t reqId);
int32_t QVBRmGetRequestCount(void);
int QVBRmSetNetworkInfo(int32_t hClient, int32_t account);
int32_t QVBRmGetNetworkInfo(int32_t hClient);
const char* QVBRmGetHomepageURL(int32_t hClient);
int QVBRmSetCacheHandle(int32_t hClient, struct QVBCacheContext* cache);
struct QVBCacheContext* QVBRmGetCacheHandle(int32_t hClient);
int QVBRmSetCookieHandle(int32_t hClient, struct QVBCookieContext* cookie);
struct QVBCookieContext* QVBRmGetCookieHandle(int32_t hClient);
int QVBRmRestartLingerTimer(int32_t hClient);
int QVBRmCancelLingerTimer(int32_t hClient);
int QVBRmChangeLcdMode(int32_t hClient, int32_t mode);
int QVBRmDisconnectOtherNetCallback(int32_t hClient, int32_t answer);
void QVBRmEventHandler(BalEvent* event);

/* Continuations handed to callbacks. */
int QVBRmRedirectResponse(int32_t hClient, int32_t reqId, void* appData, int32_t accept);
int QVBRmAuthString(const char* authorization, int32_t reqId);
int QVBalRmSSLConfirm(int32_t reqId, int32_t accept);

/* A new copy of the value of field `name` (with its colon) in a CRLF header block, or null. */
char* QVBRmGetHeaderfieldValue(const char* header, const char* name);

#ifdef __cplusplus
}
#endif

#endif
