/*
 * WSP transactions of the request manager, for clients whose connection profile speaks WSP.
 */
#ifndef QVB_RM_WSP_H
#define QVB_RM_WSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

/* Sends a request over the WSP session; 0 when its transaction started, else an error code. */
int QVBRmSendWSPRequest(struct QVBRmEntity* entity);
/* Aborts a WSP transaction. */
void QVBRmWspAbortTransaction(int32_t trId);
/* Disconnects the WSP session when one is connected. */
void QVBRmWspDisconnectSession(void);

#ifdef __cplusplus
}
#endif

#endif
