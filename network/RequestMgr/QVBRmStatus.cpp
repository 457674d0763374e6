/*
 * Status handling of the request manager: what a collected response means (delivery, redirect,
 * not-modified, challenge, refusal) and its delivery through the client's callbacks, with the
 * delivery of cached responses and of "file://" URLs.
 */
#include "network/Authentication/QVBAuth.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/Multipart/QVBMp.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmPlatform.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "network/RssViewer/QVBRss.h"

#include <stdio.h>
#include <string.h>

// Turns collected response pieces into client callbacks, a repeated request or an error, with
// QVBRmHandleResponseStatus choosing the route from the indication kind and the status class.
// Delivery goes through QVBRmDeliverHeader and then QVBRmDeliverContent, which move requestStatus
// along and return 1 while the request may go on. A callback can cancel, pause or end the request,
// so the code keeps reqId and looks the entity up again afterwards. Redirects, challenges and
// not-modified answers wait for the last chunk and may then send the request again through
// rmRestart. Cached responses and file URLs enter through QVBRmDeliverFromCache and
// QVBRmProcessFile and share the two delivery functions.
enum { RM_IND_HEADER = 1,
    RM_IND_BODY = 2,
    RM_IND_ABORT = 3,
    RM_IND_WSP_HEADER = 8,
    RM_IND_WSP_ABORT = 9 };

// Header indications arrive under two numbers, 1 and 8, and both take the same route here.
static int rmIsHeaderKind(int kind)
{
    return kind == RM_IND_HEADER || kind == RM_IND_WSP_HEADER;
}

// With kinds 3 and 9 the accompanying status is used as an error code, not as an HTTP status; see
// rmHandleRefused.
static int rmIsAbortKind(int kind)
{
    return kind == RM_IND_ABORT || kind == RM_IND_WSP_ABORT;
}

/* Acts on a state the client or the network set while a header or content callback ran.
   Returns 1 when the request goes on in the normal state after the callback. */
static int rmAfterCallback(QVBRmEntity* entity, uint8_t normalState, int wasContent)
{
    // The first three cases post an event instead of ending the request here, because the caller
    // still holds the entity and has not yet left the callback bracket.
    switch (entity->requestStatus) {
    case QVB_REQUEST_CANCEL:
        QVBRmPostEvent(BAL_EVENT_RM_CANCEL_REQUEST, 0, entity->reqId);
        return 0;
    case QVB_REQUEST_ABORT:
        QVBRmPostEvent(BAL_EVENT_RM_DELAYED_ABORT, QVB_RM_ERR_ABORTED_IN_CALLBACK, entity->reqId);
        return 0;
    case QVB_REQUEST_ERROR:
        QVBRmPostEvent(BAL_EVENT_RM_ERROR_PROCESSING_RESPONSE, QVB_RM_ERR_CALLBACK_FAILURE, entity->reqId);
        return 0;
    // The paused state stays in place, and the 0 stops the caller before it goes on to the
    // content.
    case QVB_REQUEST_PAUSED_HEADER:
        return 0;
    case QVB_REQUEST_BODY_PROCESSING_BODY_RCVD:
        // More body was held back while the content callback ran. The delivered piece is finished
        // with, so the held one takes its place, and the held fields are cleared because ownership
        // moves with the pointer. The posted body indication delivers it later, and the 0 keeps
        // the caller from ending the request before that.
        if (wasContent) {
            QVBRmResponseInfo* response = entity->response;
            QVBalMemFree(response->responseBody);
            response->responseBody = response->heldData;
            response->bodyLength = response->heldLength;
            response->heldData = 0;
            response->heldLength = 0;
            entity->requestStatus = QVB_REQUEST_DATA_READY;
            QVBRmPostEvent(BAL_EVENT_RM_HTTP_INDICATION, RM_IND_BODY, entity->reqId);
            return 0;
        }
        // After a header or cookie callback the current body has not been handed out yet, so
        // nothing is swapped and held data stays where it is.
        entity->requestStatus = normalState;
        return 1;
    default:
        entity->requestStatus = normalState;
        return 1;
    }
}

/* Calls headerCallback with the header text (and the redirect marker line after a redirect). */
int QVBRmDeliverHeader(QVBRmEntity* entity, int32_t status, const char* header)
{
    uint8_t state = entity->requestStatus;
    // Without this test the assignment of the processing state below would overwrite a pending
    // cancel, abort or error.
    if (state == QVB_REQUEST_CANCEL || state == QVB_REQUEST_ABORT || state == QVB_REQUEST_ERROR)
        return 0;
    // Both numbers are copied now because the entity may be gone when the callback returns.
    int32_t reqId = entity->reqId;
    int32_t hClient = entity->hClient;
    char* text = 0;
    if (entity->redirectKind != QVB_RM_REDIRECT_NONE && entity->szRedirectURL) {
        const char* base = header ? header : "";
        // The marker name with colon and space takes 21 characters, the line end 2 and the
        // terminator 1, so 24 of the 32 extra bytes are used.
        size_t n = strlen(base) + strlen(entity->szRedirectURL) + 32;
        text = (char*)QVBalMemAlloc(n);
        if (text)
            snprintf(text, n, "%sX-QVB-RedirectedUrl: %s\r\n", base, entity->szRedirectURL);
    }
    // If the allocation failed, the header goes out without the marker line. A null header becomes
    // an empty string, so strlen has something to measure.
    const char* delivered = text ? text : (header ? header : "");
    entity->requestStatus = QVB_REQUEST_HEADER_PROCESSING;
    // From here on QVBRmHandleResponseStatus treats a further header indication as body, so the
    // client does not get the header twice. rmRestart clears the flag for the next response.
    entity->headerDelivered = 1;
    QVBRmEnterCallback(hClient);
    entity->callbacks.headerCallback(hClient, reqId, entity->appData, status, 0, delivered, (int32_t)strlen(delivered));
    // The joined text lives only as long as the callback; a client that needs it later has to copy
    // it.
    QVBalMemFree(text);
    entity = QVBRmFindEntity(reqId);
    int goOn = entity ? rmAfterCallback(entity, QVB_REQUEST_HEADER_DONE, 0) : 0;
    QVBRmLeaveCallback(hClient);
    // The second lookup makes 1 mean that the request still exists after leaving the callback.
    // Callers such as rmDeliverWhole rely on this and use their own lookup without a null check.
    return goOn && QVBRmFindEntity(reqId) != 0;
}

/* Calls contentCallback with one piece, then frees the response body. */
int QVBRmDeliverContent(QVBRmEntity* entity, const unsigned char* data, int32_t length, int32_t last)
{
    uint8_t state = entity->requestStatus;
    // The range test relies on the numeric order of the states: whatever lies from
    // QVB_REQUEST_CANCEL to QVB_REQUEST_ERROR blocks delivery.
    if (state >= QVB_REQUEST_CANCEL && state <= QVB_REQUEST_ERROR)
        return 0;
    int32_t reqId = entity->reqId;
    int32_t hClient = entity->hClient;
    entity->requestStatus = QVB_REQUEST_BODY_PROCESSING;
    QVBRmEnterCallback(hClient);
    // A length of 0 or less is passed with null data, which is how an empty last piece looks to
    // the client. Without a content callback the body is still released below.
    if (entity->callbacks.contentCallback)
        entity->callbacks.contentCallback(hClient, reqId, entity->appData, length > 0 ? data : 0, length, last);
    entity = QVBRmFindEntity(reqId);
    int goOn = 0;
    if (entity) {
        if (entity->response) {
            // The body is freed only if it is still the piece just delivered, since the response
            // may hold another one by now. Null data releases whatever body is attached.
            if (entity->response->responseBody == data || !data) {
                QVBalMemFree(entity->response->responseBody);
                entity->response->responseBody = 0;
                entity->response->bodyLength = 0;
            }
        }
        // This has to come after the free: rmAfterCallback may move a held piece into
        // responseBody, and freeing later would lose that undelivered piece.
        goOn = rmAfterCallback(entity, QVB_REQUEST_BODY_DONE, 1);
    }
    QVBRmLeaveCallback(hClient);
    return goOn && QVBRmFindEntity(reqId) != 0;
}

/* Offers the Set-Cookie fields of a header to the cookie store for url, with state 10 meanwhile.
   Returns 1 when the request still exists. */
static int rmOfferCookies(QVBRmEntity* entity, const char* header, const char* url)
{
    if (!header)
        return 1;
    int32_t reqId = entity->reqId;
    int32_t hClient = entity->hClient;
    // The caller's state is remembered because this function is used in several of them, for
    // example while a redirect is pending.
    uint8_t state = entity->requestStatus;
    entity->requestStatus = QVB_REQUEST_HEADER_PROCESSING;
    QVBRmEnterCallback(hClient);
    int stored = QVBSetCookie(entity->callbacks.cookieConfirmCallback, reqId, hClient, entity->appData,
        QVBRmGetCookieHandle(hClient), url, entity->request->szMainDocURL, header);
    if (!stored && (QVBRmFindHeaderLine(header, "Set-Cookie:") || QVBRmFindHeaderLine(header, "Set-Cookie2:")))
        QVBalDebug(QVBAL_TRACE_NET, "Cookie not set \n");
    entity = QVBRmFindEntity(reqId);
    int alive = 0;
    if (entity) {
        // The old state returns only if nobody changed it meanwhile. A cancel, abort, error or
        // pause set during the call must survive for rmAfterCallback to act on.
        if (entity->requestStatus == QVB_REQUEST_HEADER_PROCESSING)
            entity->requestStatus = state;
        // rmAfterCallback gives 0 for a paused request, but if that was already the state before
        // the call, nothing has changed and the request counts as alive.
        alive = rmAfterCallback(entity, state, 0) || entity->requestStatus == state;
    }
    QVBRmLeaveCallback(hClient);
    return alive && QVBRmFindEntity(reqId) != 0;
}

/* Removes a finished request and starts the next waiting one. */
static void rmFinish(QVBRmEntity* entity)
{
    QVBRmRemoveEntity(entity);
    QVBRmStartNextWaiting();
}

/* Delivers header and whole body as they are (header status given), then ends the request. */
static void rmDeliverWhole(QVBRmEntity* entity, int32_t status, const char* header)
{
    int32_t reqId = entity->reqId;
    if (!QVBRmDeliverHeader(entity, status, header))
        return;
    // The lookup cannot fail here, because QVBRmDeliverHeader returned 1.
    entity = QVBRmFindEntity(reqId);
    QVBRmResponseInfo* response = entity->response;
    const unsigned char* body = response ? response->responseBody : 0;
    int32_t length = response ? response->bodyLength : 0;
    // The piece is marked as last even when there is no response or no body, so the client still
    // sees the end of the content.
    if (!QVBRmDeliverContent(entity, body, length, 1))
        return;
    rmFinish(QVBRmFindEntity(reqId));
}

/* Ordinary delivery of a response piece (header kinds, or more body). */
static void rmDeliver(QVBRmEntity* entity, int kind)
{
    int32_t reqId = entity->reqId;
    QVBRmResponseInfo* response = entity->response;
    const char* header = response->szHeader;
    // rawFlag switches off feed handling only; a multipart response is still split. When both
    // tests match, the feed handler wins.
    int feed = !entity->request->rawFlag && header && QVBRssIsFeedContentType(header);
    if (feed || (header && QVBMpIsMultipartResponse(header))) {
        entity->requestStatus = rmIsHeaderKind(kind) ? QVB_REQUEST_HEADER_DONE : QVB_REQUEST_BODY_DONE;
        // The last-chunk flag is read before the handler runs, as the response may be replaced or
        // gone afterwards.
        int last = response->lastChunk;
        if (feed)
            QVBRssHandleResponse(entity);
        else
            QVBMpReceiveBodyData(entity);
        entity = QVBRmFindEntity(reqId);
        if (!entity)
            return;
        if (!feed && entity->requestStatus == QVB_REQUEST_HEADER_DONE)
            entity->requestStatus = QVB_REQUEST_BODY_DONE;
        if (last)
            rmFinish(entity);
        return;
    }
    if (rmIsHeaderKind(kind)) {
        // The cache layer sees the headers before the client does, since the client's callback may
        // end the request.
        QVBReceivedResponseHeaders(entity);
        if (!QVBRmDeliverHeader(entity, response->status, header))
            return;
        entity = QVBRmFindEntity(reqId);
        response = entity->response;
        // A header without body stops here and waits for the next indication. If it is also the
        // last chunk, the code falls through and the client gets a final content call with length
        // 0.
        if (response->bodyLength <= 0 && !response->lastChunk)
            return;
    }
    int32_t last = response->lastChunk;
    // The cache is given the piece first, because QVBRmDeliverContent frees it after the callback.
    if (response->bodyLength > 0)
        QVBReceivedResponseBodyData(entity, last);
    else if (!last)
        return;
    entity->requestStatus = last ? QVB_REQUEST_COMPLETE : QVB_REQUEST_DATA_READY;
    // A 0 also covers a piece that arrived during the callback. The request then stays, and the
    // posted body indication comes back through this function.
    if (!QVBRmDeliverContent(entity, response->responseBody, response->bodyLength, last))
        return;
    entity = QVBRmFindEntity(reqId);
    if (entity && last) {
        // Completion needs the entity, so it is reported before the removal.
        QVBResponseComplete(entity);
        QVBRmRemoveEntity(entity);
    }
}

/* Schemes whose Location the client handles itself. */
static int rmIsHandedBackScheme(const char* location)
{
    // Each entry includes its colon, so "sms:" does not match "smsto:123" and the longer forms
    // need entries of their own.
    static const char* const schemes[]
        = { "rtsp:", "sms:", "smsto:", "mms:", "mmsto:", "tel:", "vtel:", "mailto:", "wtai:" };
    for (size_t i = 0; i < sizeof(schemes) / sizeof(schemes[0]); ++i) {
        if (QVBRmStartsWithNoCase(location, schemes[i]))
            return 1;
    }
    return 0;
}

/* Removes the conditional lines of a request's header text. */
static void rmDropConditionalLines(QVBRmRequestInfo* request)
{
    if (!request->szHeader)
        return;
    QVBRmRemoveHeaderLines(request->szHeader, "If-Modified-Since:");
    QVBRmRemoveHeaderLines(request->szHeader, "If-None-Match:");
}

/* Makes the Location the request's URL; 0, 121 (not an http or https URL with a host) or 68. */
static int rmSetRedirectInfo(QVBRmEntity* entity, const char* location)
{
    QVBRmRequestInfo* request = entity->request;
    char tracedLocation[512];
    char tracedMain[512];
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmSetRedirectInfo: pRedirectServer %s Main Doc URL %s for reqId: %d\n",
        QVBalNetTraceUrl(location, tracedLocation, sizeof(tracedLocation)),
        QVBalNetTraceUrl(request->szMainDocURL, tracedMain, sizeof(tracedMain)), entity->reqId);
    int relative = 0;
    // A Location with an http scheme but no host is turned down before anything in the request has
    // changed.
    if (QVBRmHttpSchemeLength(location)) {
        if (!QVBRmUrlHasHost(location))
            return QVB_RM_ERR_BAD_URL;
    }
    /* Resolving and normalising fail only for want of memory. */
    char* resolved = QVBRmResolveLocation(request->szURL, location, &relative);
    if (!resolved)
        return QVB_RM_ERR_NO_MEMORY;
    // A relative Location takes its scheme from the request's URL, so only one that is not
    // relative has to prove that it is http or https.
    if (!relative && !QVBRmHttpSchemeLength(resolved)) {
        QVBalMemFree(resolved);
        return QVB_RM_ERR_BAD_URL;
    }
    entity->redirectKind = relative ? QVB_RM_REDIRECT_RELATIVE : QVB_RM_REDIRECT_ABSOLUTE;
    entity->requestStatus = QVB_REQUEST_REDIRECT_PENDING;
    char* normalised = QVBRmNormaliseUrl(resolved);
    if (!normalised) {
        QVBalMemFree(resolved);
        return QVB_RM_ERR_NO_MEMORY;
    }
    QVBalMemFree(entity->szRedirectURL);
    // The entity takes over the resolved text, which QVBRmDeliverHeader puts in the marker line,
    // while the request takes the normalised form that is sent.
    entity->szRedirectURL = resolved;
    QVBalMemFree(request->szURL);
    request->szURL = normalised;
    // The follow-up is a GET whatever the first method was. The post data is freed and its
    // counters go to 0, so a redirected POST carries nothing of its old body into the new request.
    request->method = QVB_RM_METHOD_GET;
    QVBalMemFree(request->pPostData);
    request->pPostData = 0;
    request->totalPostLength = 0;
    request->postedLength = 0;
    request->postDataReceivedLength = 0;
    request->chunkOffset = 0;
    /* The validators belong to the old URL's stored copy. */
    rmDropConditionalLines(request);
    return 0;
}

/* Ends the request with a redirect error (or the memory error) after setting the redirect failed. */
static void rmRedirectFailed(QVBRmEntity* entity, int result)
{
    if (result == QVB_RM_ERR_NO_MEMORY) {
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_NO_MEMORY);
    } else if (result == QVB_RM_ERR_BAD_URL) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleResponseStatus: Location : http:// \n");
        if (entity->response)
            entity->response->status = QVB_RM_ERR_TOO_MANY_REDIRECTS;
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_TOO_MANY_REDIRECTS);
    } else {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleResponseStatus: Unable to set redirection info \n");
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_REDIRECT_FAILED);
    }
    QVBRmStartNextWaiting();
}

/* Sends a request again after a redirect, a not-modified miss or new credentials. */
static void rmRestart(QVBRmEntity* entity, uint8_t state)
{
    QVBRmResponseInfo* response = entity->response;
    if (response) {
        QVBalMemFree(response->szHeader);
        QVBalMemFree(response->responseBody);
        QVBalMemFree(response->heldData);
        QVBalMemFree(response);
        entity->response = 0;
    }
    // The decoder may be part of the way through the old body, and its state would not fit the
    // start of a new stream.
    QVBalUnCompressRelease(&entity->inflateStep, &entity->inflateState);
    // Without this the header of the new response would be taken for a repeated one and treated as
    // body.
    entity->headerDelivered = 0;
    entity->requestStatus = state;
    QVBRmStartRequest(entity);
}

/* Follows a redirect whose Location is set: from the cache or by sending again. */
static void rmFollowRedirect(QVBRmEntity* entity)
{
    ++entity->redirectCount;
    entity->requestStatus = QVB_REQUEST_CACHE_LOOKUP;
    // With a valid stored copy nothing is sent: the posted event leads to QVBRmDeliverFromCache,
    // and the old response stays attached until then.
    if (QVBFindCacheRequest(entity, entity->request->cacheMode) == QVB_CACHE_VALID) {
        QVBRmPostEvent(BAL_EVENT_RM_GET_FROM_CACHE, 0, entity->reqId);
        return;
    }
    rmRestart(entity, QVB_REQUEST_WAITING);
}

/* Clears the decoding state of a response whose body is not delivered. */
static void rmClearEncoding(QVBRmEntity* entity)
{
    entity->contentEncoding = QVB_RM_ENCODING_NONE;
    QVBalUnCompressRelease(&entity->inflateStep, &entity->inflateState);
    entity->streamIncomplete = 0;
}

/* Moves a redirect or challenge on while its body is still coming. */
static void rmWaitForLastChunk(QVBRmEntity* entity)
{
    if (entity->requestStatus == QVB_REQUEST_HEADER_RCVD)
        entity->requestStatus = QVB_REQUEST_HEADER_DONE;
    else if (entity->requestStatus == QVB_REQUEST_DATA_RCVD || entity->requestStatus == QVB_REQUEST_DATA_READY)
        entity->requestStatus = QVB_REQUEST_BODY_DONE;
}

/* A redirect status. */
static int rmHandleRedirect(QVBRmEntity* entity)
{
    QVBRmResponseInfo* response = entity->response;
    // The redirect is judged once its whole body has arrived, so the transaction has nothing more
    // to bring when the request is sent again.
    if (!response->lastChunk) {
        rmWaitForLastChunk(entity);
        return 0;
    }
    int32_t reqId = entity->reqId;
    QVBAuthProcessOkStatus(entity);
    rmClearEncoding(entity);
    const char* header = response->szHeader;
    if (!header) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleResponseStatus: Redirection Response Header is NULL\n");
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_REDIRECT_FAILED);
        QVBRmStartNextWaiting();
        return -1;
    }
    char* location = QVBRmGetHeaderfieldValue(header, "Location:");
    if (!location && QVBRmFindHeaderLine(header, "Location:")) {
        /* The field is there: only its copy failed. */
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_NO_MEMORY);
        QVBRmStartNextWaiting();
        return 0;
    }
    // An empty Location field is handled like a missing one.
    if (!location || !*location) {
        QVBalMemFree(location);
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: pRedirectServer is NULL\n");
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_REDIRECT_FAILED);
        QVBRmStartNextWaiting();
        return 0;
    }
    // This test comes before the redirect limit and the redirect callback, so a "tel:" target
    // reaches the client even when the limit is used up. The client is given 302 whichever
    // redirect status the server sent.
    if (rmIsHandedBackScheme(location)) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: Redirected to rtsp resource\n");
        QVBalMemFree(location);
        rmDeliverWhole(entity, 302, header);
        return 0;
    }
    // The target needs no network: the redirect itself is delivered as a 200 under the new URL,
    // with a Refresh line that points the client to the blank page.
    if (!strcmp(location, "about:blank")) {
        QVBalMemFree(location);
        QVBRmRequestInfo* request = entity->request;
        char* url = QVBalStrDup("about:blank");
        // The added line has 29 characters and the terminator makes 30, which fits in the 40 extra
        // bytes.
        size_t n = strlen(header) + 40;
        char* text = (char*)QVBalMemAlloc(n);
        // Both allocations are checked before anything is replaced, so on failure the request and
        // response still hold their old URL and header. Freeing a null pointer covers the case
        // where one succeeded.
        if (!url || !text) {
            QVBalMemFree(url);
            QVBalMemFree(text);
            QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_REDIRECT_FAILED);
            QVBRmStartNextWaiting();
            return 0;
        }
        QVBalMemFree(request->szURL);
        request->szURL = url;
        snprintf(text, n, "%sRefresh: 0; url=about:blank\r\n", header);
        QVBalMemFree(response->szHeader);
        response->szHeader = text;
        response->status = 200;
        rmDeliverWhole(entity, 200, text);
        return 0;
    }
    // redirectCount holds the redirects already followed and is tested before the next one, so
    // exactly QVB_RM_MAX_REDIRECTS can be followed and the one after that fails.
    if (entity->redirectCount >= QVB_RM_MAX_REDIRECTS) {
        QVBalMemFree(location);
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmHandleResponseStatus: Maximum No. of Redirections Reached \n");
        response->status = QVB_RM_ERR_TOO_MANY_REDIRECTS;
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_TOO_MANY_REDIRECTS);
        QVBRmStartNextWaiting();
        return 0;
    }
    // Without a redirect callback the redirect is followed at once. The cookies are offered first,
    // because rmSetRedirectInfo replaces the request's URL and they belong to the one that
    // answered.
    if (!entity->callbacks.redirectCallback) {
        // The copy keeps the URL text independent of the request while the cookie callback runs.
        // If it cannot be made, the request's own string is used.
        char* oldUrl = QVBalStrDup(entity->request->szURL);
        int alive = rmOfferCookies(entity, header, oldUrl ? oldUrl : entity->request->szURL);
        QVBalMemFree(oldUrl);
        entity = QVBRmFindEntity(reqId);
        if (!alive || !entity) {
            QVBalMemFree(location);
            return 0;
        }
        int result = rmSetRedirectInfo(entity, location);
        QVBalMemFree(location);
        if (result) {
            rmRedirectFailed(entity, result);
            return 0;
        }
        rmFollowRedirect(entity);
        return 0;
    }
    // With a redirect callback the request already carries the new URL and the GET method when the
    // client sees it, and the pending state set here is what QVBRmRedirectResponse checks for.
    int result = rmSetRedirectInfo(entity, location);
    QVBalMemFree(location);
    if (result) {
        rmRedirectFailed(entity, result);
        return 0;
    }
    // The client may answer from inside the callback through the function passed to it, which can
    // restart or end the request, so the entity is not touched after the call.
    int32_t hClient = entity->hClient;
    QVBRmCancelLingerTimer(hClient);
    QVBRmEnterCallback(hClient);
    entity->callbacks.redirectCallback(hClient, reqId, entity->appData, entity->request, response->szHeader, 0,
        QVBRmRedirectResponse);
    QVBRmLeaveCallback(hClient);
    return 0;
}

/* The client's decision on a redirect: 1 follows it, anything else delivers the redirect. */
int QVBRmRedirectResponse(int32_t, int32_t reqId, void*, int32_t accept)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmRedirectResponse: RMEntity is NULL for ReqId %d\n", reqId);
        return -1;
    }
    // Once an answer has been acted on the state has moved on, so a late or second answer is
    // refused with -1 and changes nothing.
    if (entity->requestStatus != QVB_REQUEST_REDIRECT_PENDING)
        return -1;
    if (accept == 1) {
        QVBRmResponseInfo* response = entity->response;
        if (response && response->szHeader && !rmOfferCookies(entity, response->szHeader, entity->request->szURL))
            return 0;
        entity = QVBRmFindEntity(reqId);
        if (!entity)
            return 0;
        entity->requestStatus = QVB_REQUEST_REDIRECT_PENDING;
        // The accepted redirect counts towards the limit as in rmFollowRedirect, but it is sent
        // without a cache lookup at this point.
        ++entity->redirectCount;
        rmRestart(entity, QVB_REQUEST_WAITING);
        return 0;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmRedirectResponse: User pressed cancel\n");
    // Clearing the kind keeps QVBRmDeliverHeader from adding the marker line, since the redirect
    // was not followed.
    entity->redirectKind = QVB_RM_REDIRECT_NONE;
    entity->requestStatus = QVB_REQUEST_COMPLETE;
    rmDeliverWhole(entity, entity->response ? entity->response->status : 302,
        entity->response ? entity->response->szHeader : 0);
    return 0;
}

/* Delivers the stored body of a request piece by piece from the cache, then ends it. */
static void rmDeliverCachedBody(QVBRmEntity* entity)
{
    int32_t reqId = entity->reqId;
    // Each pass has the cache place the next piece in the response, delivers it and looks the
    // request up again. The loop ends with the last piece, a read failure, or a delivery that
    // returns 0.
    for (;;) {
        int32_t last = 0;
        if (!QVBRequestNextChunk(entity, &last)) {
            QVBalDebug(QVBAL_TRACE_ERROR,
                "QVBRmEventHandler: BAL_EVENT_RM_GET_FROM_CACHE , QVBCacheRequestNextChunk returns false for reqId = %d \n",
                reqId);
            QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_CACHE_READ);
            QVBRmStartNextWaiting();
            return;
        }
        // The client's callback runs in the body-processing state that QVBRmDeliverContent sets;
        // this value only holds until then.
        entity->requestStatus = last ? QVB_REQUEST_COMPLETE : QVB_REQUEST_DATA_READY;
        QVBalDebug(QVBAL_TRACE_PERF, "QVBRmEventHandler BAL_EVENT_RM_GET_FROM_CACHE: ReqId <%d> bLastChunk <%d>\n",
            reqId, last);
        QVBRmResponseInfo* response = entity->response;
        if (!QVBRmDeliverContent(entity, response ? response->responseBody : 0, response ? response->bodyLength : 0,
                last))
            return;
        entity = QVBRmFindEntity(reqId);
        if (!entity)
            return;
        if (last) {
            QVBalDebug(QVBAL_TRACE_NET,
                "QVBRmEventHandler: BAL_EVENT_RM_GET_FROM_CACHE , Last chunk received for reqId = %d \n", reqId);
            // The cache is told that the request is closed while the entity still exists; rmFinish
            // then removes it and makes room for a waiting request.
            entity->requestStatus = QVB_REQUEST_DONE;
            QVBCacheRequestClosed(entity);
            rmFinish(entity);
            return;
        }
    }
}

/* Event 2: delivers a cached response. */
void QVBRmDeliverFromCache(QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmEventHandler: BAL_EVENT_RM_GET_FROM_CACHE  \n");
    int32_t reqId = entity->reqId;
    if (!QVBRmEnsureResponse(entity)) {
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_NO_MEMORY);
        return;
    }
    // A stored response is presented as an ordinary 200, and its header is offered to the cookie
    // store before the client sees it.
    entity->response->status = 200;
    if (!rmOfferCookies(entity, entity->response->szHeader, entity->request->szURL))
        return;
    entity = QVBRmFindEntity(reqId);
    if (!entity || !QVBRmDeliverHeader(entity, 200, entity->response->szHeader))
        return;
    entity = QVBRmFindEntity(reqId);
    if (entity)
        rmDeliverCachedBody(entity);
}

/* A 304 answer. */
static void rmHandleNotModified(QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: HTTP status 304\n");
    if (!entity->response->lastChunk) {
        rmWaitForLastChunk(entity);
        return;
    }
    int32_t reqId = entity->reqId;
    // A 304 without any header text cannot be matched with a stored copy, so it counts as not
    // found.
    int found = entity->response->szHeader ? QVBProcessNotModified(entity) : QVB_CACHE_NOT_FOUND;
    if (found != QVB_CACHE_VALID) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus:retCode == QVB_CACHE_NOT_FOUND\n");
        // The conditional lines must go before sending again, or the server could answer 304 once
        // more with nothing in the cache to deliver.
        rmDropConditionalLines(entity->request);
        rmRestart(entity, QVB_REQUEST_WAITING);
        return;
    }
    // The client asked for the document, so it sees 200 and the stored body; the 304 stays between
    // the cache and the server.
    entity->response->status = 200;
    if (!rmOfferCookies(entity, entity->response->szHeader, entity->request->szURL))
        return;
    QVBalDebug(QVBAL_TRACE_PERF, "QVBRmHandleResponseStatus QVB_RM_HTTP_STATUS_304: ReqId <%d>\n", reqId);
    entity = QVBRmFindEntity(reqId);
    if (!entity || !QVBRmDeliverHeader(entity, 200, entity->response->szHeader))
        return;
    entity = QVBRmFindEntity(reqId);
    if (entity)
        rmDeliverCachedBody(entity);
}

/* A 401 or 407 challenge. */
static void rmHandleChallenge(QVBRmEntity* entity)
{
    if (!entity->response->lastChunk) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: 401 or 407 state not last chunk\n");
        rmWaitForLastChunk(entity);
        return;
    }
    int32_t reqId = entity->reqId;
    rmClearEncoding(entity);
    QVBAuthProcessOkStatus(entity);
    // The state is set before the challenge is processed, because QVBRmAuthString accepts
    // credentials in this state only, and they may come while the call below still runs.
    entity->requestStatus = QVB_REQUEST_AUTH_PENDING;
    QVBRmEnterCallback(entity->hClient);
    int32_t hClient = entity->hClient;
    int answer = QVBProcessUnAuthHeader(entity);
    QVBRmLeaveCallback(hClient);
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    // The request stays as it is until QVBRmAuthString is called; meanwhile a waiting request may
    // start.
    if (answer == QVB_AUTH_USER_PROMPT) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: last chunk QVB_AUTH_USER_PROMPT\n");
        QVBRmStartNextWaiting();
        return;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleResponseStatus: last chunk QVB_AUTH_ERROR\n");
    // For other answers the client receives the challenge page itself, with the server's 401 or
    // 407.
    entity->requestStatus = QVB_REQUEST_COMPLETE;
    rmDeliverWhole(entity, entity->response->status, entity->response->szHeader);
    QVBRmStartNextWaiting();
}

/* The credentials for a challenge (or null when the user cancelled). */
int QVBRmAuthString(const char* authorization, int32_t reqId)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    // Credentials for a request that has ended or is not waiting for them are ignored, and the 0
    // tells the caller so.
    if (!entity || entity->requestStatus != QVB_REQUEST_AUTH_PENDING)
        return 0;
    if (authorization) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRmAuthString: Auth String Recvd from User \n");
        char* copy = QVBalStrDup(authorization);
        if (!copy)
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmAuthString: Memory Allocation failure maindocURL\n");
        QVBalMemFree(entity->request->szAuthorization);
        entity->request->szAuthorization = copy;
        // The request goes out again in the state for ready credentials instead of the plain
        // waiting state, and the challenge response is dropped.
        rmRestart(entity, QVB_REQUEST_AUTH_READY);
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmAuthString: User Cancel or Auth String NULL \n");
    // On cancel the challenge that was kept in the response is delivered as the result; 401 stands
    // in when no response is left.
    entity->requestStatus = QVB_REQUEST_COMPLETE;
    rmDeliverWhole(entity, entity->response ? entity->response->status : 401,
        entity->response ? entity->response->szHeader : 0);
    return 1;
}

/* A status the module does not accept, or an abort: the request ends with an error. */
static void rmHandleRefused(QVBRmEntity* entity, int32_t status, int kind)
{
    int32_t reqId = entity->reqId;
    // For an abort indication no transaction is aborted from here. Otherwise a running one, marked
    // by trId of 0 or more, is stopped before the error goes out.
    if (!rmIsAbortKind(kind) && entity->trId >= 0) {
        QVBRmAbortTransaction(entity);
        QVBRmSetRequestCount(0);
    }
    QVBRmPostProgress(entity, -1, -1);
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    // An abort status is cut to its low byte, so 300 would become 44. A refused HTTP status is
    // mapped to an error code by QVBRmRefusedStatusError instead.
    uint8_t code = rmIsAbortKind(kind) ? (uint8_t)(status & 0xFF) : QVBRmRefusedStatusError(status);
    QVBRmMakeErrorCallBack(entity, code);
    QVBRmStartNextWaiting();
}

/* Decides what a collected response means and delivers it. */
int QVBRmHandleResponseStatus(int32_t status, QVBRmEntity* entity, int kind)
{
    if (!entity || !entity->response)
        return 0;
    // Aborts are sorted out first, because their status must not be classified as an HTTP status
    // below.
    if (rmIsAbortKind(kind)) {
        rmHandleRefused(entity, status, kind);
        return 0;
    }
    /* A header indication whose header already went out with an earlier piece. */
    if (rmIsHeaderKind(kind) && entity->headerDelivered)
        kind = RM_IND_BODY;
    int32_t reqId = entity->reqId;
    switch (QVBRmStatusClass(status)) {
    case QVB_RM_STATUS_OK:
        // Credentials and cookies are handled with the header only, so later body pieces of the
        // same response do not repeat them.
        if (rmIsHeaderKind(kind)) {
            uint8_t state = entity->requestStatus;
            entity->requestStatus = QVB_REQUEST_HEADER_PROCESSING;
            QVBAuthProcessOkStatus(entity);
            entity = QVBRmFindEntity(reqId);
            if (!entity)
                return 0;
            // The processing state was set only for the call above; rmOfferCookies and the
            // delivery start from the state the response came with.
            entity->requestStatus = state;
            if (!rmOfferCookies(entity, entity->response->szHeader, entity->request->szURL))
                return 0;
            entity = QVBRmFindEntity(reqId);
            if (!entity)
                return 0;
        }
        rmDeliver(entity, kind);
        return 0;
    case QVB_RM_STATUS_DELIVER:
        rmDeliver(entity, kind);
        return 0;
    case QVB_RM_STATUS_REDIRECT:
        return rmHandleRedirect(entity);
    case QVB_RM_STATUS_NOT_MODIFIED:
        rmHandleNotModified(entity);
        return 0;
    case QVB_RM_STATUS_CHALLENGE:
        rmHandleChallenge(entity);
        return 0;
    default:
        // A refused response with no running transaction is left until its last chunk. While one
        // is running, the refusal acts at once and stops it.
        if (!entity->response->lastChunk && entity->trId < 0)
            return 0;
        rmHandleRefused(entity, status, kind);
        return 0;
    }
}

/* The MIME type of a file by its extension. */
static const char* rmFileMimeType(const char* path)
{
    static const struct {
        char extension[12];
        char type[24];
    } builtIn[2] = { { "xhtml", "application/xhtml+xml" }, { "wml", "text/vnd.wap.wml" } };
    const char* dot = strrchr(path, '.');
    // A dot in a directory name is no extension: for "/a.b/file" the last dot is followed by a
    // slash, and the type is text/html.
    if (!dot || strchr(dot, '/'))
        return "text/html";
    // The platform's table is asked first, so the two built-in types apply only where it has no
    // entry.
    const char* type = QVBalGetMimeTypeByExtension(dot + 1);
    if (type)
        return type;
    for (int i = 0; i < 2; ++i) {
        if (!QVBalStrICmp(dot + 1, builtIn[i].extension))
            return builtIn[i].type;
    }
    return "text/html";
}

/* Ends a file request with code after closing the file. */
static void rmFileFailed(QVBRmEntity* entity, int32_t file, uint8_t code)
{
    if (file >= 0)
        QVBalFileClose(file);
    QVBRmMakeErrorCallBack(entity, code);
}

/* Event 3: delivers a "file://" URL. */
void QVBRmProcessFile(QVBRmEntity* entity)
{
    int32_t reqId = entity->reqId;
    const char* url = entity->request->szURL;
    const char* slashes = strstr(url, "//");
    char* path = QVBalStrDup(slashes ? slashes + 2 : "");
    if (!path) {
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_FILE_READ);
        return;
    }
    // Decoding comes before the path check, so the check sees the characters that are really used
    // to open the file.
    if (strchr(path, '%'))
        QVBRmPercentDecode(path);
    if (!QVBalIsValidPathName(path, 1)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Wrong Path: %s \n", path);
        QVBalMemFree(path);
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_BAD_URL);
        return;
    }
    // The type comes from the path in the URL, even if the client maps it to a file with another
    // extension below.
    const char* type = rmFileMimeType(path);
    char header[128];
    snprintf(header, sizeof(header), "Content-Type: %s\r\n", type);
    char mapped[1024];
    if (entity->callbacks.filePathCallback) {
        memset(mapped, 0, sizeof(mapped));
        QVBRmEnterCallback(entity->hClient);
        int32_t hClient = entity->hClient;
        int use = entity->callbacks.filePathCallback(entity->appData, mapped, sizeof(mapped), path);
        QVBRmLeaveCallback(hClient);
        entity = QVBRmFindEntity(reqId);
        if (!entity) {
            QVBalMemFree(path);
            return;
        }
        if (use) {
            // The client fills the buffer, so the last byte is forced to 0 to give the copy below
            // an end even when the buffer was filled completely.
            mapped[sizeof(mapped) - 1] = 0;
            QVBalMemFree(path);
            path = QVBalStrDup(mapped);
            if (!path) {
                QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_FILE_READ);
                return;
            }
        }
    }
    int32_t file = QVBalFileOpen(path, QVBAL_FILE_MODE_READ);
    QVBalMemFree(path);
    // A file that cannot be opened is delivered as a 404 with an empty last piece, not through the
    // error callback, so the client handles it like a page missing from a server.
    if (file < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "File opening failure \n");
        if (!QVBRmDeliverHeader(entity, 404, header))
            return;
        entity = QVBRmFindEntity(reqId);
        if (entity && QVBRmDeliverContent(entity, 0, 0, 1))
            QVBRmRemoveEntity(QVBRmFindEntity(reqId));
        return;
    }
    int32_t size = QVBalFileGetSizeByHandle(file);
    // An empty file also ends here with a read error; the loop below would make no pass for size 0
    // and deliver nothing.
    if (size <= 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmEventHandler: BAL_EVENT_RM_PROCESS_FILE The file path is incorrect \n");
        rmFileFailed(entity, file, QVB_RM_ERR_FILE_READ);
        return;
    }
    if (!QVBRmEnsureResponse(entity)) {
        rmFileFailed(entity, file, QVB_RM_ERR_FILE_READ);
        return;
    }
    entity->response->status = 200;
    QVBalMemFree(entity->response->szHeader);
    entity->response->szHeader = QVBalStrDup(header);
    int feed = !entity->request->rawFlag && QVBRssIsFeedContentType(header);
    // The file goes out in pieces of at most QVB_RM_FILE_PIECE bytes. A file two and a half pieces
    // long takes three passes, and only the third, where offset plus piece reaches size, is marked
    // as last.
    for (int32_t offset = 0; offset < size;) {
        int32_t piece = size - offset < QVB_RM_FILE_PIECE ? size - offset : QVB_RM_FILE_PIECE;
        unsigned char* data = (unsigned char*)QVBalMemAlloc((size_t)piece);
        if (!data) {
            QVBalDebug(QVBAL_TRACE_ERROR,
                "QVBRmEventHandler: BAL_EVENT_RM_PROCESS_FILE Memory Allocation failure RmEntity\n");
            rmFileFailed(entity, file, QVB_RM_ERR_FILE_READ);
            return;
        }
        int32_t got = 0;
        if (offset)
            QVBalFileSeek(file, 0, offset);
        // The size is known, so a short read counts as a failure too. The buffer still belongs to
        // this function at this point and is freed here.
        if (!QVBalFileRead(file, data, piece, &got) || got != piece) {
            QVBalMemFree(data);
            QVBalDebug(QVBAL_TRACE_ERROR, "File could not be read\n");
            rmFileFailed(entity, file, QVB_RM_ERR_FILE_READ);
            return;
        }
        int32_t last = offset + piece >= size;
        // From here the response owns the buffer, and QVBRmDeliverContent frees it after the
        // callback. A body left from the pass before is freed first.
        QVBalMemFree(entity->response->responseBody);
        entity->response->responseBody = data;
        entity->response->bodyLength = piece;
        entity->response->lastChunk = last;
        if (feed) {
            QVBRssHandleResponse(entity);
        } else {
            // The header goes out with the first piece only, at offset 0. When a delivery returns
            // 0 the file has to be closed here, because nothing else holds its handle.
            if (!offset && !QVBRmDeliverHeader(entity, 200, header)) {
                QVBalFileClose(file);
                return;
            }
            entity = QVBRmFindEntity(reqId);
            if (!entity || !QVBRmDeliverContent(entity, data, piece, last)) {
                QVBalFileClose(file);
                return;
            }
        }
        entity = QVBRmFindEntity(reqId);
        if (!entity) {
            QVBalFileClose(file);
            return;
        }
        offset += piece;
    }
    QVBalFileClose(file);
    QVBRmRemoveEntity(entity);
}
