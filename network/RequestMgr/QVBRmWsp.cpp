/*
 * WSP transactions: until the WSP client exists a WSP profile cannot send; such a request
 * fails with the error for a profile the module cannot speak.
 */
#include "network/RequestMgr/QVBRmWsp.h"

#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalWsp.h"

/* Sends a request over WSP; answers that the protocol is not available. */
int QVBRmSendWSPRequest(struct QVBRmEntity*)
{
    return QVB_RM_ERR_BAD_PROTOCOL;
}

/* Aborts a WSP transaction of the current session. */
void QVBRmWspAbortTransaction(int32_t trId)
{
    int32_t session = QVBalRmGetWspSession();
    if (session >= 0)
        QVBalWspMethodAbort(session, trId);
}

/* Disconnects the session when one is connected. */
void QVBRmWspDisconnectSession(void)
{
    if (QVBalRmGetWspSession() >= 0)
        _QVBalRmWspDisconnectSession();
}
