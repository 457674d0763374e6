/*
 * WMLScript engine controller: engine contexts, runs and resumes, and the mapping of the
 * interpreter's exit states to controller results. Each context has its own engine state.
 */
#include "wap/wmlsec/WmlsController.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include <string.h>

/* Creates an engine context with its own copy of the callback table; 0 or -1. */
int WMLSE_Init(const WMLSE_CALLBACKS* callbacks, WMLSEC** outContext)
{
    if (!outContext)
        return -1;
    WMLSEC* context = (WMLSEC*)WmlsMemCalloc(1, sizeof(WMLSEC));
    if (!context)
        return -1;
    context->pEngine = QvbWmlsEngineCreate(callbacks);
    context->cSEState = WMLSE_STATE_IDLE;
    *outContext = context;
    return context->pEngine ? 0 : -1;
}

/* Releases an engine context and its engine state. */
void WMLSE_Exit(WMLSEC* context)
{
    if (!context)
        return;
    QvbWmlsEngineRelease(context->pEngine);
    WmlsMemFree(context);
}

/* The controller result of an interpreter exit state. */
static int resultOf(int exitState)
{
    switch (exitState) {
    case WMLS_EXIT_ERROR:
        return WMLSE_ERR_SCRIPT;
    case WMLS_OK:
    case WMLS_ERR_IP_END_OF_CODE:
        return WMLSE_OK;
    case WMLS_EXIT_LANG_EXIT:
        return WMLSE_ERR_EXIT;
    case WMLS_ERR_IP_ABORT_ENCOUNTERED:
        return WMLSE_ERR_ABORT;
    case WMLS_ERR_IP_ALERT_ENCOUNTERED:
        return WMLSE_ERR_ALERT;
    case WMLS_ERR_IP_CONFIRM_ENCOUNTERED:
        return WMLSE_ERR_CONFIRM;
    case WMLS_ERR_IP_PROMPT_ENCOUNTERED:
        return WMLSE_ERR_PROMPT;
    case WMLS_EXIT_WAIT_UNIT:
    case WMLS_EXIT_DEBUG:
        return WMLSE_ERR_WAIT_UNIT;
    case WMLS_EXIT_WAIT_STRING:
        return WMLSE_ERR_WAIT_STRING;
    default:
        return WMLSE_ERR_UNKNOWN;
    }
}

/* Hands units the host delivered during the run to the interpreter until none is left. */
static int deliverSynchronously(WMLSEC* context, int result)
{
    QvbWmlsEngine* engine = context->pEngine;
    while (result == WMLSE_ERR_WAIT_UNIT && engine->resumeState == WMLS_EXIT_WAIT_UNIT && context->pDeliveredData && context->nDeliveredLength > 0) {
        engine->deliveredData = context->pDeliveredData;
        engine->deliveredLength = context->nDeliveredLength;
        context->pDeliveredData = NULL;
        context->nDeliveredLength = 0;
        result = resultOf(QvbWmlsInterpret(engine, 1, NULL, NULL));
        engine->deliveredData = NULL;
        engine->deliveredLength = 0;
    }
    return result;
}

/* Stores a run's result and the state it leaves the context in. */
static void settle(WMLSEC* context, int result)
{
    context->nLastResult = result;
    if (result == WMLSE_OK)
        context->cSEState = WMLSE_STATE_IDLE;
    else if (result == WMLSE_ERR_WAIT_UNIT || result == WMLSE_ERR_WAIT_STRING)
        context->cSEState = WMLSE_STATE_SUSPENDED;
}

/* A run of the request's unit and call text, with or without the synchronous delivery loop. */
static int run(WMLSEC* context, const WMLSE_REQUEST* request, int deliveryLoop)
{
    if (!context || !request)
        return WMLSE_ERR_UNKNOWN;
    QvbWmlsEngine* engine = context->pEngine;
    if (!engine)
        return WMLSE_ERR_MEMORY;
    /* A new run replaces whatever run was suspended. */
    QvbWmlsAbandonRun(engine);
    context->nLastResult = 0;
    if (QvbWmlsRunSetup(engine, request->pData, request->nLength, request->pszBaseUrl, request->reserved7, request->reserved9))
        return WMLSE_ERR_MEMORY;
    context->pDeliveredData = NULL;
    context->nDeliveredLength = 0;
    context->cSEState = WMLSE_STATE_RUNNING;
    int exitState = QvbWmlsInterpret(engine, 1, request->pszText, NULL);
    if (exitState == WMLS_ERR_IP_ALERT_ENCOUNTERED)
        exitState = QvbWmlsInterpret(engine, 1, "", NULL);
    int result = resultOf(exitState);
    if (deliveryLoop)
        result = deliverSynchronously(context, result);
    settle(context, result);
    return result;
}

/* Runs one function of a compilation unit. */
int WMLSE_Run(WMLSEC* context, const WMLSE_REQUEST* request)
{
    return run(context, request, 1);
}

/* Runs the unit held in the context's delivered data (a compile's output), without the loop. */
int WmlsControllerRunBytecode(WMLSEC* context, const WMLSE_REQUEST* request)
{
    if (!context || !request)
        return WMLSE_ERR_UNKNOWN;
    WMLSE_REQUEST unitRequest = *request;
    unitRequest.pData = context->pDeliveredData;
    unitRequest.nLength = context->nDeliveredLength;
    return run(context, &unitRequest, 0);
}

/* Continues a run that stopped for a dialog, a unit or a string. */
int WMLSE_Resume(WMLSEC* context, const WMLSE_REQUEST* request)
{
    if (!context || !request)
        return WMLSE_ERR_UNKNOWN;
    QvbWmlsEngine* engine = context->pEngine;
    if (!engine)
        return WMLSE_ERR_MEMORY;
    int last = context->nLastResult;
    context->nLastResult = 0;
    if (context->cSEState == WMLSE_STATE_IDLE)
        QVBalAssert(1, "ASSERTION_REQUIRE", "((WMLSEC *)pWmlseCtx)->cSEState != WMLSE_STATE_IDLE", __FILE__, __LINE__);
    context->cSEState = WMLSE_STATE_RUNNING;
    context->pDeliveredData = NULL;
    context->nDeliveredLength = 0;

    int exitState = WMLS_EXIT_ERROR;
    switch (last) {
    case WMLSE_ERR_WAIT_UNIT:
        engine->deliveredData = request->pData;
        engine->deliveredLength = request->nLength;
        exitState = QvbWmlsInterpret(engine, request->pData && request->nLength > 0, NULL, NULL);
        break;
    case WMLSE_ERR_WAIT_STRING: {
        /* No content type means nothing arrived; a different type delivers an empty text. */
        int arrived = request->pszContentType != NULL;
        int matches = arrived && context->pExpectedContentType && !strcmp(request->pszContentType, context->pExpectedContentType);
        engine->deliveredData = matches ? request->pData : NULL;
        engine->deliveredLength = matches ? request->nLength : 0;
        exitState = QvbWmlsInterpret(engine, arrived, NULL, NULL);
        break;
    }
    case WMLSE_ERR_ALERT:
    case WMLSE_ERR_CONFIRM:
    case WMLSE_ERR_PROMPT:
        exitState = QvbWmlsInterpret(engine, 1, request->pszText, NULL);
        break;
    default:
        break;
    }
    engine->deliveredData = NULL;
    engine->deliveredLength = 0;
    int result = deliverSynchronously(context, resultOf(exitState));
    if (result == WMLSE_OK) {
        context->cSEState = WMLSE_STATE_IDLE;
        return result;
    }
    settle(context, result);
    return result;
}

/* Sets the resource budgets of a context. */
int WMLSE_SetLimits(WMLSEC* context, const WMLSE_LIMITS* limits)
{
    if (!context || !context->pEngine || !limits)
        return WMLSE_ERR_UNKNOWN;
    QvbWmlsEngine* engine = context->pEngine;
    if (limits->maxInstructions)
        engine->maxInstructions = limits->maxInstructions;
    if (limits->maxOperands > 0)
        engine->maxOperands = limits->maxOperands;
    if (limits->maxFrames > 0)
        engine->maxFrames = limits->maxFrames;
    return 0;
}

/* The interpreter's error word of the last run. */
uint16_t WMLSE_GetLastError(const WMLSEC* context)
{
    return context && context->pEngine ? context->pEngine->error : 0;
}
