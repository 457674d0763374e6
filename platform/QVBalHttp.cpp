/*
 * HTTP stack glue: sends the request manager's transactions through the platform HTTP stack
 * and hands the stack's indications back with heap copies the request manager owns.
 */
#include "platform/QVBalHttp.h"

#include "krt/KrtDeviceInfoService.h"
#include "krt/KrtHttpService.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalNetInternal.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalService.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#define QVBAL_DEVICE_KEY_NETWORK_TYPE 18
#define QVBAL_HOST_SIZE 256

/* One running transaction: the request manager's callbacks and the host it was sent to. */
typedef struct QVBalHttpTransaction {
    struct QVBalHttpTransaction* next;
    int32_t id;
    QVBalHttpCallbacks callbacks;
    void* context;
    char host[QVBAL_HOST_SIZE];
} QVBalHttpTransaction;

static struct {
    QVBalHttpTransaction* transactions;
    /* Host of the transaction whose server asked for a client certificate; the chosen
     * certificate goes only to the next transaction to that host (the retry). */
    char certificateHost[QVBAL_HOST_SIZE];
} gHttp;

static const KrtHttpService* httpService(void)
{
    return (const KrtHttpService*)QVBalGetGroup(KRT_GROUP_HTTP);
}

/* Finds the authority of url (after "://", up to the path, query or fragment); returns its
 * start, or null when url has none, with *end after it and *at on its last "@" (null for none). */
static const char* httpAuthority(const char* url, const char** end, const char** at)
{
    *at = NULL;
    const char* start = strstr(url, "://");
    if (!start)
        return NULL;
    start += 3;
    *end = start + strcspn(start, "/?#");
    for (const char* p = start; p < *end; p++) {
        if (*p == '@')
            *at = p;
    }
    return start;
}

/* Copies the host (with port) of an http or https URL, lower-cased, into host; "" when none. */
static void httpHostOf(const char* url, char* host, size_t size)
{
    host[0] = 0;
    const char* end;
    const char* at;
    const char* start = httpAuthority(url, &end, &at);
    if (!start)
        return;
    if (at)
        start = at + 1;
    size_t n = 0;
    for (const char* p = start; p < end && n + 1 < size; p++)
        host[n++] = (char)tolower((unsigned char)*p);
    host[n] = 0;
}

/* Writes url without its user information into buffer, for trace lines; returns buffer. */
const char* QVBalNetTraceUrl(const char* url, char* buffer, size_t size)
{
    if (!buffer || !size)
        return "";
    buffer[0] = 0;
    if (!url)
        return buffer;
    const char* end;
    const char* at;
    const char* authority = httpAuthority(url, &end, &at);
    if (at)
        snprintf(buffer, size, "%.*s%s", (int)(authority - url), url, at + 1);
    else
        snprintf(buffer, size, "%s", url);
    return buffer;
}

static QVBalHttpTransaction* httpFind(int32_t id)
{
    for (QVBalHttpTransaction* t = gHttp.transactions; t; t = t->next) {
        if (t->id == id)
            return t;
    }
    return NULL;
}

static void httpRelease(QVBalHttpTransaction* transaction)
{
    QVBalHttpTransaction** link = &gHttp.transactions;
    while (*link && *link != transaction)
        link = &(*link)->next;
    if (*link)
        *link = transaction->next;
    QVBalMemFree(transaction);
}

/* A heap copy of length bytes (one more, zeroed, so texts stay terminated); null for none. */
static void* httpCopy(const void* data, size_t length, int* failed)
{
    if (!data)
        return NULL;
    char* copy = (char*)QVBalMemAlloc(length + 1);
    if (!copy) {
        *failed = 1;
        return NULL;
    }
    memcpy(copy, data, length);
    copy[length] = 0;
    return copy;
}

/* Ends a transaction whose data could not be copied: the stack forgets it and the request
 * manager gets an abort for lack of memory. */
static void httpFailForMemory(int32_t transaction, QVBalHttpCallbacks callbacks, void* context)
{
    const KrtHttpService* http = httpService();
    if (http && http->HttpAbortRequest)
        http->HttpAbortRequest(transaction);
    if (callbacks.abort)
        callbacks.abort(transaction, KRT_HTTP_ERROR_NO_MEMORY, context);
}

static void httpOnResponse(int32_t transaction, int32_t status, const char* header, const uint8_t* body,
    int32_t bodyLength, void* user)
{
    QVBalHttpTransaction* t = (QVBalHttpTransaction*)user;
    QVBalHttpCallbacks callbacks = t->callbacks;
    void* context = t->context;
    int failed = 0;
    char* headerCopy = (char*)httpCopy(header ? header : "", header ? strlen(header) : 0, &failed);
    uint8_t* bodyCopy = bodyLength > 0 ? (uint8_t*)httpCopy(body, (size_t)bodyLength, &failed) : NULL;
    if (failed) {
        QVBalMemFree(headerCopy);
        QVBalMemFree(bodyCopy);
        httpFailForMemory(transaction, callbacks, context);
        return;
    }
    if (callbacks.response)
        callbacks.response(transaction, status, headerCopy, bodyCopy, bodyCopy ? bodyLength : 0, context);
    else {
        QVBalMemFree(headerCopy);
        QVBalMemFree(bodyCopy);
    }
}

static void httpOnChunk(int32_t transaction, const uint8_t* data, int32_t length, void* user)
{
    QVBalHttpTransaction* t = (QVBalHttpTransaction*)user;
    QVBalHttpCallbacks callbacks = t->callbacks;
    void* context = t->context;
    int failed = 0;
    uint8_t* copy = (data && length > 0) ? (uint8_t*)httpCopy(data, (size_t)length, &failed) : NULL;
    if (failed) {
        httpFailForMemory(transaction, callbacks, context);
        return;
    }
    if (callbacks.chunk)
        callbacks.chunk(transaction, copy, copy ? length : 0, context);
    else
        QVBalMemFree(copy);
}

static void httpOnAbort(int32_t transaction, int32_t error, void* user)
{
    QVBalHttpTransaction* t = (QVBalHttpTransaction*)user;
    if (error == KRT_HTTP_ERROR_SSL_NO_CERT)
        memcpy(gHttp.certificateHost, t->host, sizeof(gHttp.certificateHost));
    if (t->callbacks.abort)
        t->callbacks.abort(transaction, error, t->context);
}

static void httpOnMoreData(int32_t transaction, int32_t maxBytes, void* user)
{
    QVBalHttpTransaction* t = (QVBalHttpTransaction*)user;
    if (t->callbacks.moreData)
        t->callbacks.moreData(transaction, maxBytes, t->context);
}

static void httpOnNotify(int32_t transaction, int32_t kind, const char* certificate, int32_t sslError, void* user)
{
    QVBalHttpTransaction* t = (QVBalHttpTransaction*)user;
    if (t->callbacks.notify)
        t->callbacks.notify(transaction, kind, certificate, sslError, t->context);
}

static void httpOnClosed(int32_t transaction, void* user)
{
    (void)transaction;
    httpRelease((QVBalHttpTransaction*)user);
}

static const KrtHttpCallbacks gStackCallbacks
    = { httpOnResponse, httpOnChunk, httpOnAbort, httpOnMoreData, httpOnNotify, httpOnClosed };

/* Starts a transaction; returns its id, or -1 with the reason as the last error. */
int32_t QVBalHttpSendRequest(const char* url, uint8_t method, const char* headers, const uint8_t* body,
    int32_t bodyLength, int32_t protocolHandle, const QVBalHttpCallbacks* callbacks, void* context)
{
    static char lowered[QVBAL_HTTP_URL_SIZE];
    char traced[QVBAL_HTTP_URL_SIZE];
    const KrtHttpService* http = httpService();
    if (!url || !callbacks || !http || !http->HttpSendRequest) {
        QVBalSetLastError(KRT_HTTP_ERROR_FAILED);
        return -1;
    }

    /* Schemes go out in lower case: the whole scheme, not only its first four letters. */
    size_t schemeLength = strcspn(url, ":");
    int upper = 0;
    for (size_t i = 0; i < schemeLength; i++)
        upper |= isupper((unsigned char)url[i]) != 0;
    if (strncasecmp(url, "http", 4) == 0 && url[schemeLength] == ':' && upper) {
        size_t length = strlen(url);
        if (length >= sizeof(lowered)) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalHttpSendRequest: URL too long (%d)\n", (int)length);
            QVBalSetLastError(KRT_HTTP_ERROR_BAD_URL);
            return -1;
        }
        for (size_t i = 0; i <= length; i++)
            lowered[i] = i < schemeLength ? (char)tolower((unsigned char)url[i]) : url[i];
        url = lowered;
    }

    int32_t timeout = QVBAL_HTTP_TIMEOUT_2G;
    const KrtDeviceInfoService* device = (const KrtDeviceInfoService*)QVBalGetGroup(KRT_GROUP_DEVICE_INFO);
    int32_t networkType = device && device->DeviceGetValue ? device->DeviceGetValue(QVBAL_DEVICE_KEY_NETWORK_TYPE) : 0;
    QVBalNetTraceUrl(url, traced, sizeof(traced));
    if (networkType == 7 || networkType == 8) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBRM TRACE NETWORK 3G HTTPREQ, url= %s\n", traced);
        timeout = 0;
    } else
        QVBalDebug(QVBAL_TRACE_NET, "QVBRM TRACE NETWORK 2G  HTTPREQ, url= %s timeOut %d\n", traced, timeout);

    QVBalHttpTransaction* t = (QVBalHttpTransaction*)QVBalMemCalloc(1, sizeof(QVBalHttpTransaction));
    if (!t) {
        QVBalSetLastError(KRT_HTTP_ERROR_NO_MEMORY);
        return -1;
    }
    t->callbacks = *callbacks;
    t->context = context;
    httpHostOf(url, t->host, sizeof(t->host));
    int32_t id = http->HttpSendRequest(url, method, headers, body, bodyLength, protocolHandle, timeout, &gStackCallbacks, t);
    if (id < 0) {
        QVBalMemFree(t);
        return -1;
    }
    t->id = id;
    t->next = gHttp.transactions;
    gHttp.transactions = t;

    if (QVBalGetCurrentStatus() == QVBAL_STATUS_SSL_NO_CERT && gHttp.certificateHost[0]
        && strcmp(gHttp.certificateHost, t->host) == 0) {
        int32_t certificate = QVBalGetCertiID();
        if (http->HttpSetClientCertificate)
            http->HttpSetClientCertificate(id, certificate);
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalGetCurrentStatus(): HTTPERR_SSL_NO_CERT. trID : [%d], CertID : [%d] \n", id,
            certificate);
        QVBalSetCurrentStatus(-1);
        gHttp.certificateHost[0] = 0;
    }
    return id;
}

/* Hands the next request body bytes to the stack (null and 0 end the body); 1. */
int32_t QVBalHttpAddChunk(int32_t transaction, const uint8_t* data, int32_t length)
{
    const KrtHttpService* http = httpService();
    if (http && http->HttpAddChunk)
        http->HttpAddChunk(transaction, data, length);
    return 1;
}

/* Aborts a transaction; the stack's result. */
int32_t QVBalHttpAbortRequest(int32_t transaction)
{
    const KrtHttpService* http = httpService();
    if (!http || !http->HttpAbortRequest || !httpFind(transaction))
        return 0;
    return http->HttpAbortRequest(transaction);
}

/* Pauses a transaction (or, with 1 while a certificate is questioned, rejects it). */
int32_t QVBalHttpPauseRequest(int32_t transaction, int32_t value)
{
    const KrtHttpService* http = httpService();
    return http && http->HttpPauseRequest ? http->HttpPauseRequest(transaction, value) : 0;
}

/* Resumes a transaction (or, with 0 while a certificate is questioned, accepts it). */
int32_t QVBalHttpResumeRequest(int32_t transaction, int32_t value)
{
    const KrtHttpService* http = httpService();
    return http && http->HttpResumeRequest ? http->HttpResumeRequest(transaction, value) : 0;
}

/* Closes the stack's kept-alive connections of a protocol handle. */
int32_t QVBalHttpCloseConnection(int32_t protocolHandle)
{
    const KrtHttpService* http = httpService();
    return http && http->HttpCloseConnection ? http->HttpCloseConnection(0, protocolHandle) : 0;
}

/* The HTTP status or request-manager error code of a stack result; -1 for unknown ones. */
int32_t QVBalRmConvertHttpErrorToQVB(int32_t result)
{
    static const int32_t low[] = { 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66 };
    static const int32_t high[] = { 67, 68, 69, 70, 71, 72, 73, 74, 75 };
    if (result >= 17 && result <= 31)
        return 100 + (result - 16);
    if (result >= 32 && result <= 47)
        return 200 + (result - 32);
    if (result >= 48 && result <= 63)
        return 300 + (result - 48);
    if (result >= 64 && result <= 95)
        return 400 + (result - 64);
    if (result >= 96 && result <= 111)
        return 500 + (result - 96);
    if (result == 0x1002F)
        return 121;
    if ((result & 0xFFFF) == 0x002F) {
        int32_t step = result >> 16;
        if (step >= 0x2 && step <= 0xC)
            return low[step - 0x2];
        if (step >= 0xD && step <= 0x15)
            return high[step - 0xD];
        if (result == QVBAL_STATUS_SSL_NO_CERT) {
            QVBalSetCurrentStatus(QVBAL_STATUS_SSL_NO_CERT);
            return 78;
        }
    }
    return -1;
}

/* The certificate confirmation reason of an SSL error. */
int32_t QVBalRmConvertSslErrorToQVB(int32_t code)
{
    int32_t reason = code == 42 ? 137 : code == 45 ? 136
        : code == 48                               ? 135
                                                   : 134;
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmConvertSslErrorToQVB :SSL Certificate error %d ==> QVB Error[%d]\n", code, reason);
    return reason;
}
