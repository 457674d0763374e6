/*
 * HTTP stack glue: the request manager's only way to the platform HTTP stack. Adds the
 * module's rules (scheme case, time-out, client certificate after a certificate request) and
 * converts stack results into request-manager codes.
 */
#ifndef QVBAL_HTTP_H
#define QVBAL_HTTP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVBAL_HTTP_URL_SIZE 3072
#define QVBAL_HTTP_TIMEOUT_2G 90000

/*
 * Indications of one transaction, called on the host task. Texts and data handed over are
 * new blocks of the platform heap that the receiver owns and frees with QVBalMemFree, except the
 * certificate text of `notify`, which is valid during the call only. Status and error values
 * are the stack's; convert them with QVBalRmConvertHttpErrorToQVB.
 */
typedef struct QVBalHttpCallbacks {
    /* Response header lines ("Name: value\r\n" each) and, unless the header announces a chunked
     * transfer, the whole body (null when empty). */
    void (*response)(int32_t transaction, int32_t status, char* header, uint8_t* body, int32_t bodyLength,
        void* context);
    /* A body chunk of a chunked response; null and 0 end the body. */
    void (*chunk)(int32_t transaction, uint8_t* data, int32_t length, void* context);
    /* The transaction failed (a body cut short included); nothing follows. */
    void (*abort)(int32_t transaction, int32_t error, void* context);
    /* The stack takes up to maxBytes more request body through QVBalHttpAddChunk. */
    void (*moreData)(int32_t transaction, int32_t maxBytes, void* context);
    /* kind 0: certificate problem (answer with QVBalHttpResumeRequest (tr, 0) to accept or
     * QVBalHttpPauseRequest (tr, 1) to reject); kind 1: certificate of a secure response, a CertificateRecord (krt/KrtHttpService.h). */
    void (*notify)(int32_t transaction, int32_t kind, const char* certificate, int32_t sslError, void* context);
} QVBalHttpCallbacks;

/*
 * Starts a transaction: method 0x40 GET or 0x60 POST, the request header block, the first body
 * bytes of a POST and their count, the protocol handle of the client (its connection profile
 * gives the proxy), the callbacks (copied) and a context value handed back to them.
 * Returns the transaction id, or -1 with the stack's error as the platform's last error.
 */
int32_t QVBalHttpSendRequest(const char* url, uint8_t method, const char* headers, const uint8_t* body,
    int32_t bodyLength, int32_t protocolHandle, const QVBalHttpCallbacks* callbacks, void* context);
int32_t QVBalHttpAddChunk(int32_t transaction, const uint8_t* data, int32_t length);
int32_t QVBalHttpAbortRequest(int32_t transaction);
int32_t QVBalHttpPauseRequest(int32_t transaction, int32_t value);
int32_t QVBalHttpResumeRequest(int32_t transaction, int32_t value);
int32_t QVBalHttpCloseConnection(int32_t protocolHandle);

int32_t QVBalRmConvertHttpErrorToQVB(int32_t result);
/* Writes url into buffer with any user name and password removed, for trace lines; returns
 * buffer. */
const char* QVBalNetTraceUrl(const char* url, char* buffer, size_t size);
int32_t QVBalRmConvertSslErrorToQVB(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
