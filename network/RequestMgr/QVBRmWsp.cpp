/*
 * WSP transactions: the module-wide session to the client's gateway, one method invoke per
 * request, and the six indications of the WSP stack turned into request states, counts and
 * request-manager events, so that status handling does not care which protocol carried the
 * response.
 */
#include "network/RequestMgr/QVBRmWsp.h"

#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmPlatform.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalWsp.h"

#include <string.h>

// Carries requests over a single shared WSP session and feeds the stack's answers back into the
// request queue. A send either opens the session, invokes the method on a connected one, or leaves
// the request waiting; the connect confirmation then sends what waits. Each invoke stores its
// transaction number in the request's trId, and later indications find their request through it by
// walking the queue. Session handle, status and state are shared through the QVBalRm accessors and
// change together, since the send path tests all three. The stack's callbacks funnel into one
// handler, which ends the transaction, lowers the counts and posts an event for the rest of the
// manager.
enum { RM_WSP_IND_HEADER = 8,
    RM_WSP_IND_ABORT = 9 };

/* The capability handle passed to every connect. */
static int32_t sRmWspCapability;

// Declared ahead because rmWspOpenSession registers these callbacks, while their definitions stand
// below the handler they call.
static void rmWspConnectCnf(int32_t session, const char* text, int32_t capability);
static void rmWspDisconnect(int32_t session, int32_t reason, int32_t redirectSecurity, int32_t errorCode,
    int32_t reserved, char* replyHeaders, char* errorText);
static void rmWspInvokeCnf(int32_t session, int32_t transaction);
static void rmWspResult(int32_t session, int32_t transaction, int32_t status, char* header, uint8_t* body,
    int32_t bodyLength);
static void rmWspAbort(int32_t session, int32_t transaction, int32_t reason);
static void rmWspSuspend(int32_t session, int32_t reason);

/* 1 when the request's client speaks WSP. */
static int rmIsWspEntity(const QVBRmEntity* entity)
{
    // A request whose client can't be found counts as not WSP, so the queue walks here pass over
    // it.
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    return client && QVBalProtoGetProtocolType(client->hProtoClient) == QVBAL_PROTOCOL_WSP;
}

/* The WSP request whose method transaction this is, or null. */
static QVBRmEntity* rmWspFindByTransaction(int32_t trId)
{
    // Requests without a transaction carry trId -1, so looking up a negative id would match one of
    // them at random.
    if (trId < 0)
        return 0;
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        // The protocol test keeps an HTTP request that happens to hold the same number from being
        // taken for the owner of the transaction.
        if (e->trId == trId && rmIsWspEntity(e))
            return e;
    }
    return 0;
}

/* The first WSP request waiting to be sent (states 4 and 16), or null. HTTP requests that
   wait are not the session's: one that cannot go out must not hold the WSP ones back. */
static QVBRmEntity* rmWspFirstWaiting(void)
{
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        if ((e->requestStatus == QVB_REQUEST_WAITING || e->requestStatus == QVB_REQUEST_AUTH_READY)
            && rmIsWspEntity(e))
            return e;
    }
    return 0;
}

/* Opens the session to the gateway of the request's connection profile; 0 or -3001. */
static int rmWspOpenSession(QVBRmEntity* entity, int32_t value)
{
    // Registered before the connect, so that the confirmation and everything after it has a
    // receiver.
    __QVBalRmWspRegisterCallback(rmWspConnectCnf, rmWspDisconnect, rmWspInvokeCnf, rmWspResult, rmWspAbort,
        rmWspSuspend);
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: Need to connect now...\n");
    // The handle is fetched once and kept across sessions; a connect confirmation may replace it
    // later.
    if (!sRmWspCapability)
        sRmWspCapability = QVBalWspGetDefCapability();
    if (!sRmWspCapability) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: error in WspSGetDefCapability\n");
        return QVBAL_WSP_STATUS_NONE;
    }
    QVBRmClient* client = QVBRmGetClient(entity->hClient);
    const char* gateway = client ? QVBalProtoGetGatewayAddress(client->hProtoClient) : 0;
    int32_t port = client ? QVBalProtoGetGatewayPort(client->hProtoClient) : 0;
    int32_t session = -1;
    int32_t status = QVBalWspConnect(gateway ? gateway : "", port, sRmWspCapability, value, &session);
    // On failure the session is -1, the status nonzero and the state still NONE, which is exactly
    // the condition for opening a session, so the next send tries again. On success the status
    // becomes 0 and the handle is what later indications are compared with.
    QVBalRmSetWspSessionStatus((int16_t)status);
    QVBalRmSetWspSession(status == 0 ? session : -1);
    if (status != 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: ERROR: WspSConnect failed \n");
        return QVBAL_WSP_STATUS_NONE;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: PROTO_ERROR_WSP_CONN_WAIT \n");
    // While this state holds, further sends neither connect a second time nor invoke; they return
    // 0 and their requests wait for the confirmation.
    QVBalRmSetWspState(QVB_RM_WSP_STATE_CONNECTING);
    return 0;
}

/* Invokes the request's method on the connected session; 0 or a failure code. */
static int rmWspInvoke(QVBRmEntity* entity)
{
    QVBRmRequestInfo* request = entity->request;
    int built = 0;
    // On failure the builder's own code is passed on, or -1 when it left built at 0.
    char* header = QVBRmMakeHTTPRequestHeader(entity, 1, &built);
    if (!header)
        return built ? built : -1;
    char* url = QVBalStrDup(request->szURL);
    if (!url) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmSendWspRequest: Memory Allocation Failed\n");
        QVBalMemFree(header);
        return -1;
    }
    char* fragment = strchr(url, '#');
    if (fragment) {
        *fragment = '\0';
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmRemoveFragmentFromUrl: Found # in the URL\n");
    }
    uint16_t transaction = 0;
    int32_t result = QVBalWspMethodInvoke(QVBalRmGetWspSession(), &transaction, request->method, url, header,
        request->pPostData, request->pPostData ? request->postDataReceivedLength : 0);
    // Both texts belong to this function and are released whether or not the invoke succeeded. The
    // post data is released further down, after success alone, so a failed invoke leaves the
    // request's body in place.
    QVBalMemFree(header);
    QVBalMemFree(url);
    if (result != 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: End failure (%d) \n", (int)result);
        return result;
    }
    // The stack's id is an unsigned 16-bit number, so a stored id is 0 to 65535 and can't be
    // confused with -1, which marks no transaction.
    entity->trId = transaction;
    /* The whole body went with the invoke: WSP has no chunked POST. */
    request->postedLength = request->postDataReceivedLength;
    // With 300 bytes received, postedLength and chunkOffset both become 300 and totalPostLength 0,
    // leaving nothing to post.
    request->chunkOffset = request->postDataReceivedLength;
    QVBalMemFree(request->pPostData);
    request->pPostData = 0;
    request->totalPostLength = 0;
    return 0;
}

/* Sends a request over WSP (see QVBRmWsp.h). */
int QVBRmSendWspRequest(QVBRmEntity* entity, int32_t value)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendWspRequest: Enter ReqId %d\n", entity ? (int)entity->reqId : -1);
    if (!entity || !entity->request)
        return -1;
    // All three values must say there is no session. With session -1, status -3001 and state NONE
    // a connect starts; in state CONNECTING the call falls through to the final return.
    if (QVBalRmGetWspSession() == -1 && QVBalRmGetWspSessionStatus() != 0
        && QVBalRmGetWspState() == QVB_RM_WSP_STATE_NONE)
        return rmWspOpenSession(entity, value);
    if (QVBalRmGetWspState() == QVB_RM_WSP_STATE_CONNECTED)
        return rmWspInvoke(entity);
    // Nothing was sent and the request's state is untouched; a request in one of the waiting
    // states is picked up by rmWspSendWaiting once the session is confirmed.
    return 0;
}

/* The request manager's entry of the protocol switch. */
int QVBRmSendWSPRequest(QVBRmEntity* entity)
{
    return QVBRmSendWspRequest(entity, 0);
}

/* Aborts one method transaction; 0 or -1. */
int _QVBRmWspAbortSendRequest(int32_t trId)
{
    QVBalDebug(QVBAL_TRACE_NET, "_QVBRmWspAbortSendRequest: Start \n");
    int32_t result = QVBalWspMethodAbort(QVBalRmGetWspSession(), trId);
    if (result != 0) {
        QVBalDebug(QVBAL_TRACE_NET, "_QVBRmWspAbortSendRequest: Fail %d \n", (int)result);
        return -1;
    }
    return 0;
}

void QVBRmWspAbortTransaction(int32_t trId)
{
    // Without a session there is nothing to abort in the stack. The result is dropped: callers get
    // no notice of a failed abort.
    if (QVBalRmGetWspSession() >= 0)
        _QVBRmWspAbortSendRequest(trId);
}

/* Disconnects the session when one is connected. */
void QVBRmWspDisconnectSession(void)
{
    if (QVBalRmGetWspSession() >= 0)
        _QVBalRmWspDisconnectSession();
}

/* Sends waiting requests in queue order while sending succeeds. */
static void rmWspSendWaiting(void)
{
    for (;;) {
        // The search restarts at the head after each send, as sending may change the queue. It
        // relies on a sent request leaving the two waiting states, otherwise the same one would be
        // found again. The first answer other than 1 stops the loop and leaves the rest waiting.
        QVBRmEntity* next = rmWspFirstWaiting();
        if (!next || QVBRmSendNextRequest(next) != 1)
            return;
    }
}

/* Ends the method transaction of a request: counts lowered, no transaction id. */
static void rmWspTransactionEnded(QVBRmEntity* entity)
{
    QVBRmReduceRunningReqCount();
    QVBRmSetRequestCount(0);
    // Clearing the id also keeps the counts right: rmWspEndSessionRequests lowers them for
    // requests with an id of 0 or more, so an ended transaction isn't counted down twice. Call
    // this once per transaction.
    entity->trId = -1;
}

/* Ends every WSP request with the disconnect reason; HTTP requests are not the session's. */
static void rmWspEndSessionRequests(uint8_t code)
{
    QVBRmEntity* e = gQVBRm.head;
    while (e) {
        if (!rmIsWspEntity(e)) {
            e = e->next;
            continue;
        }
        if (e->trId >= 0) {
            /* The session is gone: no abort goes to the stack for its transactions. */
            e->trId = -1;
            QVBRmReduceRunningReqCount();
            QVBRmSetRequestCount(0);
        }
        // The walk restarts at the head afterwards, so it depends on this call taking the request
        // out of the queue; a WSP request left there would be visited again without end.
        QVBRmMakeErrorCallBack(e, code);
        /* The callback may have changed the queue. */
        e = gQVBRm.head;
    }
}

/* Handles the method result of a request (kind 8). */
static int rmWspHandleResult(int32_t session, int32_t trId, int32_t status, char* header, unsigned char* body,
    int32_t length)
{
    // The handler owns header and body from here on, so every return before they are stored in the
    // response must free both.
    QVBRmEntity* entity = rmWspFindByTransaction(trId);
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Can't find RmEntitywith TrID (%d) \n", (int)trId);
        QVBalMemFree(header);
        QVBalMemFree(body);
        return QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION;
    }
    if (header)
        entity->contentEncoding = QVBRmContentEncoding(header);
    QVBRmRestartLingerTimer(entity->hClient);
    if (session != QVBalRmGetWspSession()) {
        QVBalMemFree(header);
        QVBalMemFree(body);
        return QVBAL_WSP_STATUS_NONE;
    }
    if (!QVBRmEnsureResponse(entity)) {
        QVBalMemFree(header);
        QVBalMemFree(body);
        return QVBAL_WSP_ERROR_NO_MEMORY;
    }
    QVBRmResponseInfo* response = entity->response;
    // Kept in a local because the request may be gone by the time the callback or the event needs
    // its id.
    int32_t reqId = entity->reqId;
    // The result is acknowledged before it is stored. If that fails, the texts are freed, the
    // response carries the error code instead of a status, and the event is still posted so that
    // the request is not left hanging.
    if (QVBalRmWspSMethodResultRes(session, trId, 0) != 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_RESULT_CNF_IND "
                                    "QVBalRmWspSMethodResultRes() returns error \n");
        QVBalMemFree(header);
        QVBalMemFree(body);
        response->status = QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION;
        rmWspTransactionEnded(entity);
        QVBRmStartNextWaiting();
        QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_WSP_IND_HEADER, reqId);
        return QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_RESULT_CNF_IND case status = %d \n",
        (int)status);
    response->status = status;
    // Any earlier header and body are freed before the new ones take their place; from here the
    // response owns both.
    QVBalMemFree(response->szHeader);
    response->szHeader = header;
    QVBalMemFree(response->responseBody);
    response->responseBody = body;
    response->bodyLength = body ? length : 0;
    // A result without a header, or without chunked encoding, is complete in one piece, so the
    // transaction ends here. A chunked one keeps its trId, and its counts stay raised.
    if (!header || !QVBRmIsChunkedResponse(header)) {
        response->lastChunk = 1;
        rmWspTransactionEnded(entity);
        entity->requestStatus = QVB_REQUEST_COMPLETE;
    }
    if (entity->contentEncoding != QVB_RM_ENCODING_NONE && entity->requestStatus != QVB_REQUEST_HEADER_RCVD) {
        int code = QVBRmInflateBody(entity);
        if (code != 0) {
            // The callback and its arguments are copied first because the request is removed
            // before the client is told, and must not be touched after that.
            QVBRmErrorCallback callback = entity->callbacks.errorCallback;
            int32_t hClient = entity->hClient;
            void* appData = entity->appData;
            // True for a chunked result, whose transaction is still open; for a complete one the
            // id is already -1.
            if (entity->trId >= 0)
                QVBRmAbortTransaction(entity);
            QVBRmRemoveEntity(entity);
            if (callback) {
                QVBRmEnterCallback(hClient);
                callback(hClient, reqId, appData, (uint8_t)code);
                QVBRmLeaveCallback(hClient);
            }
            QVBRmStartNextWaiting();
            return QVBAL_WSP_ERROR_NO_MEMORY;
        }
    }
    // For a redirect or challenge no waiting request is started at this point; the event below is
    // posted either way.
    if (!QVBRmIsRedirectOrChallenge(status))
        QVBRmStartNextWaiting();
    QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_WSP_IND_HEADER, reqId);
    return 0;
}

/* Handles one indication of the WSP stack (see QVBRmWsp.h). */
int QVBRmHandleWspResponse(int kind, int32_t session, int32_t trId, int32_t status, char* header,
    unsigned char* body, int32_t bodyLength)
{
    // The status parameter changes meaning with the kind: a capability handle for the connect
    // confirmation, a converted status for a result, and the stack's raw reason for disconnect,
    // abort and suspend.
    switch (kind) {
    case QVB_RM_WSP_CONNECT_CNF_IND:
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_CONNECT_CNF_IND\n");
        if (session != QVBalRmGetWspSession()) {
            QVBalDebug(QVBAL_TRACE_NET,
                "QVBRmHandleWspResponse: QVB_RM_WSP_CONNECT_CNF_IND Wrong Session handle (%d)    \n", (int)session);
            return QVBAL_WSP_STATUS_NONE;
        }
        // Must precede rmWspSendWaiting, since the send path invokes in this state alone.
        QVBalRmSetWspState(QVB_RM_WSP_STATE_CONNECTED);
        // A nonzero handle from the confirmation replaces the default one and is used for later
        // connects.
        if (status)
            sRmWspCapability = status;
        rmWspSendWaiting();
        return 0;
    case QVB_RM_WSP_DISCONNECT_IND:
        if (session != QVBalRmGetWspSession())
            return QVBAL_WSP_STATUS_NONE;
        __QVBalRmWspReasonDescription(status);
        // Reset before the requests are ended, so that code run from their error callbacks sees no
        // session. The status has to become nonzero too: left at 0 from the successful connect, it
        // would block the next send from opening a session.
        QVBalRmSetWspSession(-1);
        QVBalRmSetWspSessionStatus(QVBAL_WSP_STATUS_NONE);
        QVBalRmSetWspState(QVB_RM_WSP_STATE_NONE);
        // The error callback takes one byte, so just the low eight bits are passed on; a code of
        // 300 would arrive as 44.
        rmWspEndSessionRequests((uint8_t)(QVBalRmConvertWspErrorToQVB(status) & 0xFF));
        return 0;
    case QVB_RM_WSP_METHOD_INVOKE_CNF_IND: {
        QVBRmEntity* entity = rmWspFindByTransaction(trId);
        if (!entity) {
            QVBalDebug(QVBAL_TRACE_ERROR, "Can't find RmEntitywith TrID (%d) \n", (int)trId);
            return QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION;
        }
        // The confirmation changes nothing in the request, whose trId was stored at the invoke; it
        // serves to restart the client's linger timer.
        QVBRmRestartLingerTimer(entity->hClient);
        if (session != QVBalRmGetWspSession()) {
            QVBalDebug(QVBAL_TRACE_NET,
                "QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_INVOKE_CNF_IND Enter wrong Session handle (%d) \n",
                (int)session);
            return QVBAL_WSP_STATUS_NONE;
        }
        return 0;
    }
    case QVB_RM_WSP_METHOD_RESULT_CNF_IND:
        return rmWspHandleResult(session, trId, status, header, body, bodyLength);
    case QVB_RM_WSP_METHOD_ABORT_IND: {
        if (session != QVBalRmGetWspSession()) {
            QVBalDebug(QVBAL_TRACE_NET,
                "####QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_ABORT_IND Enter wrong Session handle (%d) \n",
                (int)session);
            return QVBAL_WSP_STATUS_NONE;
        }
        QVBRmEntity* entity = rmWspFindByTransaction(trId);
        // Not an error here, unlike for a result: a transaction already ended has had its trId
        // cleared, so a late abort finds no request.
        if (!entity) {
            QVBalDebug(QVBAL_TRACE_ERROR,
                "QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_ABORT_IND pRmEntity with trid %d doesn't exist\n", (int)trId);
            return 0;
        }
        QVBRmRestartLingerTimer(entity->hClient);
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_METHOD_ABORT_IND abortreason is %d\n",
            (int)status);
        __QVBalRmWspReasonDescription(status);
        // An abort can come before any result, so a response must exist to hold the code.
        if (!QVBRmEnsureResponse(entity))
            return QVBAL_WSP_ERROR_NO_MEMORY;
        int32_t code = QVBalRmConvertWspErrorToQVB(status) & 0xFF;
        // The converted abort reason takes the place of a status, cut to its low byte like the
        // disconnect code.
        entity->response->status = code;
        rmWspTransactionEnded(entity);
        if (!QVBRmIsRedirectOrChallenge(code))
            QVBRmStartNextWaiting();
        QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_WSP_IND_ABORT, entity->reqId);
        return 0;
    }
    case QVB_RM_WSP_SUSPEND_IND:
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_SUSPEND_IND reason (%d) \n", (int)status);
        // A suspend is logged but leaves the session state and the requests as they are.
        return session != QVBalRmGetWspSession() ? QVBAL_WSP_STATUS_NONE : 0;
    default:
        return 0;
    }
}

/* Stack callbacks: each becomes one call of the handler; those of a request run in the
   request's sender context so that the events they post belong to its window. */
static void rmWspConnectCnf(int32_t session, const char*, int32_t capability)
{
    // The capability travels in the handler's status parameter; -1 stands for no transaction.
    QVBRmHandleWspResponse(QVB_RM_WSP_CONNECT_CNF_IND, session, -1, capability, 0, 0, 0);
}

static void rmWspDisconnect(int32_t session, int32_t reason, int32_t redirectSecurity, int32_t errorCode,
    int32_t reserved, char* replyHeaders, char* errorText)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleWspResponse: QVB_RM_WSP_DISCONNECT_IND reason %d (%d %d %d)\n",
        (int)reason, (int)redirectSecurity, (int)errorCode, (int)reserved);
    // The handler isn't given these two texts, so they are freed here.
    QVBalMemFree(replyHeaders);
    QVBalMemFree(errorText);
    QVBRmHandleWspResponse(QVB_RM_WSP_DISCONNECT_IND, session, -1, reason, 0, 0, 0);
}

/* Runs a request's indication inside the request's sender context. */
static void rmWspInRequestContext(int kind, int32_t session, int32_t transaction, int32_t status, char* header,
    uint8_t* body, int32_t bodyLength)
{
    QVBRmEntity* entity = rmWspFindByTransaction(transaction);
    if (!entity) {
        // The handler is called even without a matching request, because it frees the header and
        // body of an unknown result.
        QVBRmHandleWspResponse(kind, session, transaction, status, header, body, bodyLength);
        return;
    }
    QVBalStartSenderContext(entity->senderContext);
    QVBRmHandleWspResponse(kind, session, transaction, status, header, body, bodyLength);
    // Uses nothing of the request, which the handler may have removed by now.
    QVBalStopSenderContext();
}

static void rmWspInvokeCnf(int32_t session, int32_t transaction)
{
    rmWspInRequestContext(QVB_RM_WSP_METHOD_INVOKE_CNF_IND, session, transaction, 0, 0, 0, 0);
}

static void rmWspResult(int32_t session, int32_t transaction, int32_t status, char* header, uint8_t* body,
    int32_t bodyLength)
{
    // The status is converted before the handler sees it, so the class tests and the response work
    // on the converted value.
    rmWspInRequestContext(QVB_RM_WSP_METHOD_RESULT_CNF_IND, session, transaction,
        QVBalRmConvertHttpErrorToQVB(status), header, body, bodyLength);
}

static void rmWspAbort(int32_t session, int32_t transaction, int32_t reason)
{
    // The reason goes on unconverted, as the handler needs the raw value for its description and
    // converts it itself.
    rmWspInRequestContext(QVB_RM_WSP_METHOD_ABORT_IND, session, transaction, reason, 0, 0, 0);
}

static void rmWspSuspend(int32_t session, int32_t reason)
{
    QVBRmHandleWspResponse(QVB_RM_WSP_SUSPEND_IND, session, -1, reason, 0, 0, 0);
}
