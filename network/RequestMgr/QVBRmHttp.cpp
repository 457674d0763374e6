/*
 * HTTP transactions of the request manager: the request header block, POST bodies in pieces,
 * the stack's indications turned into request states and response data, inflation of encoded
 * bodies, and the queue of certificate confirmations.
 */
#include "network/Authentication/QVBAuth.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmPlatform.h"
#include "network/RequestMgr/QVBRmUtil.h"

#include <stdio.h>
#include <string.h>

// Carries a request through the HTTP stack: it builds the header block, starts the transaction,
// and turns the stack's callbacks into request states, response data and posted events. Response,
// chunk, abort and more-data callbacks go through rmDispatch to QVBRmHandleHTTPResponse, which
// finds the request by its transaction id and picks a handler. The handlers steer by the request's
// requestStatus and trId, and most results are delivered later, from the events they post. Calls
// that may run client code or start other requests can remove the request, so it is looked up
// again by reqId after them. Certificate questions wait in gRmCert, and the next is put to the
// client once QVBalRmSSLConfirm has answered the one before.
enum { RM_IND_HEADER = 1,
    RM_IND_BODY = 2,
    RM_IND_ABORT = 3,
    RM_IND_MORE_DATA = 4 };

// Limits how many certificate questions can wait at once; when no slot is free, a new one is
// refused without asking the client.
#define RM_CERT_SLOTS 5

// A reqId of -1 marks a free slot. The certificate text is the slot's own copy and is freed with
// the slot.
typedef struct RmCertSlot {
    int32_t reqId;
    char* certificate;
} RmCertSlot;

// Static storage starts zeroed, which would read as five slots taken by request 0, so rmCertInit
// has to run before the slots are looked at.
static struct {
    RmCertSlot slots[RM_CERT_SLOTS];
    // Index of the slot whose question was put to the client, or -1 when none is open.
    int32_t current;
    int initialised;
    int32_t certificatesSeen;
} gRmCert;

/* The request whose transaction this is, or null. */
static QVBRmEntity* rmFindByTransaction(int32_t trId)
{
    // Requests without a transaction carry trId -1, so a negative id would match the first of them
    // instead of nothing.
    if (trId < 0)
        return 0;
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next) {
        // A completed request is passed over even if it still holds its old id, so late
        // indications do not reach it.
        if (e->trId == trId && e->requestStatus != QVB_REQUEST_COMPLETE)
            return e;
    }
    return 0;
}

/* A growing text buffer for the header block. */
typedef struct RmText {
    // Null until the first append; whoever builds the text frees it.
    char* data;
    size_t length;
    size_t capacity;
    // Stays set after one failed growth and turns later appends into no-ops, so the builder needs
    // only one check at the end.
    int failed;
} RmText;

/* Appends n bytes to the buffer. */
static void rmTextAppendN(RmText* text, const char* s, size_t n)
{
    if (text->failed || !s)
        return;
    // The extra byte is for the closing zero. Appending the 6 characters of "Host: " to an empty
    // buffer needs 7, so 14 are allocated; an 11-character host then needs 18, and the buffer
    // grows to 36.
    if (text->length + n + 1 > text->capacity) {
        size_t capacity = (text->length + n + 1) * 2;
        // The result goes to a separate variable so that a failed growth leaves text->data
        // pointing at the old block, which still has to be freed.
        char* grown = (char*)QVBalMemRealloc(text->data, capacity);
        if (!grown) {
            text->failed = 1;
            return;
        }
        text->data = grown;
        text->capacity = capacity;
    }
    memcpy(text->data + text->length, s, n);
    text->length += n;
    text->data[text->length] = 0;
}

static void rmTextAppend(RmText* text, const char* s)
{
    if (s)
        rmTextAppendN(text, s, strlen(s));
}

/* Appends s as header lines, adding a final CRLF unless it has one. Empty texts add nothing. */
static void rmTextAppendLines(RmText* text, const char* s)
{
    if (!s || !*s)
        return;
    rmTextAppend(text, s);
    size_t n = strlen(s);
    // Without the ending the next header would run into this one. "A: 1" gains a CRLF and "A:
    // 1\r\n" stays as it is; the length test comes first so that a one-character text is not read
    // before its start.
    if (n < 2 || s[n - 2] != '\r' || s[n - 1] != '\n')
        rmTextAppend(text, "\r\n");
}

/* 1 when the POST body goes out in chunked framing. */
static int rmPostIsChunked(const QVBRmRequestInfo* request)
{
    // A body goes out with a plain length only when it fits in one piece and all of it has
    // arrived. With a total of 5000 and 2000 received, the second test alone selects chunks.
    return request->totalPostLength > QVB_RM_POST_PIECE || request->postDataReceivedLength < request->totalPostLength;
}

/* Builds the request header block; the text is new, *result 0, 121 (no host), 68 (no memory)
   or -1 (method). */
char* QVBRmMakeHTTPRequestHeader(QVBRmEntity* entity, int wspFlag, int* result)
{
    QVBRmRequestInfo* request = entity->request;
    *result = 0;
    if (request->method != QVB_RM_METHOD_GET && request->method != QVB_RM_METHOD_POST) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmMakeHTTPRequestHeader: Unknown Method %d\n", request->method);
        *result = -1;
        return 0;
    }
    char* host = QVBRmGetHost(request->szURL);
    // A null host has two causes, and looking at the URL again tells them apart: a URL that does
    // have a host means the copy could not be allocated.
    if (!host) {
        *result = QVBRmUrlHasHost(request->szURL) ? QVB_RM_ERR_NO_MEMORY : QVB_RM_ERR_BAD_URL;
        return 0;
    }
    // In the AUTH_READY state the credentials already stored in the request are used as they are;
    // in other states they are replaced by newly generated ones.
    if (entity->requestStatus != QVB_REQUEST_AUTH_READY) {
        QVBalMemFree(request->szAuthorization);
        request->szAuthorization = QVBGenerateAuthCredentials(entity);
    }
    RmText text = { 0, 0, 0, 0 };
    rmTextAppend(&text, "Host: ");
    rmTextAppend(&text, host);
    rmTextAppend(&text, "\r\n");
    QVBalMemFree(host);
    rmTextAppendLines(&text, wspFlag ? QVBalRmGetWspAcceptHeader() : QVBalRmGetAcceptHeader());
    rmTextAppend(&text, "Accept-Language: ");
    rmTextAppend(&text, QVBalRmGetLocaleString());
    rmTextAppend(&text, "\r\n");
    rmTextAppendLines(&text, QVBalRmGetExtraHeaders());
    if (request->method == QVB_RM_METHOD_POST) {
        /* One framing only: a length the server can trust, or chunks. */
        if (rmPostIsChunked(request))
            rmTextAppend(&text, "Transfer-Encoding: chunked\r\n");
        else {
            // 48 bytes are enough: 16 for the name, colon and space, at most 11 for a 32-bit
            // number with its sign, then CRLF and the closing zero make 30.
            char line[48];
            snprintf(line, sizeof(line), "Content-Length: %d\r\n", (int)request->totalPostLength);
            rmTextAppend(&text, line);
        }
    }
    // Stored credentials are used up by one header block; clearing the pointer keeps the next
    // build from freeing or sending them again.
    if (request->szAuthorization) {
        rmTextAppendLines(&text, request->szAuthorization);
        QVBalMemFree(request->szAuthorization);
        request->szAuthorization = 0;
    }
    /* A request must not go out without the cookies it should carry. */
    int cookieFailed = 0;
    // A null cookie alone is normal and means there is nothing to add; cookieFailed tells that
    // apart from a cookie that could not be produced.
    char* cookie = QVBGetCookieChecked(QVBRmGetCookieHandle(entity->hClient), request->szURL, &cookieFailed);
    if (cookie) {
        rmTextAppendLines(&text, cookie);
        QVBalMemFree(cookie);
    }
    rmTextAppendLines(&text, request->szHeader);
    // Failed appends and a failed cookie lookup are gathered here, so a partly built block is not
    // returned.
    if (text.failed || !text.data || cookieFailed) {
        QVBalMemFree(text.data);
        *result = QVB_RM_ERR_NO_MEMORY;
        return 0;
    }
    // The text passes to the caller, who frees it with QVBalMemFree.
    return text.data;
}

static void rmIndResponse(int32_t trId, int32_t status, char* header, uint8_t* body, int32_t length, void*);
static void rmIndChunk(int32_t trId, uint8_t* data, int32_t length, void*);
static void rmIndAbort(int32_t trId, int32_t error, void*);
static void rmIndMoreData(int32_t trId, int32_t maxBytes, void*);
static void rmIndNotify(int32_t trId, int32_t kind, const char* certificate, int32_t sslError, void*);

// The entries are matched by position, so their order has to follow the fields of
// QVBalHttpCallbacks.
static const QVBalHttpCallbacks gRmHttpCallbacks = { rmIndResponse, rmIndChunk, rmIndAbort, rmIndMoreData, rmIndNotify };

/* Sends one request; 0 when its transaction started, else -1 or an error code. */
int QVBRmSendHTTPRequest(QVBRmEntity* entity, int32_t protoHandle)
{
    int result = 0;
    char* header = QVBRmMakeHTTPRequestHeader(entity, 0, &result);
    // A null header must not be reported as success, so a result of 0 is turned into -1.
    if (!header)
        return result ? result : -1;
    QVBRmRequestInfo* request = entity->request;
    QVBalDebug(QVBAL_TRACE_PERF, "QVBRmSendHTTPRequest: ReqId <%d>\n", entity->reqId);
    const uint8_t* body = 0;
    int32_t bodyLength = 0;
    if (request->method == QVB_RM_METHOD_POST) {
        // The first piece is limited both by what has arrived and by the piece size; the remainder
        // is sent as the stack asks for more through rmIndMoreData.
        bodyLength = request->postDataReceivedLength;
        if (bodyLength > QVB_RM_POST_PIECE)
            bodyLength = QVB_RM_POST_PIECE;
        if (bodyLength < 0)
            bodyLength = 0;
        body = request->pPostData;
    }
    // The header text still belongs to this function and is freed whether or not the transaction
    // starts.
    int32_t trId = QVBalHttpSendRequest(request->szURL, request->method, header, body, bodyLength, protoHandle,
        &gRmHttpCallbacks, 0);
    QVBalMemFree(header);
    if (trId < 0)
        return -1;
    // From here on rmFindByTransaction can match the stack's indications to this request.
    entity->trId = trId;
    if (request->method == QVB_RM_METHOD_POST) {
        // postedLength counts over the whole body, chunkOffset only within the current pPostData
        // buffer. They are equal here because the first piece starts the first buffer; they part
        // once QVBRmGetNextChunk replaces it.
        request->postedLength = bodyLength;
        request->chunkOffset = bodyLength;
        QVBRmPostProgress(entity, request->postedLength, request->totalPostLength);
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSendHTTPRequest: Tr ID  %d for reqId %d\n", trId, entity->reqId);
    return 0;
}

/* Aborts a transaction. */
void QVBRmHttpAbortRequest(int32_t trId)
{
    // Only the stack is told. The request keeps its state and transaction id, so the caller has to
    // update them.
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHttpAbortRequest: Enter\n");
    QVBalHttpAbortRequest(trId);
}

/* Closes the stack's connections of a protocol handle. */
void QVBRmHttpCloseConnection(int32_t protoHandle)
{
    // -1 stands for no handle; it is traced and does not reach the stack.
    if (protoHandle == -1) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHttpCloseConnection: Enter ProtoHandle:[%d]\n", protoHandle);
        return;
    }
    QVBalHttpCloseConnection(protoHandle);
}

/* Runs an indication in the sender context of the request it concerns. */
static void rmDispatch(int kind, int32_t trId, int32_t status, char* header, uint8_t* data, int32_t length)
{
    QVBRmEntity* entity = rmFindByTransaction(trId);
    int started = 0;
    if (entity) {
        QVBalStartSenderContext(entity->senderContext);
        // Remembered in a flag because the handler may remove the request, after which entity can
        // no longer be used to decide whether a context was started.
        started = 1;
    }
    // Called even when no request was found, since the handler is also what frees the header and
    // data.
    QVBRmHandleHTTPResponse(kind, trId, status, header, data, length);
    if (started)
        QVBalStopSenderContext();
}

/* The response indication. */
static void rmIndResponse(int32_t trId, int32_t status, char* header, uint8_t* body, int32_t length, void*)
{
    // The status is converted first, so the handlers and the comparisons in them see only the
    // module's own codes.
    int32_t httpStatus = QVBalRmConvertHttpErrorToQVB(status);
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHttpResponseIndication: Status %d bodyLen %d\n", httpStatus, length);
    /* Lines under the module's own marker names are the module's to add; a server's are dropped. */
    if (header) {
        QVBRmRemoveHeaderLines(header, "X-QVB-RedirectedUrl:");
        QVBRmRemoveHeaderLines(header, "X-QVB-Multi:");
    }
    rmDispatch(RM_IND_HEADER, trId, httpStatus, header, body, length);
}

/* The body chunk indication. */
static void rmIndChunk(int32_t trId, uint8_t* data, int32_t length, void*)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRM TRACE : %d HTTPCHIND, chunkLen=%d\n", trId, length);
    // A null chunk of length 0 is passed on too: it is how the end of a chunked body is told.
    rmDispatch(RM_IND_BODY, trId, 0, 0, data, length);
}

/* The abort indication. */
static void rmIndAbort(int32_t trId, int32_t error, void*)
{
    int32_t reason = QVBalRmConvertHttpErrorToQVB(error);
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHttpAbortRequestIndication: Response %d\n", reason);
    // The reason travels in the status argument and later becomes the response's status.
    rmDispatch(RM_IND_ABORT, trId, reason, 0, 0, 0);
}

/* The stack wants more POST data. */
static void rmIndMoreData(int32_t trId, int32_t maxBytes, void*)
{
    // The byte limit travels in the length argument, as there is no data with this indication.
    rmDispatch(RM_IND_MORE_DATA, trId, 0, 0, 0, maxBytes);
}

/* A certificate problem or the certificate of a secure response. */
static void rmIndNotify(int32_t trId, int32_t kind, const char* certificate, int32_t sslError, void*)
{
    QVBRmEntity* entity = rmFindByTransaction(trId);
    if (!entity) {
        // Kind 0 is a question the transaction waits on. With no request left to ask, it gets the
        // same call as a refusal; other kinds only inform and are dropped.
        if (kind == 0)
            QVBalHttpPauseRequest(trId, 1);
        return;
    }
    if (kind == 0)
        QVBRmSSLReq(entity->reqId, certificate, QVBalRmConvertSslErrorToQVB(sslError));
    else
        QVBRmCertiInfoReq(entity->reqId, certificate);
}

/* Largest size a body buffer may grow to now. */
static int rmMayGrowTo(int32_t size)
{
    // Sizes up to the limit are tried without looking at the heap. Larger ones must be below the
    // largest free block, because growing may need a new block while the old one is still held.
    if (size <= QVB_RM_GROWTH_LIMIT)
        return 1;
    return size < (int32_t)QVBalMemGetLargestFreeBlock();
}

/* Appends bytes to a buffer with its length; 0 when it cannot grow. */
static int rmAppend(unsigned char** buffer, int32_t* length, const unsigned char* data, int32_t n)
{
    // Adding nothing counts as success and leaves the buffer as it is, even when it is null.
    if (n <= 0)
        return 1;
    // The overflow test has to come before the sum is formed. With *length 2147483000 and n 1000,
    // the limit is 2147482647, so the append is refused instead of wrapping to a negative size.
    if (*length > INT32_MAX - n || !rmMayGrowTo(*length + n))
        return 0;
    // On failure the old buffer and its length stay valid. The bytes in data are copied, so the
    // caller still frees them in either case.
    unsigned char* grown = (unsigned char*)QVBalMemRealloc(*buffer, (size_t)(*length + n));
    if (!grown)
        return 0;
    memcpy(grown + *length, data, (size_t)n);
    *buffer = grown;
    *length += n;
    return 1;
}

/* Inflates one piece of an encoded body in place of the compressed bytes. 0 ok, else the
   inflater's code. *data becomes null when the piece produced nothing yet. */
static int rmInflatePiece(QVBRmEntity* entity, unsigned char** data, int32_t* length, int last)
{
    if (entity->contentEncoding == QVB_RM_ENCODING_NONE || !*data || *length <= 0)
        return 0;
    if (entity->inflateStep == QVBAL_UNCOMPRESS_FINISHED) {
        /* Bytes after the end of the stream are not body. */
        QVBalMemFree(*data);
        *data = 0;
        *length = 0;
        return 0;
    }
    // Read before the call below, which moves inflateStep on; it only selects the trace text.
    int firstPiece = entity->inflateStep == QVBAL_UNCOMPRESS_NOT_STARTED;
    uint8_t* out = 0;
    int32_t outLength = 0;
    int32_t kind = entity->contentEncoding == QVB_RM_ENCODING_DEFLATE ? QVBAL_UNCOMPRESS_DEFLATE : 1;
    // The step and the inflater's state live in the request, so one compressed stream can be split
    // over many chunks and continue where the last call stopped.
    int32_t code = QVBalUnCompress(*data, *length, kind, &out, &outLength, &entity->inflateStep, &entity->inflateState);
    char traced[512];
    const char* url = QVBalNetTraceUrl(entity->request ? entity->request->szURL : "", traced, sizeof(traced));
    // On an error the compressed bytes stay in *data and still belong to the caller.
    if (code != 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "UNCOMP: Unzipping error for the URL <%s>\n", url);
        return code;
    }
    entity->streamIncomplete = entity->inflateStep != QVBAL_UNCOMPRESS_FINISHED;
    // The compressed input is replaced by the output. Without output the length is forced to 0, so
    // a null pointer is not paired with a length.
    QVBalMemFree(*data);
    *data = out;
    *length = out ? outLength : 0;
    if (!*length) {
        if (firstPiece)
            QVBalDebug(QVBAL_TRACE_NET, "UNCOMP: No Unzipped data for first chunk URL <%s>\n", url);
        else
            QVBalDebug(QVBAL_TRACE_NET, "UNCOMP: No Unzipped data for this chunk URL <%s>\n", url);
    }
    // A stream cut short is only traced. The bytes inflated so far are kept and the result is
    // still 0.
    if (last && entity->streamIncomplete)
        QVBalDebug(QVBAL_TRACE_ERROR,
            "UNCOMP: Ignoring Unzipping error for the URL - Incomplete Stream but Last chunk TRUE  <%s>\n", url);
    return 0;
}

/* Inflates the whole response body when the response is encoded; 0 or the inflater's code. */
int QVBRmInflateBody(QVBRmEntity* entity)
{
    QVBRmResponseInfo* response = entity->response;
    if (!response)
        return 0;
    // The body is replaced in place. lastChunk is 1 here for an unchunked response, whose whole
    // body came with its header.
    return rmInflatePiece(entity, &response->responseBody, &response->bodyLength, response->lastChunk);
}

/* Fails a response in progress with code. */
void QVBRmFailResponse(QVBRmEntity* entity, uint8_t code)
{
    int32_t status = entity->response ? entity->response->status : 0;
    // Bodies of redirects and challenges are not delivered, so a failure in one does not fail the
    // request.
    if (QVBRmIsRedirectOrChallenge(status))
        return;
    // An unchunked response has already ended its transaction when its body is inflated, so its
    // error goes straight to the callback instead of through an event.
    if (entity->trId < 0) {
        QVBRmMakeErrorCallBack(entity, code);
        return;
    }
    // Kept because the next line overwrites it, and whether an event is posted depends on the
    // state before the failure.
    uint8_t state = entity->requestStatus;
    entity->requestStatus = QVB_REQUEST_ERROR;
    // While a callback of this request is running no event is posted; the ERROR state alone
    // records the failure.
    if (state != QVB_REQUEST_HEADER_PROCESSING && state != QVB_REQUEST_BODY_PROCESSING
        && state != QVB_REQUEST_BODY_PROCESSING_BODY_RCVD)
        QVBRmPostEvent(BAL_EVENT_RM_ERROR_PROCESSING_RESPONSE, code, entity->reqId);
}

/* Ends the transaction of a request whose response is complete. */
static void rmTransactionEnded(QVBRmEntity* entity, int32_t status)
{
    QVBRmReduceRunningReqCount();
    QVBRmSetRequestCount(0);
    // Cleared before another request is started, so the old id no longer leads to this one.
    entity->trId = -1;
    // Starting another request may change the queue, which is why the callers look their own
    // request up again. After a redirect or challenge no waiting request is started here.
    if (!QVBRmIsRedirectOrChallenge(status))
        QVBRmStartNextWaiting();
}

/* A request whose response record cannot be made ends with error 68 after its transaction. */
static void rmNoResponseMemory(QVBRmEntity* entity)
{
    QVBRmAbortTransaction(entity);
    QVBRmSetRequestCount(0);
    // In this state QVBRmHandleHTTPResponse discards further indications for the request; the
    // event below ends it with the error.
    entity->requestStatus = QVB_REQUEST_ABORT;
    QVBRmPostEvent(BAL_EVENT_RM_ABORT_N_PROCESS_NEXT, QVB_RM_ERR_NO_MEMORY, entity->reqId);
}

/* The response header indication. */
static void rmHandleHeader(QVBRmEntity* entity, int32_t status, char* header, unsigned char* data, int32_t length)
{
    // Header and data belong to this function from entry, so each way out either stores or frees
    // them.
    if (!QVBRmEnsureResponse(entity)) {
        QVBalMemFree(header);
        QVBalMemFree(data);
        rmNoResponseMemory(entity);
        return;
    }
    QVBRmResponseInfo* response = entity->response;
    // The record may still hold an earlier response of the same request; its texts are freed
    // before the pointers are replaced.
    QVBalMemFree(response->szHeader);
    QVBalMemFree(response->responseBody);
    response->status = status;
    response->szHeader = header;
    response->responseBody = data;
    response->bodyLength = data ? length : 0;
    response->lastChunk = 0;
    entity->headerDelivered = 0;
    // Tells a header that came alone from one that brought the first body bytes.
    entity->requestStatus = response->bodyLength > 0 ? QVB_REQUEST_DATA_RCVD : QVB_REQUEST_HEADER_RCVD;
    int32_t reqId = entity->reqId;
    // Without chunked framing this one indication carries the whole response, so the request
    // completes here and no body-end indication is needed.
    if (!QVBRmIsChunkedResponse(header)) {
        QVBalDebug(QVBAL_TRACE_PERF, "QVBRmHandleHTTPResponse QVB_RM_HTTP_REQ_IND: ReqId <%d> Status: <%d>\n", reqId,
            status);
        response->lastChunk = 1;
        entity->requestStatus = QVB_REQUEST_COMPLETE;
        rmTransactionEnded(entity, status);
        // Ending the transaction may have started another request; response is reread along with
        // the entity.
        entity = QVBRmFindEntity(reqId);
        if (!entity)
            return;
        response = entity->response;
    }
    // Progress may be reported to client code, which could cancel the request, hence the new
    // lookup.
    QVBRmPostProgress(entity, entity->request->postedLength, entity->request->totalPostLength);
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    // Inflated before the event is posted, so the client does not get compressed bytes. After a
    // failure the header event is not posted at all.
    if (entity->response->bodyLength > 0) {
        int code = QVBRmInflateBody(entity);
        if (code) {
            QVBRmFailResponse(entity, (uint8_t)code);
            return;
        }
    }
    QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_HEADER, reqId);
}

/* A body chunk with data. */
static void rmHandleChunk(QVBRmEntity* entity, unsigned char* data, int32_t length)
{
    QVBRmResponseInfo* response = entity->response;
    // Chunks need the record made by the header indication; without it there is nowhere to collect
    // them.
    if (!response) {
        QVBalMemFree(data);
        return;
    }
    int32_t status = response->status;
    /* Redirect and challenge bodies are never delivered. */
    if (QVBRmIsRedirectOrChallenge(status)) {
        QVBalMemFree(data);
        return;
    }
    // Passed as not the last piece, because the end of the body arrives as a separate empty
    // indication.
    int code = rmInflatePiece(entity, &data, &length, 0);
    if (code) {
        QVBalMemFree(data);
        QVBRmFailResponse(entity, (uint8_t)code);
        return;
    }
    // The inflater may take a piece in without giving output yet. State and buffers then stay
    // unchanged and no event is posted.
    if (!data || length <= 0) {
        QVBalMemFree(data);
        return;
    }
    int32_t reqId = entity->reqId;
    uint8_t state = entity->requestStatus;
    switch (state) {
    case QVB_REQUEST_BODY_PROCESSING:
    case QVB_REQUEST_BODY_PROCESSING_BODY_RCVD:
        // A body callback is running, and growing responseBody could move the memory it was given.
        // New bytes therefore go to heldData, and the state below records that something arrived.
        if (!rmAppend(&response->heldData, &response->heldLength, data, length)) {
            QVBalMemFree(data);
            QVBRmFailResponse(entity, QVB_RM_ERR_NO_MEMORY);
            return;
        }
        QVBalMemFree(data);
        entity->requestStatus = QVB_REQUEST_BODY_PROCESSING_BODY_RCVD;
        return;
    case QVB_REQUEST_HEADER_RCVD:
    case QVB_REQUEST_DATA_RCVD:
    case QVB_REQUEST_DATA_READY:
        // Data not yet delivered is collected in responseBody. Above the limit it is delivered at
        // once, from inside this indication, so that the buffer does not keep growing.
        if (response->bodyLength > QVB_RM_COLLECT_LIMIT) {
            QVBalDebug(QVBAL_TRACE_ERROR,
                "QVBRmHandleHTTPResponse:  response BodyLen > 128K for trID= %d, reqId = %d reqStatus = %d \n",
                entity->trId, reqId, state);
            /* Before its header has been delivered the collected body goes out with it. */
            int kind = entity->headerDelivered ? RM_IND_BODY : RM_IND_HEADER;
            QVBRmHandleResponseStatus(status, entity, kind);
            // The delivery runs callbacks, after which the request may be gone; the new chunk is
            // still held here and must be freed.
            entity = QVBRmFindEntity(reqId);
            if (!entity) {
                QVBalMemFree(data);
                return;
            }
            response = entity->response;
            // The delivery took the old body, so the new chunk becomes the next one without a copy
            // and needs its own event.
            if (entity->requestStatus == QVB_REQUEST_BODY_DONE && !response->responseBody) {
                response->responseBody = data;
                response->bodyLength = length;
                entity->requestStatus = QVB_REQUEST_DATA_READY;
                QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_BODY, reqId);
                return;
            }
        }
        // Reached below the limit, and also when the delivery left a body behind or another state,
        // for example a pause.
        if (!rmAppend(&response->responseBody, &response->bodyLength, data, length)) {
            QVBalMemFree(data);
            QVBRmFailResponse(entity, QVB_RM_ERR_NO_MEMORY);
            return;
        }
        QVBalMemFree(data);
        // DATA_READY is left as it is: its event has been posted and will find the added bytes
        // too.
        if (entity->requestStatus == QVB_REQUEST_HEADER_RCVD)
            entity->requestStatus = QVB_REQUEST_DATA_RCVD;
        return;
    case QVB_REQUEST_HEADER_DONE:
    case QVB_REQUEST_BODY_DONE:
        QVBalMemFree(response->responseBody);
        response->responseBody = data;
        response->bodyLength = length;
        // Only the first chunk after a delivery posts an event. Further chunks that arrive before
        // it is handled meet DATA_READY and are just appended.
        entity->requestStatus = QVB_REQUEST_DATA_READY;
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleHTTPResponse:  trID= %d, reqId = %d reqStatus = %d \n", entity->trId,
            reqId, state);
        QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_BODY, reqId);
        return;
    case QVB_REQUEST_HEADER_PROCESSING:
    case QVB_REQUEST_PAUSED_HEADER:
    case QVB_REQUEST_PAUSED_BODY:
        /* Kept until the running callback returns or the request is resumed. */
        if (!rmAppend(&response->responseBody, &response->bodyLength, data, length)) {
            QVBalMemFree(data);
            QVBRmFailResponse(entity, QVB_RM_ERR_NO_MEMORY);
            return;
        }
        QVBalMemFree(data);
        return;
    // Other states, such as a pending redirect or authentication, do not take body data.
    default:
        QVBalMemFree(data);
        return;
    }
}

/* The end of a chunked body. */
static void rmHandleBodyEnd(QVBRmEntity* entity)
{
    QVBRmResponseInfo* response = entity->response;
    int32_t reqId = entity->reqId;
    int32_t status = response ? response->status : 0;
    QVBalDebug(QVBAL_TRACE_PERF, "QVBRmHandleHTTPResponse QVB_RM_HTTP_CHUNKED_REQ_IND: ReqId <%d> Status: <%d>\n",
        reqId, status);
    if (response)
        response->lastChunk = 1;
    rmTransactionEnded(entity, status);
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    switch (entity->requestStatus) {
    // Everything received so far has been delivered, so one more event is needed to tell the
    // client that the body is over.
    case QVB_REQUEST_HEADER_DONE:
    case QVB_REQUEST_BODY_DONE:
        entity->requestStatus = QVB_REQUEST_COMPLETE;
        QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_BODY, reqId);
        break;
    // Marks that the running callback must be followed by more work, even though no bytes may be
    // held: the end itself has yet to be reported.
    case QVB_REQUEST_BODY_PROCESSING:
        entity->requestStatus = QVB_REQUEST_BODY_PROCESSING_BODY_RCVD;
        break;
    // The state must survive for whoever finishes the callback, resumes the request or handles the
    // redirect; lastChunk already records the end.
    case QVB_REQUEST_HEADER_PROCESSING:
    case QVB_REQUEST_BODY_PROCESSING_BODY_RCVD:
    case QVB_REQUEST_PAUSED_HEADER:
    case QVB_REQUEST_PAUSED_BODY:
    case QVB_REQUEST_REDIRECT_PENDING:
    case QVB_REQUEST_AUTH_PENDING:
        break;
    // In the collecting states an event has been posted earlier, so changing the state is enough
    // and a second event would be one too many.
    default:
        entity->requestStatus = QVB_REQUEST_COMPLETE;
        break;
    }
}

/* The transaction was aborted by the stack. */
static void rmHandleAbort(QVBRmEntity* entity, int32_t reason)
{
    int32_t reqId = entity->reqId;
    QVBRmReduceRunningReqCount();
    entity->trId = -1;
    uint8_t state = entity->requestStatus;
    int inCallback = state == QVB_REQUEST_HEADER_PROCESSING || state == QVB_REQUEST_BODY_PROCESSING
        || state == QVB_REQUEST_BODY_PROCESSING_BODY_RCVD;
    // A request inside its own callback is not completed under it; it gets ERROR and, as below, no
    // event.
    entity->requestStatus = inCallback ? QVB_REQUEST_ERROR : QVB_REQUEST_COMPLETE;
    QVBRmSetRequestCount(0);
    QVBRmStartNextWaiting();
    entity = QVBRmFindEntity(reqId);
    if (!entity || !QVBRmEnsureResponse(entity))
        return;
    // The status now holds the abort reason instead of one sent by the server.
    entity->response->status = reason;
    QVBalDebug(QVBAL_TRACE_PERF, "QVBRmHandleHTTPResponse QVB_RM_HTTP_ABORT_REQ_IND: ReqId <%d>\n", reqId);
    char traced[512];
    QVBalDebug(QVBAL_TRACE_PERF, "QVBRmHandleHTTPResponse:  Requested aborted for the URL %s and due to the reason %d\n",
        QVBalNetTraceUrl(entity->request->szURL, traced, sizeof(traced)), reason);
    if (!inCallback)
        QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_ABORT, reqId);
}

/* The stack takes up to maxBytes more of the POST body. */
static void rmHandleMoreData(QVBRmEntity* entity, int32_t maxBytes)
{
    QVBRmRequestInfo* request = entity->request;
    int32_t trId = entity->trId;
    // The whole body has been handed over; an empty chunk tells the stack that it ends here.
    if (request->postedLength >= request->totalPostLength) {
        if (!QVBalHttpAddChunk(trId, 0, 0))
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleHTTPResponse: NULL chunk add fail for httpInd = %d \n",
                RM_IND_MORE_DATA);
        return;
    }
    // The buffer is used up but the body is not. With a total of 10000 and 4000 both received and
    // posted, the client is asked for more through an event instead of from inside the stack's
    // callback.
    if (request->postedLength >= request->postDataReceivedLength) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleHTTPResponse: Requesting next chunk from the engine\n");
        request->chunkOffset = 0;
        QVBRmPostEvent(BAL_EVENT_RM_GET_NEXT_CHUNK, 0, entity->reqId);
        QVBRmPostProgress(entity, request->postedLength, request->totalPostLength);
        return;
    }
    int32_t n = request->postDataReceivedLength - request->postedLength;
    // A limit of 0 or less means none. With 4000 received, 1000 posted and a limit of 2000, the
    // 3000 bytes left are cut to 2000 and the rest waits for the next indication.
    if (maxBytes > 0 && n > maxBytes)
        n = maxBytes;
    // The counters below move only when the stack took the bytes, so a refused piece is not
    // counted as sent.
    if (!QVBalHttpAddChunk(trId, request->pPostData + request->chunkOffset, n)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleHTTPResponse: chunk add fail for httpInd = % d\n", RM_IND_MORE_DATA);
        return;
    }
    request->postedLength += n;
    request->chunkOffset += n;
    QVBRmPostProgress(entity, request->postedLength, request->totalPostLength);
}

/* Turns one stack indication into request state and response data. */
void QVBRmHandleHTTPResponse(int kind, int32_t trId, int32_t status, char* header, unsigned char* data, int32_t length)
{
    QVBRmEntity* entity = rmFindByTransaction(trId);
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleHTTPResponse: RMEntity is NULL for trId %d\n", trId);
        QVBalMemFree(header);
        QVBalMemFree(data);
        return;
    }
    QVBRmRestartLingerTimer(entity->hClient);
    // Only an indication with a header sets the encoding; body chunks rely on the value remembered
    // from it.
    if (header)
        entity->contentEncoding = QVBRmContentEncoding(header);
    uint8_t state = entity->requestStatus;
    // The request is already being ended, so whatever still arrives is freed and its state is not
    // disturbed.
    if (state == QVB_REQUEST_CANCEL || state == QVB_REQUEST_ABORT || state == QVB_REQUEST_ERROR) {
        QVBalMemFree(header);
        QVBalMemFree(data);
        return;
    }
    switch (kind) {
    case RM_IND_HEADER:
        rmHandleHeader(entity, status, header, data, length);
        return;
    case RM_IND_BODY:
        QVBalMemFree(header);
        // Both must be empty to mean the end of the body. Null data with a nonzero length goes to
        // rmHandleChunk, which ignores it.
        if (data || length)
            rmHandleChunk(entity, data, length);
        else
            rmHandleBodyEnd(entity);
        return;
    case RM_IND_ABORT:
        QVBalMemFree(header);
        QVBalMemFree(data);
        rmHandleAbort(entity, status);
        return;
    case RM_IND_MORE_DATA:
        QVBalMemFree(header);
        QVBalMemFree(data);
        rmHandleMoreData(entity, length);
        return;
    default:
        QVBalMemFree(header);
        QVBalMemFree(data);
        return;
    }
}

/* Event 6: takes the next POST chunk from the caller and hands its first piece to the stack. */
void QVBRmGetNextChunk(QVBRmEntity* entity)
{
    QVBRmRequestInfo* request = entity->request;
    unsigned char* chunk = 0;
    int32_t length = 0;
    int32_t reqId = entity->reqId;
    // Without a callback the chunk stays null and the request takes the path for missing POST data
    // below.
    if (entity->callbacks.postDataCallback) {
        QVBRmEnterCallback(entity->hClient);
        entity->callbacks.postDataCallback(entity->appData, request, &chunk, &length);
        QVBRmLeaveCallback(entity->hClient);
        // The client may have removed the request during the callback. The chunk it returned is
        // owned here and is freed in that case.
        entity = QVBRmFindEntity(reqId);
        if (!entity) {
            QVBalMemFree(chunk);
            return;
        }
        request = entity->request;
    }
    // A missing chunk is an error only while part of the body is still unsent; progress of -1, -1
    // then goes out before the error event.
    if (!chunk || length <= 0) {
        QVBalMemFree(chunk);
        if (request->postedLength < request->totalPostLength) {
            QVBRmPostProgress(entity, -1, -1);
            entity = QVBRmFindEntity(reqId);
            if (entity)
                QVBRmPostEvent(BAL_EVENT_RM_ERROR_PROCESSING_RESPONSE, QVB_RM_ERR_NO_POST_DATA, reqId);
        }
        return;
    }
    // This relies on the old buffer being fully posted: rmHandleMoreData takes received minus
    // posted as the bytes left in the current buffer. After 4000 posted bytes and a new chunk of
    // 6000, received becomes 10000 and the difference is 6000, counted from offset 0.
    QVBalMemFree(request->pPostData);
    request->pPostData = chunk;
    request->postDataReceivedLength += length;
    request->chunkOffset = 0;
    QVBalDebug(QVBAL_TRACE_ERROR,
        "BAL_EVENT_RM_GET_NEXT_CHUNK: Next Post Chunk Length = %d, New postDataReceivedLength = %d \n", length,
        request->postDataReceivedLength);
    QVBRmRestartLingerTimer(entity->hClient);
    int32_t n = length < QVB_RM_POST_PIECE ? length : QVB_RM_POST_PIECE;
    // If the transaction has ended or the stack refuses the piece, the counters stay put and the
    // chunk remains stored in the request.
    if (entity->trId >= 0 && QVBalHttpAddChunk(entity->trId, chunk, n)) {
        request->postedLength += n;
        request->chunkOffset = n;
    }
}

/* Sets the certificate slots up on first use. */
static void rmCertInit(void)
{
    if (gRmCert.initialised)
        return;
    for (int i = 0; i < RM_CERT_SLOTS; ++i) {
        gRmCert.slots[i].reqId = -1;
        gRmCert.slots[i].certificate = 0;
    }
    // 0 would mean that slot 0 holds the open question.
    gRmCert.current = -1;
    gRmCert.initialised = 1;
}

/* Frees every certificate slot. */
void QVBRmFreeCertSlots(void)
{
    rmCertInit();
    for (int i = 0; i < RM_CERT_SLOTS; ++i) {
        QVBalMemFree(gRmCert.slots[i].certificate);
        gRmCert.slots[i].certificate = 0;
        gRmCert.slots[i].reqId = -1;
    }
    gRmCert.current = -1;
}

/* Frees one slot. */
static void rmCertFree(int slot)
{
    // gRmCert.current is not touched; a caller that frees the open question's slot has to deal
    // with it.
    QVBalMemFree(gRmCert.slots[slot].certificate);
    gRmCert.slots[slot].certificate = 0;
    gRmCert.slots[slot].reqId = -1;
}

/* Offers the certificate of a slot to its request's certConfirmCallback; 0 when the request is gone. */
static int rmCertOffer(int slot, int32_t reason)
{
    QVBRmEntity* entity = QVBRmFindEntity(gRmCert.slots[slot].reqId);
    if (!entity)
        return 0;
    // Set before the client is asked, because it may answer inside the callback, and
    // QVBalRmSSLConfirm uses current to find the next question.
    gRmCert.current = slot;
    // The refusal goes through the ordinary answer function, so this slot is freed and the next
    // question may be offered before the call returns.
    if (!entity->callbacks.certConfirmCallback) {
        /* Nobody can confirm: the certificate is refused as a user would. */
        QVBalRmSSLConfirm(entity->reqId, 0);
        return 1;
    }
    QVBRmEnterCallback(entity->hClient);
    // The certificate text belongs to the slot and is freed by the answer, so the client cannot
    // use it after confirming.
    entity->callbacks.certConfirmCallback(entity->hClient, entity->reqId, entity->appData,
        gRmCert.slots[slot].certificate, reason, QVBalRmSSLConfirm);
    QVBRmLeaveCallback(entity->hClient);
    return 1;
}

/* Queues a certificate problem for confirmation by the client. */
void QVBRmSSLReq(int32_t reqId, const char* certificate, int32_t reason)
{
    rmCertInit();
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    // Slots are filled in a ring behind the open one, so questions are asked in the order they
    // came. With current 3 the search goes 4, 0, 1, 2.
    int start = gRmCert.current < 0 ? 0 : (gRmCert.current + 1) % RM_CERT_SLOTS;
    int slot = -1;
    int busy = 0;
    // A taken slot means a question is already open. This is checked before the new one is stored,
    // which would otherwise count itself.
    for (int i = 0; i < RM_CERT_SLOTS; ++i) {
        if (gRmCert.slots[i].reqId != -1)
            busy = 1;
    }
    for (int i = 0; i < RM_CERT_SLOTS; ++i) {
        int candidate = (start + i) % RM_CERT_SLOTS;
        if (candidate == gRmCert.current)
            continue;
        if (gRmCert.slots[candidate].reqId == -1) {
            slot = candidate;
            break;
        }
    }
    // A question that cannot be queued cannot be answered either, so its transaction is refused
    // instead of left waiting.
    if (slot < 0) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmSSLReq: No free cert slot available\n");
        if (entity && entity->trId >= 0)
            QVBalHttpPauseRequest(entity->trId, 1);
        return;
    }
    gRmCert.slots[slot].reqId = reqId;
    // The question may outlive the stack's text, so a copy is kept.
    gRmCert.slots[slot].certificate = QVBalStrDup(certificate ? certificate : "");
    // Only a question that finds the queue empty is asked now; the others wait for
    // rmSendNextSSLReq.
    if (!busy)
        rmCertOffer(slot, reason);
}

/* Offers the next waiting certificate after the one of reqId was answered. */
static void rmSendNextSSLReq(int32_t reqId)
{
    int answered = -1;
    for (int i = 0; i < RM_CERT_SLOTS; ++i) {
        if (gRmCert.slots[i].reqId == reqId) {
            answered = i;
            break;
        }
    }
    if (answered < 0) {
        QVBalDebug(QVBAL_TRACE_NET,
            "QVBRmSendNextSSLReq: The certificate request for which the user responded no longer exists reqId [%d]\n",
            reqId);
        return;
    }
    rmCertFree(answered);
    // The position is saved before current is cleared, so the scan continues round the ring from
    // the open question.
    int from = gRmCert.current < 0 ? answered : gRmCert.current;
    gRmCert.current = -1;
    // Counting from 1 to 5 visits the starting slot last: from 3 the order is 4, 0, 1, 2, 3.
    for (int i = 1; i <= RM_CERT_SLOTS; ++i) {
        int slot = (from + i) % RM_CERT_SLOTS;
        if (gRmCert.slots[slot].reqId == -1)
            continue;
        // The slot does not keep the reason it was queued with, so a waiting question is offered
        // with the fixed code 134.
        if (rmCertOffer(slot, 134))
            return;
        // The request of this slot is gone; the slot is freed and the scan moves on, so a dead
        // entry does not block those behind it.
        rmCertFree(slot);
    }
}

/* The client's answer to a certificate question. */
int QVBalRmSSLConfirm(int32_t reqId, int32_t accept)
{
    rmCertInit();
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBalRmSSLConfirm: pRmEntity with reqId[%d] no longer exists\n", reqId);
        /* Unless another question is being asked, the waiting ones must not wait for ever. */
        if (gRmCert.current < 0 || gRmCert.slots[gRmCert.current].reqId == reqId) {
            // Reached when no question is open or the open one was for this vanished request, so
            // the queue has to move on from here.
            rmSendNextSSLReq(reqId);
            return 0;
        }
        // Another request's question is still open, so the slots of the vanished request are only
        // freed and nothing new is asked.
        for (int i = 0; i < RM_CERT_SLOTS; ++i) {
            if (gRmCert.slots[i].reqId == reqId)
                rmCertFree(i);
        }
        return 0;
    }
    // The transaction may have ended while the client was deciding; the answer is then not passed
    // on, but the queue still advances.
    if (entity->trId >= 0) {
        // Only the exact value 1 accepts; other values refuse.
        if (accept == 1)
            QVBalHttpResumeRequest(entity->trId, 0);
        else
            QVBalHttpPauseRequest(entity->trId, 1);
    }
    // The result below tells the caller only that the request still existed, not that the
    // certificate was accepted.
    rmSendNextSSLReq(reqId);
    return 1;
}

/* Passes the certificate of a secure response to the client. */
void QVBRmCertiInfoReq(int32_t reqId, const char* certificate)
{
    // Counted before the request is looked up, and used only for the trace.
    ++gRmCert.certificatesSeen;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmCertiInfoReq: Number of certificates information : [%d]\n",
        gRmCert.certificatesSeen);
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity || !entity->callbacks.certInfoCallback)
        return;
    QVBRmEnterCallback(entity->hClient);
    // No slot is used and no answer is expected; the certificate text is passed on without a copy.
    entity->callbacks.certInfoCallback(entity->hClient, reqId, entity->appData, certificate);
    QVBRmLeaveCallback(entity->hClient);
}
