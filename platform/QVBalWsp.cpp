/*
 * WSP stack glue: the module-wide session values, the request manager's WSP callbacks, and
 * the calls into the platform WSP stack.
 */
#include "platform/QVBalWsp.h"

#include "krt/KrtWspService.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalNetInternal.h"
#include "platform/QVBalService.h"
#include "platform/QVBalString.h"

#include <string.h>

// Carries WSP traffic both ways between the request manager and the platform stack. Outgoing calls
// look the service up anew and return a failure value, or nothing decoded, when it or the needed
// entry is null. Indications come back through static adapters, which forward them to the handlers
// kept in gWsp and drop them while no handler is set, so registration belongs before
// QVBalWspConnect. The session, status and state in gWsp are set by the caller: connecting does
// not store the new handle, and _QVBalRmWspDisconnectSession closes only what QVBalRmSetWspSession
// recorded.
static_assert(QVBAL_WSP_ERROR_UNKNOWN_TRANSACTION == KRT_WSP_ERROR_UNKNOWN_TRANSACTION, "the stack's result");
// The header spells these results out as literals and does not include the stack's header, so a
// changed stack value stops the build here instead of giving the stack a wrong result at run time.
static_assert(QVBAL_WSP_ERROR_NO_MEMORY == KRT_WSP_ERROR_NO_MEMORY, "the stack's result");

// Session -1 means no session; _QVBalRmWspDisconnectSession restores the same session, status and
// state as this initialiser, but leaves the handlers registered.
static struct {
    uint8_t state;
    int32_t session;
    int16_t sessionStatus;
    QVBalWspConnectCnfCallback connectCnf;
    QVBalWspDisconnectCallback disconnect;
    QVBalWspInvokeCnfCallback invokeCnf;
    QVBalWspResultCallback result;
    QVBalWspAbortCallback abort;
    QVBalWspSuspendCallback suspend;
    uint8_t work[16];
} gWsp = { 0, -1, QVBAL_WSP_STATUS_NONE, NULL, NULL, NULL, NULL, NULL, NULL, { 0 } };

static const KrtWspService* wspService(void)
{
    return (const KrtWspService*)QVBalGetGroup(KRT_GROUP_WSP);
}

static void wspOnConnectCnf(int32_t session, const char* text, int32_t capability, void* user)
{
    (void)user;
    // The text is passed on uncopied, unlike the texts of a disconnect or a result.
    if (gWsp.connectCnf)
        gWsp.connectCnf(session, text, capability);
}

static void wspOnDisconnect(int32_t session, int32_t reason, int32_t redirectSecurity, int32_t errorCode,
    int32_t reserved, const char* replyHeaders, const char* errorText, void* user)
{
    (void)user;
    // The copies are made only once a handler is known to exist, because the handler is the one
    // who frees them.
    if (gWsp.disconnect)
        gWsp.disconnect(session, reason, redirectSecurity, errorCode, reserved, QVBalStrDup(replyHeaders), QVBalStrDup(errorText));
}

static void wspOnInvokeCnf(int32_t session, int32_t transaction, void* user)
{
    (void)user;
    if (gWsp.invokeCnf)
        gWsp.invokeCnf(session, transaction);
}

static void wspOnResult(int32_t session, int32_t transaction, int32_t status, const char* header, const uint8_t* body,
    int32_t bodyLength, void* user)
{
    (void)user;
    // Leaving before anything is copied avoids blocks without an owner; the transaction is not
    // aborted in this case.
    if (!gWsp.result)
        return;
    // A missing header becomes an empty text, so a null copy in the check below means failed
    // memory and not an absent header.
    char* headerCopy = QVBalStrDup(header ? header : "");
    uint8_t* bodyCopy = NULL;
    if (body && bodyLength > 0) {
        bodyCopy = (uint8_t*)QVBalMemAlloc((size_t)bodyLength);
        if (bodyCopy)
            memcpy(bodyCopy, body, (size_t)bodyLength);
    }
    // A result with length 0 and no body passes this check. A positive length with a null body
    // does not: nothing was copied, so it ends as aborted just like a failed allocation.
    if (!headerCopy || (bodyLength > 0 && !bodyCopy)) {
        /* Without memory for the result the transaction ends as aborted. */
        QVBalMemFree(headerCopy);
        QVBalMemFree(bodyCopy);
        // The stack is told first so that it drops the transaction, then the handler gets an abort
        // in place of the result. The handler is told even when the service is gone, so it does
        // not keep waiting.
        const KrtWspService* wsp = wspService();
        if (wsp && wsp->WspMethodAbort)
            wsp->WspMethodAbort(session, transaction);
        if (gWsp.abort)
            gWsp.abort(session, transaction, KRT_WSP_REASON_MRUEXCEEDED);
        return;
    }
    // Ownership of both blocks passes to the handler. The length is forced to 0 whenever there is
    // no body, so a negative length from the stack never reaches it.
    gWsp.result(session, transaction, status, headerCopy, bodyCopy, bodyCopy ? bodyLength : 0);
}

static void wspOnAbort(int32_t session, int32_t transaction, int32_t reason, void* user)
{
    (void)user;
    if (gWsp.abort)
        gWsp.abort(session, transaction, reason);
}

static void wspOnSuspend(int32_t session, int32_t reason, void* user)
{
    (void)user;
    if (gWsp.suspend)
        gWsp.suspend(session, reason);
}

// The entries are positional and must keep the member order of KrtWspCallbacks. The table is
// static because its address is handed to the stack, which calls through it after QVBalWspConnect
// has returned.
static const KrtWspCallbacks gStackCallbacks
    = { wspOnConnectCnf, wspOnDisconnect, wspOnInvokeCnf, wspOnResult, wspOnAbort, wspOnSuspend };

/* Stores the request manager's six WSP callbacks and clears the work record. */
void __QVBalRmWspRegisterCallback(QVBalWspConnectCnfCallback connectCnf, QVBalWspDisconnectCallback disconnect,
    QVBalWspInvokeCnfCallback invokeCnf, QVBalWspResultCallback result, QVBalWspAbortCallback abort,
    QVBalWspSuspendCallback suspend)
{
    QVBalDebug(QVBAL_TRACE_NET, "__QVBalRmWspRegisterCallback: \n");
    // The adapters read these fields at each indication, so a new set also takes over sessions
    // already open, and a null entry silences that indication.
    gWsp.connectCnf = connectCnf;
    gWsp.disconnect = disconnect;
    gWsp.invokeCnf = invokeCnf;
    gWsp.result = result;
    gWsp.abort = abort;
    gWsp.suspend = suspend;
    memset(gWsp.work, 0, sizeof(gWsp.work));
}

/* Opens a session; the stack's result (0 success) with the session handle. */
int32_t QVBalWspConnect(const char* gateway, int32_t port, int32_t capability, int32_t value, int32_t* session)
{
    const KrtWspService* wsp = wspService();
    if (!wsp || !wsp->WspConnect)
        return KRT_WSP_ERROR_FAILED;
    // The null user pointer is why the adapters ignore their last argument. On the early return
    // above, the caller's session variable is left untouched.
    return wsp->WspConnect(gateway, port, capability, value, &gStackCallbacks, NULL, session);
}

/* The stack's default capability handle, 0 when it has none. */
int32_t QVBalWspGetDefCapability(void)
{
    const KrtWspService* wsp = wspService();
    return wsp && wsp->WspGetDefCapability ? wsp->WspGetDefCapability() : 0;
}

int32_t QVBalWspMethodInvoke(int32_t session, uint16_t* transaction, uint8_t method, const char* url,
    const char* headers, const uint8_t* body, int32_t bodyLength)
{
    const KrtWspService* wsp = wspService();
    if (!wsp || !wsp->WspMethodInvoke)
        return KRT_WSP_ERROR_FAILED;
    // The transaction goes through a 16-bit pointer here, while the abort call and the indications
    // carry it as 32 bits.
    return wsp->WspMethodInvoke(session, transaction, method, url, headers, body, bodyLength);
}

int32_t QVBalWspMethodAbort(int32_t session, int32_t transaction)
{
    const KrtWspService* wsp = wspService();
    return wsp && wsp->WspMethodAbort ? wsp->WspMethodAbort(session, transaction) : KRT_WSP_ERROR_FAILED;
}

int32_t QVBalWspDisconnect(int32_t session)
{
    const KrtWspService* wsp = wspService();
    // The module's recorded session is not cleared here; _QVBalRmWspDisconnectSession does that.
    return wsp && wsp->WspDisconnect ? wsp->WspDisconnect(session) : KRT_WSP_ERROR_FAILED;
}

/* Acknowledges a method result; the stack's result. */
int32_t QVBalRmWspSMethodResultRes(int32_t session, int32_t transaction, int32_t value)
{
    const KrtWspService* wsp = wspService();
    return wsp && wsp->WspMethodResultRes ? wsp->WspMethodResultRes(session, transaction, value) : KRT_WSP_ERROR_FAILED;
}

/* Frees a part list made by QVBalWspDecodeMultipart, part by part. */
void QVBalWspFreeParts(QVBalWspPart* parts)
{
    while (parts) {
        // The link must be read before the node holding it is freed.
        QVBalWspPart* next = parts->next;
        QVBalMemFree(parts->header);
        QVBalMemFree(parts->body);
        QVBalMemFree(parts);
        parts = next;
    }
}

/* Decodes a WSP multipart body into a new part list; the number of parts, 0 for none. */
int32_t QVBalWspDecodeMultipart(const uint8_t* data, int32_t length, QVBalWspPart** parts)
{
    const KrtWspService* wsp = wspService();
    if (!parts)
        return 0;
    *parts = NULL;
    if (!data || length <= 0 || !wsp || !wsp->WspDecodeMultipart)
        return 0;
    KrtWspPart* decoded = wsp->WspDecodeMultipart(data, length);
    int32_t count = 0;
    // Points at the link to fill next, first the caller's own pointer and then the last node's
    // next, so the parts keep their order without walking the list.
    QVBalWspPart** tail = parts;
    for (KrtWspPart* part = decoded; part; part = part->next) {
        // Zeroed memory leaves next, header and body null, so a half-filled node can still go
        // through QVBalWspFreeParts.
        QVBalWspPart* copy = (QVBalWspPart*)QVBalMemCalloc(1, sizeof(QVBalWspPart));
        if (copy) {
            *tail = copy;
            tail = &copy->next;
            copy->header = QVBalStrDup(part->header ? part->header : "");
            copy->bodyLength = part->bodyLength;
            if (part->bodyLength > 0) {
                copy->body = (uint8_t*)QVBalMemAlloc((size_t)part->bodyLength);
                if (copy->body)
                    memcpy(copy->body, part->body, (size_t)part->bodyLength);
            }
        }
        // The result is all or nothing. If the body copy of the third part fails, that node is
        // already linked, so all three are freed and the caller gets 0 and a null list.
        if (!copy || !copy->header || (part->bodyLength > 0 && !copy->body)) {
            QVBalWspFreeParts(*parts);
            *parts = NULL;
            count = 0;
            break;
        }
        count++;
    }
    // Reached after a failed copy as well, since the loop is left by break. The stack's list goes
    // back through the stack's own function; the copies share no memory with it.
    if (decoded && wsp->WspFreeMultipart)
        wsp->WspFreeMultipart(decoded);
    return count;
}

/* Traces the name of a WTP or WSP reason. */
void __QVBalRmWspReasonDescription(int32_t reason)
{
    static const struct {
        int32_t code;
        const char* name;
    } names[] = { { KRT_WSP_REASON_CONGESTION, "CONGESTION" }, { KRT_WSP_REASON_CONNECTERR, "CONNECTERR" },
        { KRT_WSP_REASON_DISCONNECT, "DISCONNECT" }, { KRT_WSP_REASON_MOREXCEEDED, "MOREXCEEDED" },
        { KRT_WSP_REASON_MRUEXCEEDED, "MRUEXCEEDED" }, { KRT_WSP_REASON_NETERR, "NETERR" },
        { KRT_WSP_REASON_USERPND, "PND" }, { KRT_WSP_REASON_PROTOERR, "PROTOERR" }, { KRT_WSP_REASON_SUSPEND, "SUSPEND" },
        { KRT_WSP_REASON_USERDCU, "USERDCU" }, { KRT_WSP_REASON_USERREQ, "USERREQ" }, { KRT_WSP_REASON_USERRFS, "USERRFS" },
        { KRT_WTP_CAPTEMP_EXCEED, "WTP_CAPTEMP_EXCEED" }, { KRT_WTP_INVALID_TID, "WTP_INVALID_TID" },
        { KRT_WTP_MESSAGE_TOO_LARGE, "WTP_MESSAGE_TOO_LARGE" }, { KRT_WTP_NOT_IMPLEMENTEDU_ACK, "WTP_NOT_IMPLEMENTEDU_ACK" },
        { KRT_WTP_NOT_IMPLEMENTED_CL2, "WTP_NOT_IMPLEMENTED_CL2" }, { KRT_WTP_NOT_IMPLEMENTED_SAR, "WTP_NOT_IMPLEMENTED_SAR" },
        { KRT_WTP_NO_RESPONSE, "WTP_NO_RESPONSE" }, { KRT_WTP_PROTOERR, "WTP_PROTO_ERR" }, { KRT_WTP_UNKNOWN, "WTP_UNKNOWN" },
        { KRT_WTP_VERSIONONE, "WTP_VERSIONONE" } };
    // A reason not in the table leaves no trace at all.
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
        if (names[i].code == reason) {
            QVBalDebug(QVBAL_TRACE_NET, "__QVBalRmWspReasonDescription:REASON_%s[%x]\n", names[i].name, reason);
            return;
        }
    }
}

uint8_t QVBalRmGetWspState(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmGetWspState: GET gWspState = %d\n", gWsp.state);
    return gWsp.state;
}

void QVBalRmSetWspState(uint8_t state)
{
    // Traced before the assignment, so the log shows the value being replaced; the session and
    // status setters do the same.
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmSetWspState: SET gWspState = %d\n", gWsp.state);
    gWsp.state = state;
}

int32_t QVBalRmGetWspSession(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmGetWspSession: GET ghWspSession = %d\n", gWsp.session);
    return gWsp.session;
}

void QVBalRmSetWspSession(int32_t session)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmSetWspSession: SET ghWspSession = %d\n", gWsp.session);
    gWsp.session = session;
}

int16_t QVBalRmGetWspSessionStatus(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmGetWspSessionStatus: GET gWspSessionStatus = %d\n", gWsp.sessionStatus);
    return gWsp.sessionStatus;
}

void QVBalRmSetWspSessionStatus(int16_t status)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBalRmSetWspSessionStatus: SET gWspSessionStatus = %d\n", gWsp.sessionStatus);
    gWsp.sessionStatus = status;
}

/* Disconnects the module's session and forgets it. */
void _QVBalRmWspDisconnectSession(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "_QVBalRmWspDisconnectSession: Start \n");
    if (gWsp.session != -1 || gWsp.sessionStatus == QVBAL_WSP_STATUS_NONE) {
        int32_t result = QVBalWspDisconnect(gWsp.session);
        if (result != KRT_WSP_OK)
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalRmWspDisconnectSession: Failure, Reason: %d \n", result);
    }
    // The values are reset even when the stack reports a failure, so a handle that could not be
    // closed is not tried again.
    gWsp.session = -1;
    gWsp.sessionStatus = QVBAL_WSP_STATUS_NONE;
    gWsp.state = 0;
    QVBalDebug(QVBAL_TRACE_NET, "_QVBalRmWspDisconnectSession: Exit \n");
}

/* The request-manager error of a WSP result or reason; -1 for unknown ones. */
int32_t QVBalRmConvertWspErrorToQVB(int32_t code)
{
    // Pairs of code and request-manager error: 0xE3 gives 102 and -3009 gives 58. Several codes
    // share an error (1, 0xE0 and 0xE8 all give 26), so the mapping cannot be reversed. Code 0
    // gives 56, not 0, so test for success before converting.
    static const int32_t table[][2] = { { 0, 56 }, { 1, 26 }, { 2, 91 }, { 3, 92 }, { 4, 93 }, { 5, 94 }, { 6, 95 },
        { 7, 96 }, { 8, 59 }, { 9, 68 }, { 0xE0, 26 }, { 0xE1, 52 }, { 0xE2, 101 }, { 0xE3, 102 }, { 0xE4, 41 },
        { 0xE5, 52 }, { 0xE6, 68 }, { 0xE7, 106 }, { 0xE8, 26 }, { 0xE9, 67 }, { -3001, 52 }, { -3003, 59 },
        { -3008, 55 }, { -3009, 58 }, { -3012, 74 } };
    for (size_t i = 0; i < sizeof(table) / sizeof(table[0]); i++) {
        if (table[i][0] == code)
            return table[i][1];
    }
    return -1;
}
