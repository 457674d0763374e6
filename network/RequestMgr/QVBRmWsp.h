/*
 * WSP transactions of the request manager, for clients whose connection profile speaks WSP:
 * one module-wide session to the gateway, opened by the first request that needs it, one
 * method per request, and the stack's indications turned into the same request states and
 * events as HTTP responses.
 */
#ifndef QVB_RM_WSP_H
#define QVB_RM_WSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

/* Indication kinds of QVBRmHandleWspResponse. */
enum {
    QVB_RM_WSP_CONNECT_CNF_IND = 5,
    QVB_RM_WSP_DISCONNECT_IND = 6,
    QVB_RM_WSP_METHOD_INVOKE_CNF_IND = 7,
    QVB_RM_WSP_METHOD_RESULT_CNF_IND = 8,
    QVB_RM_WSP_METHOD_ABORT_IND = 9,
    QVB_RM_WSP_SUSPEND_IND = 10
};

#define QVB_RM_WSP_STATE_NONE 0
#define QVB_RM_WSP_STATE_CONNECTING 2
#define QVB_RM_WSP_STATE_CONNECTED 3

/* Sends a request over the session (opening it when needed): 0 when it went out or waits for
   the session, -3001 when no session can be opened, -1 without memory, or the stack's failure
   code of the invoke. */
int QVBRmSendWspRequest(struct QVBRmEntity* entity, int32_t value);
int QVBRmSendWSPRequest(struct QVBRmEntity* entity);
/* Aborts one method transaction of the current session; 0 or -1. */
int _QVBRmWspAbortSendRequest(int32_t trId);
void QVBRmWspAbortTransaction(int32_t trId);
/* Handles one indication of the WSP stack: 0, -3001 for another session, -3007 for an unknown
   transaction or a failed acknowledgement, -3009 without memory or when a body cannot be
   inflated. The header text and body are the handler's to free. */
int QVBRmHandleWspResponse(int kind, int32_t session, int32_t trId, int32_t status, char* header,
    unsigned char* body, int32_t bodyLength);
/* Disconnects the session when one is connected. */
void QVBRmWspDisconnectSession(void);

#ifdef __cplusplus
}
#endif

#endif
