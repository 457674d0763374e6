/*
 * Request manager: clients, the module-wide request queue with its limits and priorities,
 * request ids, the engine events of application 0, stop, pause and resume, and the data
 * connection of each client.
 */
#include "network/RequestMgr/QVBRm.h"

#include "network/Authentication/QVBAuth.h"
#include "network/Cache/QVBCache.h"
#include "network/Multipart/QVBMp.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmPlatform.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "network/RequestMgr/QVBRmWsp.h"
#include "network/RssViewer/QVBRss.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalWsp.h"

#include <string.h>

QVBRmState gQVBRm;

static int rmProtoCallback(int32_t hProtoClient, int32_t kind, int32_t value, int32_t protocol, int32_t cause);

/* The registered client of a handle, or null. */
QVBRmClient* QVBRmGetClient(int32_t hClient)
{
    if (hClient < 0 || hClient >= QVB_RM_MAX_CLIENTS || !gQVBRm.clients[hClient].used)
        return 0;
    return &gQVBRm.clients[hClient];
}

/* The queued request with this id, or null. */
QVBRmEntity* QVBRmFindEntity(int32_t reqId)
{
    if (reqId < 1)
        return 0;
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        if (e->reqId == reqId)
            return e;
    }
    return 0;
}

/* Gives the request a zeroed response record when it has none; 1, or 0 without memory. */
int QVBRmEnsureResponse(QVBRmEntity* entity)
{
    if (entity->response)
        return 1;
    entity->response = (QVBRmResponseInfo*)QVBalMemCalloc(1, sizeof(QVBRmResponseInfo));
    if (!entity->response) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure reponseInfo\n");
        return 0;
    }
    return 1;
}

#define RM_PARKED_FIRST 64
#define RM_RETRY_MS 10

/* An event the full engine queue refused. */
typedef struct RmParkedEvent {
    uint8_t type;
    int32_t param1;
    int32_t reqId;
} RmParkedEvent;

/* Refused events wait here (a list on the platform heap that grows as needed) and are posted
   again from a short timer, so no request waits forever for an event that was never queued.
   When the list cannot grow, the request the event was for is marked and ended from the
   timer with the memory error; a refused "send next" is remembered by a flag. */
static struct {
    RmParkedEvent* events;
    int count;
    int capacity;
    int sendNextLost;
    QVBalTimerHandle retryTimer;
} gRmParked = { 0, 0, 0, 0, -1 };

static void rmRetryParkedEvents(QVBalTimerHandle timer, void* param);

/* 1 while something waits for the retry timer. */
static int rmParkedPending(void)
{
    if (gRmParked.count || gRmParked.sendNextLost)
        return 1;
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        if (e->eventLost)
            return 1;
    }
    return 0;
}

/* Starts the retry timer (made on first use). */
static void rmStartRetryTimer(void)
{
    if (gRmParked.retryTimer == -1)
        gRmParked.retryTimer = QVBalCreateTimer("QVBRmEventRetry");
    if (gRmParked.retryTimer == -1 || !QVBalStartTimer(gRmParked.retryTimer, RM_RETRY_MS, rmRetryParkedEvents, 0))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmPostEvent: no retry timer, %d events wait\n", gRmParked.count);
}

/* Ends, with the memory error, the requests whose event could not be kept. */
static void rmFailLostEvents(void)
{
    QVBRmEntity* e = gQVBRm.head;
    while (e) {
        if (!e->eventLost) {
            e = e->next;
            continue;
        }
        e->eventLost = 0;
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmPostEvent: request %d ends, its event could not be kept\n", e->reqId);
        QVBRmMakeErrorCallBack(e, QVB_RM_ERR_NO_MEMORY);
        QVBRmStartNextWaiting();
        /* The callback may have changed the list: start again from its head. */
        e = gQVBRm.head;
    }
}

/* Posts the parked events in order until the queue refuses one again. */
static void rmRetryParkedEvents(QVBalTimerHandle timer, void* param)
{
    (void)timer;
    (void)param;
    int posted = 0;
    while (posted < gRmParked.count) {
        const RmParkedEvent* event = &gRmParked.events[posted];
        if (!QVBalSendEvent(BAL_APPID_RM, event->type, 0, event->param1, event->reqId, 0))
            break;
        ++posted;
    }
    if (posted) {
        memmove(gRmParked.events, gRmParked.events + posted,
            (size_t)(gRmParked.count - posted) * sizeof(RmParkedEvent));
        gRmParked.count -= posted;
    }
    if (gRmParked.sendNextLost && !gRmParked.count && QVBalSendEvent(BAL_APPID_RM, BAL_EVENT_RM_SEND_NEXT_REQUEST, 0, 0, 0, 0))
        gRmParked.sendNextLost = 0;
    rmFailLostEvents();
    if (rmParkedPending())
        rmStartRetryTimer();
}

/* Forgets parked events and the retry timer (detach). */
static void rmDropParkedEvents(void)
{
    QVBalMemFree(gRmParked.events);
    gRmParked.events = 0;
    gRmParked.count = gRmParked.capacity = 0;
    gRmParked.sendNextLost = 0;
    if (gRmParked.retryTimer != -1) {
        QVBalStopTimer(gRmParked.retryTimer);
        QVBalDestroyTimer(gRmParked.retryTimer);
        gRmParked.retryTimer = -1;
    }
}

/* Keeps a refused event for the retry timer; 0 when the list cannot grow. */
static int rmParkEvent(uint8_t type, int32_t param1, int32_t reqId)
{
    if (gRmParked.count == gRmParked.capacity) {
        int capacity = gRmParked.capacity ? gRmParked.capacity * 2 : RM_PARKED_FIRST;
        RmParkedEvent* grown
            = (RmParkedEvent*)QVBalMemRealloc(gRmParked.events, (size_t)capacity * sizeof(RmParkedEvent));
        if (!grown)
            return 0;
        gRmParked.events = grown;
        gRmParked.capacity = capacity;
    }
    RmParkedEvent* parked = &gRmParked.events[gRmParked.count++];
    parked->type = type;
    parked->param1 = param1;
    parked->reqId = reqId;
    return 1;
}

/* Posts a request-manager engine event; events name their request by id only. An event the
   engine queue refuses is posted again later, behind any that wait already. */
void QVBRmPostEvent(uint8_t type, int32_t param1, int32_t reqId)
{
    if (!gRmParked.count && QVBalSendEvent(BAL_APPID_RM, type, 0, param1, reqId, 0))
        return;
    int waiting = rmParkedPending();
    if (!rmParkEvent(type, param1, reqId)) {
        QVBRmEntity* entity = reqId ? QVBRmFindEntity(reqId) : 0;
        if (entity)
            entity->eventLost = 1;
        else if (type == BAL_EVENT_RM_SEND_NEXT_REQUEST)
            gRmParked.sendNextLost = 1;
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmPostEvent: no memory to keep event %d of request %d\n", type, reqId);
    }
    if (!waiting)
        rmStartRetryTimer();
}

/* Module attach: resets the counters; returns 0. */
int QVBRmInit(void)
{
    QVBRmFreeCertSlots();
    memset(&gQVBRm, 0, sizeof(gQVBRm));
    QVBAuthInit();
    gQVBRm.lastReqId = 0;
    gQVBRm.runningCount = 0;
    gQVBRm.queuedCount = 0;
    return 0;
}

/* Module detach: aborts and frees every request left; returns 0. */
int QVBRmFinal(void)
{
    QVBAuthExit();
    while (gQVBRm.head) {
        QVBRmAbortTransaction(gQVBRm.head);
        QVBRmRemoveEntity(gQVBRm.head);
    }
    QVBRmFreeCertSlots();
    rmDropParkedEvents();
    return 0;
}

/* Frees a deep copy of a request record. */
static void rmFreeRequestCopy(QVBRmRequestInfo* copy)
{
    if (!copy)
        return;
    QVBalMemFree(copy->szURL);
    QVBalMemFree(copy->szMainDocURL);
    QVBalMemFree(copy->pPostData);
    QVBalMemFree(copy->szHeader);
    QVBalMemFree(copy->szAuthorization);
    QVBalMemFree(copy);
}

/* Frees a response record and what it owns. */
static void rmFreeResponse(QVBRmResponseInfo* response)
{
    if (!response)
        return;
    QVBalMemFree(response->szHeader);
    QVBalMemFree(response->responseBody);
    QVBalMemFree(response->heldData);
    QVBalMemFree(response);
}

/* A deep copy of the caller's request record with the URL normalised, or null. */
static QVBRmRequestInfo* rmCopyRequest(const QVBRmRequestInfo* info)
{
    QVBRmRequestInfo* copy = (QVBRmRequestInfo*)QVBalMemCalloc(1, sizeof(QVBRmRequestInfo));
    if (!copy) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure pReqInfo\n");
        return 0;
    }
    *copy = *info;
    copy->szURL = 0;
    copy->szMainDocURL = 0;
    copy->pPostData = 0;
    copy->szHeader = 0;
    copy->szAuthorization = 0;
    copy->postedLength = 0;
    copy->chunkOffset = 0;
    copy->szURL = QVBRmNormaliseUrl(info->szURL);
    if (!copy->szURL) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure URL\n");
        rmFreeRequestCopy(copy);
        return 0;
    }
    copy->szMainDocURL = QVBalStrDup(info->szMainDocURL);
    if (!copy->szMainDocURL) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure maindocURL\n");
        rmFreeRequestCopy(copy);
        return 0;
    }
    if ((info->szHeader && !(copy->szHeader = QVBalStrDup(info->szHeader)))
        || (info->szAuthorization && !(copy->szAuthorization = QVBalStrDup(info->szAuthorization)))) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure pReqInfo\n");
        rmFreeRequestCopy(copy);
        return 0;
    }
    if (info->method == QVB_RM_METHOD_POST && info->totalPostLength > 0 && info->postDataReceivedLength > 0
        && info->pPostData) {
        copy->pPostData = (unsigned char*)QVBalMemAlloc(info->postDataReceivedLength);
        if (!copy->pPostData) {
            QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure pReqInfo\n");
            rmFreeRequestCopy(copy);
            return 0;
        }
        memcpy(copy->pPostData, info->pPostData, info->postDataReceivedLength);
    } else if (info->method != QVB_RM_METHOD_POST || info->totalPostLength <= 0)
        copy->postDataReceivedLength = 0;
    return copy;
}

/* Puts a request copy into the queue; returns its new id, -1 when the queue is full, -2 when
   memory ran out. */
static int32_t rmPutEntityIntoQ(int32_t hClient, QVBRmRequestInfo* copy, void* appData,
    const QVBRmCallbackSet* callbacks, QVBRmEntity** out)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmPutRmEntityintoQ: Enter\n");
    if (gQVBRm.queuedCount > QVB_RM_MAX_QUEUED - 1) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmPutRmEntityinoQ: Exceeding the RM Queue Limit\n");
        char traced[512];
        QVBalDebug(QVBAL_TRACE_PERF, "QVBRmPutRmEntityinoQ: Exceeding the RM Queue Limit #URL <%s>\n",
            QVBalNetTraceUrl(copy->szURL, traced, sizeof(traced)));
        return -1;
    }
    QVBRmEntity* entity = (QVBRmEntity*)QVBalMemCalloc(1, sizeof(QVBRmEntity));
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmPutRmEntityintoQ: Memory Allocation failure RmEntity\n");
        return -2;
    }
    entity->priority = copy->priority;
    entity->appData = appData;
    entity->callbacks = *callbacks;
    entity->hClient = hClient;
    entity->request = copy;
    entity->requestStatus = QVBRmStartsWithNoCase(copy->szURL, "file://") ? QVB_REQUEST_FILE : QVB_REQUEST_QUEUED;
    entity->trId = -1;
    entity->senderContext = QVBalGetSenderContext();
    entity->reqId = ++gQVBRm.lastReqId;

    if (!gQVBRm.head) {
        gQVBRm.head = gQVBRm.tail = entity;
    } else if (entity->priority == -1) {
        gQVBRm.tail->next = entity;
        gQVBRm.tail = entity;
    } else {
        QVBRmEntity* previous = 0;
        QVBRmEntity* at = gQVBRm.head;
        while (at && at->priority != -1 && at->priority >= entity->priority) {
            previous = at;
            at = at->next;
        }
        entity->next = at;
        if (previous)
            previous->next = entity;
        else
            gQVBRm.head = entity;
        if (!at)
            gQVBRm.tail = entity;
    }
    ++gQVBRm.queuedCount;
    char traced[512];
    QVBalDebug(QVBAL_TRACE_PERF, "URL Requested: <%s> Req ID <%d>\n", QVBalNetTraceUrl(copy->szURL, traced, sizeof(traced)),
        entity->reqId);
    *out = entity;
    return entity->reqId;
}

/* Removes a request from the queue and frees it. */
void QVBRmRemoveEntity(QVBRmEntity* entity)
{
    if (!entity)
        return;
    entity->requestStatus = QVB_REQUEST_DONE;
    QVBRmEntity* previous = 0;
    QVBRmEntity* at = gQVBRm.head;
    while (at && at != entity) {
        previous = at;
        at = at->next;
    }
    if (!at)
        return;
    if (previous)
        previous->next = entity->next;
    else
        gQVBRm.head = entity->next;
    if (gQVBRm.tail == entity)
        gQVBRm.tail = previous;
    if (entity->cacheOperation)
        QVBCacheCancelResponseOperation(entity);
    QVBMpReleaseRequest(entity->reqId);
    QVBRssRequestClosed(entity->reqId);
    char traced[512];
    QVBalDebug(QVBAL_TRACE_PERF, "URL request completed <%s> ReqId <%d>",
        QVBalNetTraceUrl(entity->request ? entity->request->szURL : "", traced, sizeof(traced)),
        entity->reqId);
    rmFreeRequestCopy(entity->request);
    rmFreeResponse(entity->response);
    QVBalUnCompressRelease(&entity->inflateStep, &entity->inflateState);
    QVBalMemFree(entity->szRedirectURL);
    QVBalMemFree(entity);
    --gQVBRm.queuedCount;
}

/* Marks entry of a client callback. */
void QVBRmEnterCallback(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (client)
        ++client->callbackDepth;
}

/* Marks the return of a client callback and runs a stop-all or unregistration asked inside it. */
void QVBRmLeaveCallback(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client || --client->callbackDepth > 0)
        return;
    client->callbackDepth = 0;
    if (client->unregisterPending) {
        client->unregisterPending = 0;
        client->stopAllPending = 0;
        QVBRmUnregisterClient(hClient);
        return;
    }
    if (client->stopAllPending) {
        client->stopAllPending = 0;
        QVBRmRequestStopAll(hClient);
    }
}

/* Removes the request, then reports the code unless it had been stopped. */
void QVBRmMakeErrorCallBack(QVBRmEntity* entity, uint8_t code)
{
    if (!entity)
        return;
    uint8_t state = entity->requestStatus;
    QVBRmErrorCallback callback = entity->callbacks.errorCallback;
    int32_t hClient = entity->hClient;
    int32_t reqId = entity->reqId;
    void* appData = entity->appData;
    if (entity->trId >= 0)
        QVBRmAbortTransaction(entity);
    QVBRmRemoveEntity(entity);
    if (state == QVB_REQUEST_CANCEL || !callback)
        return;
    QVBRmEnterCallback(hClient);
    callback(hClient, reqId, appData, code);
    QVBRmLeaveCallback(hClient);
}

/* Raises or lowers the request count. */
void QVBRmSetRequestCount(int up)
{
    if (up)
        ++gQVBRm.requestCount;
    else if (gQVBRm.requestCount > 0)
        --gQVBRm.requestCount;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSetRequestCount: Now Request Count [%d]\n", gQVBRm.requestCount);
}

/* Resets the request count, reporting the end of data activity to the client. */
void QVBRmResetRequestCount(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (client)
        rmProtoCallback(client->hProtoClient, QVBAL_PROTOCB_INDICATOR, 0, 0, 0);
    gQVBRm.requestCount = 0;
}

/* Lowers the running transaction count. */
void QVBRmReduceRunningReqCount(void)
{
    if (gQVBRm.runningCount > 0)
        --gQVBRm.runningCount;
    if (gQVBRm.gHttpResourceFull) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmReduceRunningReqCount: Setting gHttpResourceFull to FALSE \n");
        gQVBRm.gHttpResourceFull = 0;
    }
}

/* Aborts a running transaction of the request. */
void QVBRmAbortTransaction(QVBRmEntity* entity)
{
    if (!entity || entity->trId < 0)
        return;
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    if (client && QVBalProtoGetProtocolType(client->hProtoClient) == QVBAL_PROTOCOL_WSP)
        QVBRmWspAbortTransaction(entity->trId);
    else
        QVBRmHttpAbortRequest(entity->trId);
    entity->trId = -1;
    QVBRmReduceRunningReqCount();
}

/* Reports POST progress through postProgressCallback. */
void QVBRmPostProgress(QVBRmEntity* entity, int32_t posted, int32_t total)
{
    if (!entity || !entity->request || entity->request->method != QVB_RM_METHOD_POST
        || !entity->callbacks.postProgressCallback)
        return;
    int32_t hClient = entity->hClient;
    QVBRmEnterCallback(hClient);
    entity->callbacks.postProgressCallback(hClient, entity->reqId, entity->appData, posted, total);
    QVBRmLeaveCallback(hClient);
}

/* Sends a request over its client's protocol (HTTP or WSP). Returns 1 when a transaction
   started, 0 when the request must wait for a free one, -1 when it failed. */
static int rmSendNextRequest(QVBRmEntity* entity)
{
    if (entity->requestStatus == QVB_REQUEST_CANCEL || entity->requestStatus == QVB_REQUEST_ABORT)
        return -1;
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    if (!client)
        return -1;
    uint8_t protocol = (uint8_t)QVBalProtoGetProtocolType(client->hProtoClient);
    int32_t protoHandle = QVBalProtoGetProtocolHandle(client->hProtoClient);
    if (protocol == QVBAL_PROTOCOL_HTTP) {
        if (gQVBRm.gHttpResourceFull || gQVBRm.runningCount >= QVB_RM_MAX_HTTP_TRANSACTIONS)
            return 0;
        int result = QVBRmSendHTTPRequest(entity, protoHandle);
        if (result == 0) {
            entity->requestStatus = QVB_REQUEST_SENT;
            ++gQVBRm.runningCount;
            QVBRmSetRequestCount(1);
            return 1;
        }
        int code = result == -1 ? QVBalRmConvertHttpErrorToQVB(QVBalGetLastError()) : result;
        if (code == QVB_RM_ERR_HTTP_RESOURCE_FULL) {
            if (gQVBRm.runningCount > 0) {
                gQVBRm.gHttpResourceFull = 1;
                entity->requestStatus = QVB_REQUEST_WAITING;
                return 0;
            }
            QVBalDebug(QVBAL_TRACE_NET,
                "QVBRmSendNextRequest: HTTP Resources used by other module, cannot make any request \n");
        } else {
            char traced[512];
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmSendNextRequest: FAILED for the URL %s error Code %d\n",
                QVBalNetTraceUrl(entity->request->szURL, traced, sizeof(traced)), code);
        }
        entity->requestStatus = QVB_REQUEST_ABORT;
        QVBRmPostEvent(BAL_EVENT_RM_ABORT_N_PROCESS_NEXT, code, entity->reqId);
        return -1;
    }
    if (protocol == QVBAL_PROTOCOL_WSP) {
        if (gQVBRm.runningCount >= QVB_RM_WSP_TRANSACTION_LIMIT - 1)
            return 0;
        int result = QVBRmSendWSPRequest(entity);
        if (result == 0 && QVBalRmGetWspState() != QVB_RM_WSP_STATE_CONNECTED) {
            /* Waits for the session; the connect confirmation sends it. */
            entity->requestStatus = QVB_REQUEST_WAITING;
            return 0;
        }
        if (result == 0) {
            entity->requestStatus = QVB_REQUEST_SENT;
            ++gQVBRm.runningCount;
            QVBRmSetRequestCount(1);
            return 1;
        }
        entity->requestStatus = QVB_REQUEST_ABORT;
        QVBRmPostEvent(BAL_EVENT_RM_ABORT_N_PROCESS_NEXT, result > 0 ? result : QVBalRmConvertWspErrorToQVB(result),
            entity->reqId);
        return -1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendNextRequest: Protocol is not HTTP/WAP \n");
    entity->requestStatus = QVB_REQUEST_ABORT;
    QVBRmPostEvent(BAL_EVENT_RM_DELAYED_ABORT, QVB_RM_ERR_BAD_PROTOCOL, entity->reqId);
    return -1;
}

/* Starts one request: sends it when the data connection is up, waits while it comes up, or
   sets it up. Returns what sending returned, or 0 while waiting for the connection. */
static int rmStartRequest(QVBRmEntity* entity)
{
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    if (!client)
        return -1;
    if (QVBRmIsNetworkConnected(client->hProtoClient) == 1)
        return rmSendNextRequest(entity);
    if (QVBRmIsNetworkConnecting(client->hProtoClient) == 1 || QVBalProtoIsNetworkSuspended(client->hProtoClient) == 1)
        return 0;
    if (!QVBRmProtoSetupNetwork(client->hProtoClient, QVBalProtoGetNetworkInfo(client->hProtoClient))) {
        /* Reported after the caller's own call has returned. */
        entity->requestStatus = QVB_REQUEST_ABORT;
        QVBRmPostEvent(BAL_EVENT_RM_DELAYED_ABORT, QVB_RM_ERR_NETWORK_SETUP, entity->reqId);
        return -1;
    }
    QVBRmSetRequestCount(1);
    return 0;
}

int QVBRmSendNextRequest(QVBRmEntity* entity)
{
    return entity ? rmSendNextRequest(entity) : -1;
}

void QVBRmStartRequest(QVBRmEntity* entity)
{
    if (entity)
        rmStartRequest(entity);
}

/* The first request waiting to be sent, in queue order. */
static QVBRmEntity* rmFirstWaiting(void)
{
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        if (e->requestStatus == QVB_REQUEST_WAITING || e->requestStatus == QVB_REQUEST_AUTH_READY)
            return e;
    }
    return 0;
}

/* Starts the next waiting request now, or through event 0 while the engine is busy. */
void QVBRmStartNextWaiting(void)
{
    if (QVBalIsEngineBusy()) {
        QVBRmPostEvent(BAL_EVENT_RM_SEND_NEXT_REQUEST, 1, 0);
        return;
    }
    QVBRmEntity* entity = rmFirstWaiting();
    if (entity)
        rmStartRequest(entity);
}

/* Queues a request; returns its id, 0 for a missing argument, -1 on failure. */
int32_t QVBRmRequestUrl(int32_t hClient, const QVBRmRequestInfo* request, void* appData,
    const QVBRmCallbackSet* callbacks, int32_t rawFlag, uint8_t* result)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmRequestUrl: hClient %d\n", hClient);
    const char* missing = 0;
    if (!request)
        missing = "pRequestInfo";
    else if (!callbacks)
        missing = "pCallback_st";
    else if (!callbacks->headerCallback)
        missing = "pCallback_st->headerCallback";
    else if (!callbacks->contentCallback)
        missing = "pCallback_st->contentCallback";
    else if (!callbacks->errorCallback)
        missing = "pCallback_st->errorCallback";
    else if (!request->szURL)
        missing = "pRequestInfo->szURL";
    else if (!request->szMainDocURL)
        missing = "pRequestInfo->szMainDocURL";
    if (missing) {
        QVBalAssert(1, "ASSERTION_REQUIRE", missing, __FILE__, __LINE__);
        return 0;
    }
    if (!QVBRmGetClient(hClient)) {
        if (result)
            *result = QVB_RM_ERR_BAD_CLIENT;
        return -1;
    }
    QVBRmRequestInfo* copy = rmCopyRequest(request);
    if (!copy) {
        if (result)
            *result = QVB_RM_ERR_NO_MEMORY;
        return -1;
    }
    copy->rawFlag = rawFlag;
    QVBRmEntity* entity = 0;
    int32_t reqId = rmPutEntityIntoQ(hClient, copy, appData, callbacks, &entity);
    if (reqId < 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmRequestUrl: Failed to Put RmEntity into RM Queue\n");
        rmFreeRequestCopy(copy);
        if (result)
            *result = reqId == -2 ? QVB_RM_ERR_NO_MEMORY : QVB_RM_ERR_QUEUE_FULL;
        return -1;
    }
    char traced[512];
    QVBalDebug(QVBAL_TRACE_NET, "QVBRM TRACE : URL REQUEST, url=%s\n", QVBalNetTraceUrl(copy->szURL, traced, sizeof(traced)));
    if (result)
        *result = 0;
    if (entity->requestStatus == QVB_REQUEST_FILE) {
        entity->kind = QVB_RM_KIND_FILE;
        QVBRmPostEvent(BAL_EVENT_RM_PROCESS_FILE, 0, reqId);
        return reqId;
    }
    entity->kind = QVB_RM_KIND_NETWORK;
    entity->requestStatus = QVB_REQUEST_CACHE_LOOKUP;
    if (QVBFindCacheRequest(entity, copy->cacheMode) == QVB_CACHE_VALID) {
        QVBRmPostEvent(BAL_EVENT_RM_GET_FROM_CACHE, 0, reqId);
        return reqId;
    }
    entity->requestStatus = QVB_REQUEST_WAITING;
    rmStartRequest(entity);
    return reqId;
}

/* Registers a client; returns its handle or -1. */
int32_t QVBRmRegisterClient(const char* szAppName, QVBRmClientCallback callback)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmRegisterClient: Enter (%s)\n", szAppName ? szAppName : "");
    int32_t hClient = -1;
    for (int32_t i = 0; i < QVB_RM_MAX_CLIENTS; ++i) {
        if (!gQVBRm.clients[i].used) {
            hClient = i;
            break;
        }
    }
    if (hClient < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBRmRegisterClient : clients full\n");
        QVBalAssert(1, "ASSERTION_REQUIRE", "hClient != INVALID_HOBJ", __FILE__, __LINE__);
        return -1;
    }
    QVBRmClient* client = &gQVBRm.clients[hClient];
    memset(client, 0, sizeof(*client));
    client->used = 1;
    client->hProtoClient = -1;
    client->reserved = -1;
    client->clientCallback = callback;
    if (szAppName) {
        strncpy(client->szAppName, szAppName, sizeof(client->szAppName) - 1);
        client->szAppName[sizeof(client->szAppName) - 1] = 0;
    }
    int32_t hProto = QVBalProtoRegisterClient(client->szAppName, rmProtoCallback);
    if (hProto < 0) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "hProtoClient != INVALID_HOBJ", __FILE__, __LINE__);
        memset(client, 0, sizeof(*client));
        return -1;
    }
    client->hProtoClient = hProto;
    return hClient;
}

/* Unregisters a client after stopping its requests; returns 0. From inside one of the client's
   own callbacks it happens when the callback returns. */
int QVBRmUnregisterClient(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return 0;
    if (client->callbackDepth > 0) {
        client->unregisterPending = 1;
        return 0;
    }
    QVBRmRequestStopAll(hClient);
    if (client->hProtoClient >= 0)
        QVBalProtoUnregisterClient(client->hProtoClient);
    memset(client, 0, sizeof(*client));
    return 0;
}

/* Stops one request; returns 0. */
int QVBRmRequestStop(int32_t hClient, int32_t reqId)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmRequestStop: ReqId of request being stopped = %d for RmClient %d\n", reqId,
        hClient);
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return 0;
    if (entity->requestStatus == QVB_REQUEST_CANCEL)
        return 0;
    QVBRmPostProgress(entity, -1, -1);
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return 0;
    int wasNetwork = entity->kind == QVB_RM_KIND_NETWORK;
    switch (entity->requestStatus) {
    case QVB_REQUEST_HEADER_PROCESSING:
    case QVB_REQUEST_BODY_PROCESSING:
    case QVB_REQUEST_ABORT:
    case QVB_REQUEST_ERROR:
    case QVB_REQUEST_BODY_PROCESSING_BODY_RCVD:
        entity->requestStatus = QVB_REQUEST_CANCEL;
        QVBRmAbortTransaction(entity);
        break;
    default:
        QVBRmAbortTransaction(entity);
        QVBRmRemoveEntity(entity);
        break;
    }
    if (wasNetwork)
        QVBRmSetRequestCount(0);
    QVBRmStartNextWaiting();
    return 0;
}

/* Stops every request of the client without callbacks; returns 0. From inside one of the
   client's own callbacks it happens when the callback returns. */
int QVBRmRequestStopAll(int32_t hClient)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmRequestStopAll: Enter hClient %d\n", hClient);
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return 0;
    if (client->callbackDepth > 0) {
        client->stopAllPending = 1;
        for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
            if (e->hClient == hClient)
                e->requestStatus = QVB_REQUEST_CANCEL;
        }
        return 0;
    }
    QVBRmEntity* e = gQVBRm.head;
    while (e) {
        QVBRmEntity* next = e->next;
        if (e->hClient == hClient) {
            QVBRmAbortTransaction(e);
            QVBRmRemoveEntity(e);
        }
        e = next;
    }
    QVBRmResetRequestCount(hClient);
    int wsp = QVBalProtoGetProtocolType(client->hProtoClient) == QVBAL_PROTOCOL_WSP;
    if (!gQVBRm.head) {
        gQVBRm.runningCount = 0;
        if (wsp)
            QVBRmWspDisconnectSession();
    }
    if (!wsp)
        QVBRmHttpCloseConnection(QVBalProtoGetProtocolHandle(client->hProtoClient));
    QVBalProtoStopNetwork(client->hProtoClient);
    return 0;
}

/* 1 when the request's client speaks WSP. */
static int rmIsWspRequest(const QVBRmEntity* entity)
{
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    return client && QVBalProtoGetProtocolType(client->hProtoClient) == QVBAL_PROTOCOL_WSP;
}

/* Pauses the request's transaction. */
int QVBRmPauseReq(int32_t, int32_t reqId, int32_t code)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return 0;
    /* A WSP result arrives whole: pausing holds its delivery only. */
    int wsp = rmIsWspRequest(entity);
    int result = wsp ? 1 : QVBalHttpPauseRequest(entity->trId, code);
    if (result) {
        if (entity->requestStatus == QVB_REQUEST_HEADER_PROCESSING)
            entity->requestStatus = QVB_REQUEST_PAUSED_HEADER;
        else if (entity->requestStatus == QVB_REQUEST_BODY_PROCESSING)
            entity->requestStatus = QVB_REQUEST_PAUSED_BODY;
    }
    return result;
}

/* Resumes a paused request, delivering the body held while it was paused first. */
int QVBRmResumeReq(int32_t, int32_t reqId, int32_t code)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return 0;
    int32_t trId = entity->trId;
    int wsp = rmIsWspRequest(entity);
    if (entity->requestStatus == QVB_REQUEST_PAUSED_HEADER) {
        QVBRmResponseInfo* response = entity->response;
        if (response && (response->bodyLength > 0 || response->lastChunk)) {
            entity->requestStatus = QVB_REQUEST_DATA_READY;
            if (response->bodyLength > 0)
                QVBReceivedResponseBodyData(entity, response->lastChunk);
            int32_t length = response->bodyLength;
            int32_t last = response->lastChunk;
            if (!QVBRmDeliverContent(entity, length ? response->responseBody : 0, length, last))
                return 0;
            if (last) {
                QVBResponseComplete(entity);
                QVBRmRemoveEntity(entity);
                return 1;
            }
        } else
            entity->requestStatus = QVB_REQUEST_HEADER_DONE;
    } else if (entity->requestStatus == QVB_REQUEST_PAUSED_BODY)
        entity->requestStatus = QVB_REQUEST_BODY_DONE;
    if (trId < 0 || wsp)
        return 1;
    return QVBalHttpResumeRequest(trId, code);
}

/* Replaces the application data of a request; 0, or 16 for an unknown id. */
int QVBRmSetAppData(int32_t, int32_t reqId, void* appData)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    entity->appData = appData;
    return 0;
}

/* Replaces contentCallback; 0 or 16. */
int QVBRmSetContentCallback(int32_t, int32_t reqId, QVBRmContentCallback callback)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    entity->callbacks.contentCallback = callback;
    return 0;
}

/* Replaces errorCallback; 0 or 16. */
int QVBRmSetErrorCallback(int32_t, int32_t reqId, QVBRmErrorCallback callback)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    entity->callbacks.errorCallback = callback;
    return 0;
}

/* Clears the application data and every callback but certInfoCallback; 0 or 16. */
int QVBRmClearCallbacks(int32_t, int32_t reqId)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    QVBRmCertInfoCallback certInfo = entity->callbacks.certInfoCallback;
    memset(&entity->callbacks, 0, sizeof(entity->callbacks));
    entity->callbacks.certInfoCallback = certInfo;
    entity->appData = 0;
    return 0;
}

/* The outstanding network activity count. */
int32_t QVBRmGetRequestCount(void)
{
    return gQVBRm.requestCount;
}

/* Records the network account of a client. */
int QVBRmSetNetworkInfo(int32_t hClient, int32_t account)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return 0;
    return QVBalProtoSetNetworkInfo(client->hProtoClient, account);
}

/* The recorded network account, -1 for a bad handle. */
int32_t QVBRmGetNetworkInfo(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return -1;
    return QVBalProtoGetNetworkInfo(client->hProtoClient);
}

/* The home page address of the client's connection profile, or null. */
const char* QVBRmGetHomepageURL(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? QVBalProtoGetHomepageURL(client->hProtoClient) : NULL;
}

/* Stores the client's cache handle; 0 or 16. */
int QVBRmSetCacheHandle(int32_t hClient, struct QVBCacheContext* cache)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    client->cacheHandle = cache;
    return 0;
}

/* The client's cache handle, or null. */
struct QVBCacheContext* QVBRmGetCacheHandle(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? client->cacheHandle : 0;
}

/* Stores the client's cookie handle; 0 or 16. */
int QVBRmSetCookieHandle(int32_t hClient, struct QVBCookieContext* cookie)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return QVB_RM_ERR_BAD_REQUEST_ID;
    client->cookieHandle = cookie;
    return 0;
}

/* The client's cookie handle, or null. */
struct QVBCookieContext* QVBRmGetCookieHandle(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? client->cookieHandle : 0;
}

/* Restarts the linger timer of the client's data connection. */
int QVBRmRestartLingerTimer(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? QVBalRestartLingerTimer(client->hProtoClient) : 0;
}

/* Cancels the linger timer of the client's data connection. */
int QVBRmCancelLingerTimer(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? QVBalCancelLingerTimer(client->hProtoClient) : 0;
}

/* Passes the display dimming mode to the network layer. */
int QVBRmChangeLcdMode(int32_t hClient, int32_t mode)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    return client ? QVBalChangeLcdMode(client->hProtoClient, mode) : 0;
}

/* Sends a client event to the client's callback. */
static void rmClientEvent(QVBRmClient* client, uint8_t kind, int32_t value)
{
    if (!client || !client->clientCallback)
        return;
    QVBRmClientEvent event;
    event.kind = kind;
    event.value = value;
    client->clientCallback((int32_t)(client - gQVBRm.clients), &event);
}

/* Fails every network request of the client with code, or marks those inside a callback. */
static void rmAbortAllReqFromQ(int32_t hClient, uint8_t code)
{
    QVBRmEntity* e = gQVBRm.head;
    while (e) {
        if (e->hClient != hClient || e->kind != QVB_RM_KIND_NETWORK || e->requestStatus == QVB_REQUEST_ABORT
            || e->requestStatus == QVB_REQUEST_CANCEL) {
            e = e->next;
            continue;
        }
        int32_t reqId = e->reqId;
        QVBRmPostProgress(e, -1, -1);
        e = QVBRmFindEntity(reqId);
        if (!e) {
            e = gQVBRm.head;
            continue;
        }
        int hadTransaction = e->trId >= 0;
        if (e->requestStatus == QVB_REQUEST_HEADER_PROCESSING || e->requestStatus == QVB_REQUEST_BODY_PROCESSING
            || e->requestStatus == QVB_REQUEST_BODY_PROCESSING_BODY_RCVD) {
            QVBalDebug(QVBAL_TRACE_ERROR,
                "QVBRmAbortAllReqFromQ: Abort called when header or body is being processed\n");
            e->requestStatus = QVB_REQUEST_ABORT;
            QVBRmAbortTransaction(e);
            if (hadTransaction)
                QVBRmSetRequestCount(0);
            e = e->next;
            continue;
        }
        if (hadTransaction)
            QVBRmSetRequestCount(0);
        QVBRmMakeErrorCallBack(e, code);
        /* The error callback may have changed the queue: walk again from the head. */
        e = gQVBRm.head;
    }
    if (!gQVBRm.head) {
        gQVBRm.runningCount = 0;
        gQVBRm.requestCount = 0;
    }
}

/* Reply to client event 4: asks the other applications to release the data connection. */
int QVBRmDisconnectOtherNetCallback(int32_t hClient, int32_t answer)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return 0;
    if (QVBalProtoDisconnectOtherNet(client->hProtoClient, answer))
        return 1;
    rmAbortAllReqFromQ(hClient, QVB_RM_ERR_OTHER_NET_KEPT);
    return 0;
}

/* The request-manager client whose network-protocol client this is, or null. */
static QVBRmClient* rmFindClientByProto(int32_t hProtoClient)
{
    for (int i = 0; i < QVB_RM_MAX_CLIENTS; ++i) {
        if (gQVBRm.clients[i].used && gQVBRm.clients[i].hProtoClient == hProtoClient)
            return &gQVBRm.clients[i];
    }
    return 0;
}

/* Sends the client's waiting requests in queue order until one cannot be sent. */
static void rmSendClientWaiting(int32_t hClient)
{
    for (;;) {
        QVBRmEntity* next = 0;
        for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
            if (e->hClient == hClient
                && (e->requestStatus == QVB_REQUEST_WAITING || e->requestStatus == QVB_REQUEST_AUTH_READY)) {
                next = e;
                break;
            }
        }
        if (!next || rmSendNextRequest(next) != 1)
            return;
    }
}

/* Events of a client's data connection. */
static int rmProtoCallback(int32_t hProtoClient, int32_t kind, int32_t value, int32_t stopFlag, int32_t cause)
{
    QVBRmClient* client = rmFindClientByProto(hProtoClient);
    if (!client) {
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBFindRmHClient failed\n");
        return 0;
    }
    int32_t hClient = (int32_t)(client - gQVBRm.clients);
    switch (kind) {
    case QVBAL_PROTOCB_STARTED:
        QVBRmSetRequestCount(0);
        rmSendClientWaiting(hClient);
        return 0;
    case QVBAL_PROTOCB_STOPPED:
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBRmProtoCallback enter, QVBAL_PROTOCB_STOPPED [%d]\n", cause);
        rmAbortAllReqFromQ(hClient, (uint8_t)cause);
        rmProtoCallback(hProtoClient, QVBAL_PROTOCB_INDICATOR, 0, 1, 0);
        if (cause == QVB_RM_ERR_WLAN_LINK_FAILURE) {
            QVBalDebug(QVBAL_TRACE_ERROR, "__QVBRmProtoCallback: QVB_PROTO_ERROR_WLAN_LINK_FAILURE [reqcount:%d]\n",
                gQVBRm.requestCount);
            rmClientEvent(client, QVB_RM_CLIENT_EVENT_WLAN_FAILURE, QVB_RM_ERR_WLAN_LINK_FAILURE);
        }
        return 0;
    case QVBAL_PROTOCB_STOPPING:
    case QVBAL_PROTOCB_STARTING:
        return 0;
    case QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP:
        rmClientEvent(client, QVB_RM_CLIENT_EVENT_OTHER_NET, value);
        return 0;
    case QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP:
        QVBRmResetRequestCount(hClient);
        QVBRmPostEvent(BAL_EVENT_RM_SEND_NEXT_REQUEST, 0, 0);
        return 0;
    case QVBAL_PROTOCB_INDICATOR:
        if (value == 1) {
            rmClientEvent(client, QVB_RM_CLIENT_EVENT_DATA_ON, 0);
            QVBalDebug(QVBAL_TRACE_NET, "__QVBRmProtoCallback: QVB_PDPCTX_TRANSACTION \n");
            return 0;
        }
        /* For the indicator the fourth argument carries the stop flag. */
        if (stopFlag && gQVBRm.requestCount != 0) {
            QVBalDebug(QVBAL_TRACE_NET, "__QVBRmProtoCallback: Lingertimeout or ProtoStopped but, Remain request \n");
            return 0;
        }
        rmClientEvent(client, QVB_RM_CLIENT_EVENT_DATA_OFF, 0);
        QVBalDebug(QVBAL_TRACE_NET, "__QVBRmProtoCallback: QVB_PDPCTX_NO_TRANSACTION \n");
        return 1;
    case QVBAL_PROTOCB_LINGERTIMEOUT:
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBRmProtoCallback enter, QVBAL_PROTOCB_LINGERTIMEOUT %d\n", value);
        if (QVBalProtoGetProtocolType(hProtoClient) == QVBAL_PROTOCOL_WSP)
            QVBRmWspDisconnectSession();
        QVBalProtoStopNetwork(hProtoClient);
        return 0;
    case QVBAL_PROTOCB_RESUMED:
        return 0;
    default:
        QVBalDebug(QVBAL_TRACE_ERROR, "__QVBRmProtoCallback: Error! Unknown Proto Event[%d]\n", kind);
        return 0;
    }
}

/* Runs one engine event of the request manager. */
void QVBRmEventHandler(struct BalEvent* event)
{
    if (!event)
        return;
    int32_t param1 = event->param1;
    int32_t reqId = event->param2;
    if (event->type == BAL_EVENT_RM_SEND_NEXT_REQUEST) {
        QVBRmEntity* entity = rmFirstWaiting();
        if (entity && rmStartRequest(entity) == 1 && param1 == 0)
            QVBRmPostEvent(BAL_EVENT_RM_SEND_NEXT_REQUEST, 0, 0);
        return;
    }
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmEventHandler: RMEntity is NULL for ReqId %d\n", reqId);
        return;
    }
    switch (event->type) {
    case BAL_EVENT_RM_HTTP_INDICATION:
        if (entity->requestStatus != QVB_REQUEST_CANCEL && entity->requestStatus != QVB_REQUEST_ABORT)
            QVBRmHandleResponseStatus(entity->response ? entity->response->status : param1, entity, param1);
        break;
    case BAL_EVENT_RM_GET_FROM_CACHE:
        QVBRmDeliverFromCache(entity);
        break;
    case BAL_EVENT_RM_PROCESS_FILE:
        QVBRmProcessFile(entity);
        break;
    case BAL_EVENT_RM_CANCEL_REQUEST:
        QVBRmAbortTransaction(entity);
        QVBRmRemoveEntity(entity);
        QVBRmStartNextWaiting();
        break;
    case BAL_EVENT_RM_DELAYED_ABORT:
        QVBRmMakeErrorCallBack(entity, (uint8_t)param1);
        break;
    case BAL_EVENT_RM_GET_NEXT_CHUNK:
        QVBRmGetNextChunk(entity);
        break;
    case BAL_EVENT_RM_ABORT_N_PROCESS_NEXT:
        QVBRmMakeErrorCallBack(entity, (uint8_t)param1);
        QVBRmStartNextWaiting();
        break;
    case BAL_EVENT_RM_ERROR_PROCESSING_RESPONSE:
        if (entity->trId >= 0 && (entity->requestStatus == QVB_REQUEST_ERROR || param1 == QVB_RM_ERR_NO_POST_DATA)) {
            QVBRmAbortTransaction(entity);
            QVBRmSetRequestCount(0);
        }
        QVBRmMakeErrorCallBack(entity, (uint8_t)param1);
        QVBRmStartNextWaiting();
        break;
    default:
        break;
    }
}
