/*
 * The WMLScript interpreter: runs one function of a loaded unit to its end or to a suspension,
 * on the engine state of one controller context.
 */
#ifndef QVB_WMLS_INTERPRET_H
#define QVB_WMLS_INTERPRET_H

#include "wap/wmlsip/QvbWmlsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a fresh engine state with a copy of the callback table; null when memory is short. */
QvbWmlsEngine* QvbWmlsEngineCreate(const WMLSE_CALLBACKS* callbacks);

/* Releases an engine state with its unit copies, frames and saved call; null is ignored. */
void QvbWmlsEngineRelease(QvbWmlsEngine* engine);

/* Run set-up: copies of the unit bytes (NUL added) and URL and the reserved words; 0 or -1. */
int QvbWmlsRunSetup(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, const char* url, uintptr_t reserved7, uintptr_t reserved9);

/* Ends any run in progress or suspended: frees its frames and saved call, state back to start. */
void QvbWmlsAbandonRun(QvbWmlsEngine* engine);

/* Runs or continues the interpreter and returns the exit state. `withContext` says whether the
   unit bytes (start) or the delivered data (a unit or a string on resume) are there; `text` is the
   call text at a start and the dialog answer on resume. */
int QvbWmlsInterpret(QvbWmlsEngine* engine, int withContext, const char* text, uint16_t* error);

/* Operand stack of a unit. Push takes ownership of the value (freeing it on failure); both
   return 1, or 0 with the error word set. */
int QvbWmlsPush(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue value);
int QvbWmlsPop(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* value);

/* Makes function `index` current with its arguments popped into fresh variables; 1 or 0. */
int QvbWmlsCallSetup(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int32_t index);

/* A string from a text a callback returned (UTF-8), releasing the text; invalid for null. */
QvbWmlsValue QvbWmlsHostText(QvbWmlsEngine* engine, char* text);

/* Executes one instruction at unit->ip (already advanced); returns a handler result. */
int QvbWmlsExecuteOperation(QvbWmlsEngine* engine, QvbWmlsUnit* unit);

/* Runs the function of the return at the end of a function's code. */
int QvbWmlsReturnEmpty(QvbWmlsEngine* engine, QvbWmlsUnit* unit);

/* Calls library function `function` of library `library`; returns a handler result. */
int QvbWmlsLibrary(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int32_t library, int32_t function);

#ifdef __cplusplus
}
#endif

#endif
