/*
 * WSP stack (group 77): connection-mode WSP sessions to a WAP gateway. Results, headers and
 * bodies cross this interface in textual form: the stack encodes the request headers for the
 * air and decodes the reply headers into "Name: value\r\n" lines. Status values are WSP status
 * codes (0x20 + n for 2xx and so on, as the HTTP stack's). Session and transaction handles are
 * positive.
 *
 * Indications arrive on the host task from the window-manager loop; texts and data passed to
 * them stay the stack's and are valid only during the call.
 */
#ifndef KRT_WSP_SERVICE_H
#define KRT_WSP_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the stack's calls. */
enum {
    KRT_WSP_OK = 0,
    KRT_WSP_ERROR_NO_SESSION = -3001,
    KRT_WSP_ERROR_FAILED = -3003,
    KRT_WSP_ERROR_UNKNOWN_TRANSACTION = -3007,
    KRT_WSP_ERROR_BUSY = -3008,
    KRT_WSP_ERROR_NO_MEMORY = -3009,
    KRT_WSP_ERROR_BAD_ARGUMENT = -3012
};

/* WTP abort reasons (0-9) and WSP disconnect and abort reasons (0xE0-0xE9). */
enum {
    KRT_WTP_UNKNOWN = 0x00,
    KRT_WTP_PROTOERR = 0x01,
    KRT_WTP_INVALID_TID = 0x02,
    KRT_WTP_NOT_IMPLEMENTED_CL2 = 0x03,
    KRT_WTP_NOT_IMPLEMENTED_SAR = 0x04,
    KRT_WTP_NOT_IMPLEMENTEDU_ACK = 0x05,
    KRT_WTP_VERSIONONE = 0x06,
    KRT_WTP_CAPTEMP_EXCEED = 0x07,
    KRT_WTP_NO_RESPONSE = 0x08,
    KRT_WTP_MESSAGE_TOO_LARGE = 0x09,
    KRT_WSP_REASON_PROTOERR = 0xE0,
    KRT_WSP_REASON_DISCONNECT = 0xE1,
    KRT_WSP_REASON_SUSPEND = 0xE2,
    KRT_WSP_REASON_RESUME = 0xE3,
    KRT_WSP_REASON_CONGESTION = 0xE4,
    KRT_WSP_REASON_CONNECTERR = 0xE5,
    KRT_WSP_REASON_MRUEXCEEDED = 0xE6,
    KRT_WSP_REASON_MOREXCEEDED = 0xE7,
    KRT_WSP_REASON_PEERREQ = 0xE8,
    KRT_WSP_REASON_NETERR = 0xE9,
    KRT_WSP_REASON_USERREQ = 0xEA,
    KRT_WSP_REASON_USERRFS = 0xEB,
    KRT_WSP_REASON_USERPND = 0xEC,
    KRT_WSP_REASON_USERDCR = 0xED,
    KRT_WSP_REASON_USERDCU = 0xEE
};

typedef struct KrtWspCallbacks {
    /* The session is up; the negotiated capability handle (0 when unchanged). */
    void (*connectConfirm)(int32_t session, const char* serverHeaders, int32_t capability, void* user);
    /* The session ended: reason, redirect-security flag, error code, reserved, the gateway's
     * reply headers and error body text (either may be null). */
    void (*disconnect)(int32_t session, int32_t reason, int32_t redirectSecurity, int32_t errorCode,
        int32_t reserved, const char* replyHeaders, const char* errorText, void* user);
    void (*invokeConfirm)(int32_t session, int32_t transaction, void* user);
    /* A method result: WSP status, header lines, the body. Acknowledge with WspMethodResultRes. */
    void (*methodResult)(int32_t session, int32_t transaction, int32_t status, const char* header,
        const uint8_t* body, int32_t bodyLength, void* user);
    void (*methodAbort)(int32_t session, int32_t transaction, int32_t reason, void* user);
    void (*suspend)(int32_t session, int32_t reason, void* user);
} KrtWspCallbacks;

/* One part of a decoded WSP multipart body; the list is the stack's until WspFreeMultipart. */
typedef struct KrtWspPart {
    char* header; /* "Name: value\r\n" lines, Content-Type first */
    uint8_t* body;
    int32_t bodyLength;
    struct KrtWspPart* next;
} KrtWspPart;

typedef struct KrtWspService {
    /* The stack's default capability set; a handle, 0 on failure. */
    int32_t (*WspGetDefCapability)(void); /* slot 0 */
    /* Opens a session to gateway:port; the confirmation comes as connectConfirm. Returns
     * KRT_WSP_OK with the session handle, or a negative result. */
    int32_t (*WspConnect)(const char* gateway, int32_t port, int32_t capability, int32_t value,
        const KrtWspCallbacks* callbacks, void* user, int32_t* session); /* slot 4 */
    /* Invokes a method (0x40 GET, 0x60 POST) with header lines and a body. */
    int32_t (*WspMethodInvoke)(int32_t session, uint16_t* transaction, int32_t method, const char* url,
        const char* header, const uint8_t* body, int32_t bodyLength); /* slot 8 */
    int32_t (*WspMethodAbort)(int32_t session, int32_t transaction); /* slot 12 */
    int32_t (*WspDisconnect)(int32_t session); /* slot 16 */
    /* Acknowledges a method result. */
    int32_t (*WspMethodResultRes)(int32_t session, int32_t transaction, int32_t value); /* slot 20 */
    /* Decodes an application/vnd.wap.multipart.* body; null when it is not valid. */
    KrtWspPart* (*WspDecodeMultipart)(const uint8_t* data, int32_t length); /* slot 24 */
    void (*WspFreeMultipart)(KrtWspPart* parts); /* slot 28 */
} KrtWspService;

#ifdef __cplusplus
}
#endif

#endif
