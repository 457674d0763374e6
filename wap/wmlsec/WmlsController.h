/*
 * WMLScript engine controller: the door between the WML side and the WMLScript compiler and
 * interpreter. Every engine context owns its own engine state (callback table, interpreter
 * context, resume state, frames), so scripts of two documents never share anything.
 *
 * Texts crossing the callbacks are NUL-terminated UTF-8 in both directions. Texts a callback
 * returns (getVar, currentCardURL, currentCardName) are allocated from the platform memory
 * service and released by the engine after use; texts the engine passes are only read during
 * the call.
 */
#ifndef WMLS_CONTROLLER_H
#define WMLS_CONTROLLER_H

#include "wap/wmlsec/WmlsWebCoreInterface.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host interface: 15 words, the user data first; every function gets the user data first. */
typedef struct WMLSE_CALLBACKS {
    void* userData;
    char* (*getVar)(void* userData, const char* name);
    int (*setVar)(void* userData, const char* name, const char* value);
    void (*newContext)(void* userData);
    char* (*currentCardURL)(void* userData);
    char* (*currentCardName)(void* userData);
    void (*refresh)(void* userData);
    void (*go)(void* userData, const char* url);
    void (*prev)(void* userData, const char* text);
    void (*resume)(void* userData, const char* answer);
    void (*loadCompilationUnit)(void* userData, const char* url);
    void (*loadString)(void* userData, const char* url, const char* contentType);
    int (*alert)(void* userData, const char* message);
    int (*confirm)(void* userData, const char* message, const char* okText, const char* cancelText);
    int (*prompt)(void* userData, const char* message, const char* defaultInput);
} WMLSE_CALLBACKS;

/* Engine states of cSEState. */
enum {
    WMLSE_STATE_IDLE = 0,
    WMLSE_STATE_RUNNING = 1,
    WMLSE_STATE_SUSPENDED = 2,
    WMLSE_STATE_QUEUED = 3
};

/* Controller results. */
enum {
    WMLSE_OK = 0,
    WMLSE_ERR_MEMORY = -1,
    WMLSE_ERR_UNKNOWN = -4,
    WMLSE_ERR_CONVERSION = -6,
    WMLSE_ERR_SCRIPT = -20,
    WMLSE_ERR_EXIT = -21,
    WMLSE_ERR_ABORT = -22,
    WMLSE_ERR_ALERT = -23,
    WMLSE_ERR_CONFIRM = -24,
    WMLSE_ERR_PROMPT = -25,
    WMLSE_ERR_WAIT_UNIT = -26,
    WMLSE_ERR_WAIT_STRING = -27
};

struct QvbWmlsEngine;

/* The engine context, one per host. */
typedef struct WMLSEC {
    const unsigned char* pDeliveredData; /* unit bytes delivered by loadCompilationUnit during a run */
    int32_t nDeliveredLength;
    int32_t nLastResult; /* result of the last run or resume that did not complete */
    struct QvbWmlsEngine* pEngine; /* this context's own engine state */
    uintptr_t reserved[14];
    uint8_t cSEState;
    char* pExpectedContentType; /* stored by the host when it accepts a loadString */
} WMLSEC;

/* Request record of WMLSE_Run and WMLSE_Resume; the caller zero-fills it, then sets it. */
typedef struct WMLSE_REQUEST {
    const unsigned char* pData; /* unit bytes (run) or delivered bytes (resume after a load) */
    int32_t nLength;
    const char* pszText; /* run: call text "name(args)"; resume after a dialog: the answer */
    const char* pszBaseUrl; /* absolute URL of the unit */
    uintptr_t reserved4;
    uintptr_t reserved5;
    uintptr_t reserved6;
    uintptr_t reserved7;
    const char* pszContentType; /* resume after loadString: content type of the delivered text */
    uintptr_t reserved9;
} WMLSE_REQUEST;

/* Output of a compile: the bytecode (released with WmlsMemFree) and its length. */
typedef struct WMLSE_COMPILE_RESULT {
    unsigned char* pBytecode;
    int32_t nLength;
} WMLSE_COMPILE_RESULT;

/* Resource budgets of one context; a zero field keeps the current value. */
typedef struct WMLSE_LIMITS {
    uint32_t maxInstructions; /* per WMLSE_Run or WMLSE_Resume call */
    int32_t maxOperands; /* operand stack entries of one unit */
    int32_t maxFrames; /* units nested through CALL_URL */
} WMLSE_LIMITS;

/* Creates an engine context for a host callback table; returns 0 or -1. */
int WMLSE_Init(const WMLSE_CALLBACKS* callbacks, WMLSEC** outContext);

/* Releases an engine context and everything its engine holds; null is ignored. */
void WMLSE_Exit(WMLSEC* context);

/* Runs one function of a compilation unit; returns a controller result. */
int WMLSE_Run(WMLSEC* context, const WMLSE_REQUEST* request);

/* Continues a run that stopped for a dialog, a unit or a string; returns a controller result. */
int WMLSE_Resume(WMLSEC* context, const WMLSE_REQUEST* request);

/* Sets the resource budgets of a context; returns 0, or -4 for a null context. */
int WMLSE_SetLimits(WMLSEC* context, const WMLSE_LIMITS* limits);

/* The interpreter's detailed error word of the last run (0 when none). */
uint16_t WMLSE_GetLastError(const WMLSEC* context);

/* Compiles UTF-8 WMLScript source into bytecode; returns 0 or a negative code.
   Implemented by the compiler (WmlsCompileEntry.cpp). */
int WMLSE_Compile(WMLSEC* context, const unsigned char* source, int32_t length, WMLSE_COMPILE_RESULT* result);

/* Compiles the source in words 0 and 1 of the record and runs its call text; returns a result.
   Implemented by the compiler (WmlsCompileEntry.cpp) on top of WmlsControllerRunBytecode. */
int WMLSE_CompileAndRun(WMLSEC* context, const WMLSE_REQUEST* source);

/* Runs a unit held in the context's delivered data as WMLSE_Run does, without the synchronous
   delivery loop; used by WMLSE_CompileAndRun. */
int WmlsControllerRunBytecode(WMLSEC* context, const WMLSE_REQUEST* request);

#ifdef __cplusplus
}
#endif

#endif
