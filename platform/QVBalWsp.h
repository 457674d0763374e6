/*
 * WSP stack glue: the module-wide WSP session values, the request manager's six WSP callbacks
 * and the calls into the platform WSP stack.
 */
#ifndef QVBAL_WSP_H
#define QVBAL_WSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVBAL_WSP_STATUS_NONE (-3001)

/* Results a response callback gives the stack back: the transaction is unknown, or the
 * response could not be kept. */
#define QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION (-3007)
#define QVBAL_WSP_ERROR_NO_MEMORY (-3009)

/*
 * The request manager's callbacks, called on the host task. Texts and data handed over are
 * new blocks of the platform heap that the receiver owns and frees with QVBalMemFree (the
 * connect confirmation's text excepted: valid during the call only). Result statuses are the
 * stack's (convert with QVBalRmConvertHttpErrorToQVB), reasons WTP or WSP reasons (convert with
 * QVBalRmConvertWspErrorToQVB).
 */
typedef void (*QVBalWspConnectCnfCallback)(int32_t session, const char* text, int32_t capability);
typedef void (*QVBalWspDisconnectCallback)(int32_t session, int32_t reason, int32_t redirectSecurity,
    int32_t errorCode, int32_t reserved, char* replyHeaders, char* errorText);
typedef void (*QVBalWspInvokeCnfCallback)(int32_t session, int32_t transaction);
typedef void (*QVBalWspResultCallback)(int32_t session, int32_t transaction, int32_t status, char* header,
    uint8_t* body, int32_t bodyLength);
typedef void (*QVBalWspAbortCallback)(int32_t session, int32_t transaction, int32_t reason);
typedef void (*QVBalWspSuspendCallback)(int32_t session, int32_t reason);

/* One part of a decoded WSP multipart body; header, body and node are QVBalMemFree'd by the owner. */
typedef struct QVBalWspPart {
    char* header; /* "Name: value\r\n" lines */
    uint8_t* body;
    int32_t bodyLength;
    struct QVBalWspPart* next;
} QVBalWspPart;

void __QVBalRmWspRegisterCallback(QVBalWspConnectCnfCallback connectCnf, QVBalWspDisconnectCallback disconnect,
    QVBalWspInvokeCnfCallback invokeCnf, QVBalWspResultCallback result, QVBalWspAbortCallback abort,
    QVBalWspSuspendCallback suspend);
/* Opens a session to gateway:port with the capability handle and a pass-through value; the
 * registered callbacks receive its indications. Returns the stack's result (0 success) and the
 * session handle. */
int32_t QVBalWspConnect(const char* gateway, int32_t port, int32_t capability, int32_t value, int32_t* session);
int32_t QVBalWspGetDefCapability(void);
int32_t QVBalWspMethodInvoke(int32_t session, uint16_t* transaction, uint8_t method, const char* url,
    const char* headers, const uint8_t* body, int32_t bodyLength);
int32_t QVBalWspMethodAbort(int32_t session, int32_t transaction);
int32_t QVBalWspDisconnect(int32_t session);
/* Decodes a WSP multipart body into a new part list; returns the number of parts (0: none, and
 * *parts null). */
int32_t QVBalWspDecodeMultipart(const uint8_t* data, int32_t length, QVBalWspPart** parts);
/* Frees a part list that QVBalWspDecodeMultipart made (null is allowed). */
void QVBalWspFreeParts(QVBalWspPart* parts);
int32_t QVBalRmWspSMethodResultRes(int32_t session, int32_t transaction, int32_t value);
void __QVBalRmWspReasonDescription(int32_t reason);

uint8_t QVBalRmGetWspState(void);
void QVBalRmSetWspState(uint8_t state);
int32_t QVBalRmGetWspSession(void);
void QVBalRmSetWspSession(int32_t session);
int16_t QVBalRmGetWspSessionStatus(void);
void QVBalRmSetWspSessionStatus(int16_t status);
void _QVBalRmWspDisconnectSession(void);
int32_t QVBalRmConvertWspErrorToQVB(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
