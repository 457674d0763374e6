/*
 * What the request manager's own files share: the module state, request removal and error
 * reports, callback delivery, and the steps of sending and status handling.
 */
#ifndef QVB_RM_INTERNAL_H
#define QVB_RM_INTERNAL_H

#include "network/RequestMgr/QVBRmEntity.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QVBRmClient {
    int32_t hProtoClient;
    int32_t reserved;
    char szAppName[32];
    QVBRmClientCallback clientCallback;
    struct QVBCacheContext* cacheHandle;
    struct QVBCookieContext* cookieHandle;
    uint8_t used;
    /* Callbacks of this client's requests running now; stop-all and unregistration asked
       inside them wait until the outermost returns. */
    int32_t callbackDepth;
    uint8_t stopAllPending;
    uint8_t unregisterPending;
} QVBRmClient;

typedef struct QVBRmState {
    QVBRmClient clients[QVB_RM_MAX_CLIENTS];
    QVBRmEntity* head;
    QVBRmEntity* tail;
    int32_t queuedCount;
    int32_t runningCount;
    int32_t lastReqId;
    int gHttpResourceFull;
    int32_t requestCount;
} QVBRmState;

extern QVBRmState gQVBRm;

QVBRmClient* QVBRmGetClient(int32_t hClient);

/* Posts an engine event of the request manager for request reqId. */
void QVBRmPostEvent(uint8_t type, int32_t param1, int32_t reqId);
/* Removes a request from the queue and frees it. */
void QVBRmRemoveEntity(QVBRmEntity* entity);
/* Removes the request, then reports code through its errorCallback (unless it was stopped). */
void QVBRmMakeErrorCallBack(QVBRmEntity* entity, uint8_t code);
/* Raises (up) or lowers the outstanding network activity count. */
void QVBRmSetRequestCount(int up);
void QVBRmResetRequestCount(int32_t hClient);
/* Lowers the running transaction count and clears the resource-full mark. */
void QVBRmReduceRunningReqCount(void);
/* Starts one request: sends it when its connection is up, else sets the connection up. */
void QVBRmStartRequest(QVBRmEntity* entity);
/* Sends one request over its client's protocol: 1 sent, 0 waits, -1 failed (reported). */
int QVBRmSendNextRequest(QVBRmEntity* entity);
/* Starts the first request waiting to be sent, now or through an event while the engine is busy. */
void QVBRmStartNextWaiting(void);
/* Aborts the request's transaction if one runs, lowering the running count. */
void QVBRmAbortTransaction(QVBRmEntity* entity);
/* Reports POST progress (-1, -1 when the POST ends early). */
void QVBRmPostProgress(QVBRmEntity* entity, int32_t posted, int32_t total);

/* Calls headerCallback (state 10 meanwhile) and acts on what changed; 1 when the request may go
   on (it still exists and is in state 11), else 0. */
int QVBRmDeliverHeader(QVBRmEntity* entity, int32_t status, const char* header);
/* Calls contentCallback (state 12 meanwhile), frees the response body, and acts on what changed;
   1 when the request may go on, else 0. */
int QVBRmDeliverContent(QVBRmEntity* entity, const unsigned char* data, int32_t length, int32_t last);
/* Marks entry and exit of any other client callback of a request's client. */
void QVBRmEnterCallback(int32_t hClient);
void QVBRmLeaveCallback(int32_t hClient);

/* HTTP transactions. */
int QVBRmSendHTTPRequest(QVBRmEntity* entity, int32_t protoHandle);
char* QVBRmMakeHTTPRequestHeader(QVBRmEntity* entity, int wspFlag, int* result);
void QVBRmHandleHTTPResponse(int kind, int32_t trId, int32_t status, char* header, unsigned char* data,
    int32_t length);
void QVBRmHttpAbortRequest(int32_t trId);
void QVBRmHttpCloseConnection(int32_t protoHandle);
void QVBRmGetNextChunk(QVBRmEntity* entity);
/* Inflates the response body when encoded; 0 ok, else the inflater's error code. */
int QVBRmInflateBody(QVBRmEntity* entity);
/* Fails a response in progress with code. */
void QVBRmFailResponse(QVBRmEntity* entity, uint8_t code);
void QVBRmSSLReq(int32_t reqId, const char* certificate, int32_t reason);
void QVBRmCertiInfoReq(int32_t reqId, const char* certificate);
void QVBRmFreeCertSlots(void);

/* Status handling. */
int QVBRmHandleResponseStatus(int32_t status, QVBRmEntity* entity, int kind);
void QVBRmDeliverFromCache(QVBRmEntity* entity);
void QVBRmProcessFile(QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
