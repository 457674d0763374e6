/*
 * Standard libraries of the WMLScript interpreter: the dispatcher's table and the handlers.
 * A handler pops its arguments (the last first), pushes one result and returns 1, 0 for a
 * failure, or an exit state (dialogs, loadString, Lang.exit and Lang.abort).
 */
#ifndef QVB_WMLS_LIBRARY_H
#define QVB_WMLS_LIBRARY_H

#include "wap/wmlsip/QvbWmlsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Contract between the library dispatcher and the functions it runs: each handler has this one
   signature, so the table can hold them all, and finds its input on the unit's operand stack. The
   dispatcher may already have converted the arguments before the handler pops them. A handler owns
   what it pops and must free it or push it back as the result. The pop, free and push helpers
   declared first are the shared tools for that. */
typedef int (*QvbWmlsLibHandler)(QvbWmlsEngine* engine, QvbWmlsUnit* unit);

/* Pops `count` arguments into args[0..count-1] in call order; 1, or 0 (nothing left to free). */
int QvbWmlsPopArguments(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* args, int count);
/* Meant for arguments that are not reused; a value that has been pushed again belongs to the stack
   and must not be freed here. */
void QvbWmlsFreeArguments(QvbWmlsValue* args, int count);
/* Pushes a string result; null means memory was short (error 30, handler failure). */
int QvbWmlsPushString(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsString* s);
/* Builds a new string from the text and reports a failed allocation in the same way as
   QvbWmlsPushString. */
int QvbWmlsPushAsciiString(QvbWmlsEngine* engine, QvbWmlsUnit* unit, const char* text);
/* Whether any of the arguments is invalid. */
int QvbWmlsAnyInvalid(const QvbWmlsValue* args, int count);

/* Lang (library 0). */
int QvbWmlsLangAbs(QvbWmlsEngine*, QvbWmlsUnit*);
/* A tie keeps the first argument with its type, so min(1, 1.0) gives the integer 1. */
int QvbWmlsLangMin(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangMax(QvbWmlsEngine*, QvbWmlsUnit*);
/* Skips leading blanks and reads the leading integer; a string without one gives invalid, not a
   failure. */
int QvbWmlsLangParseInt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangParseFloat(QvbWmlsEngine*, QvbWmlsUnit*);
/* Tries the same scan as parseInt and pushes a boolean; an invalid argument gives invalid instead
   of false. */
int QvbWmlsLangIsInt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangIsFloat(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangMaxInt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangMinInt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangFloat(QvbWmlsEngine*, QvbWmlsUnit*);
/* Pushes an empty string before returning its exit state, so the stack holds a result when the run
   ends. */
int QvbWmlsLangExit(QvbWmlsEngine*, QvbWmlsUnit*);
/* Ends like exit but with another state, and also sets the error word to WMLS_ERR_ABORTED. */
int QvbWmlsLangAbort(QvbWmlsEngine*, QvbWmlsUnit*);
/* Gives a value from 0 to n inclusive, because the remainder is taken by n + 1; negative n gives
   invalid. */
int QvbWmlsLangRandom(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsLangSeed(QvbWmlsEngine*, QvbWmlsUnit*);
/* Pushes 106, the number the unit loader decodes as UTF-8. */
int QvbWmlsLangCharacterSet(QvbWmlsEngine*, QvbWmlsUnit*);

/* Float (library 1). */
int QvbWmlsFloatInt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatFloor(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatCeil(QvbWmlsEngine*, QvbWmlsUnit*);
/* Two arguments, so the dispatcher converts both and makes both invalid when one is. */
int QvbWmlsFloatPow(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatRound(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatSqrt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatMaxFloat(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsFloatMinFloat(QvbWmlsEngine*, QvbWmlsUnit*);

/* String (library 2). */
int QvbWmlsStringLength(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringIsEmpty(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringCharAt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringSubString(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringFind(QvbWmlsEngine*, QvbWmlsUnit*);
/* Of its three arguments the dispatcher converts only the last. */
int QvbWmlsStringReplace(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringElements(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringElementAt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringRemoveAt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringReplaceAt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringInsertAt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringSqueeze(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringTrim(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringCompare(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringToString(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsStringFormat(QvbWmlsEngine*, QvbWmlsUnit*);

/* URL (library 3). */
int QvbWmlsUrlLibIsValid(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetScheme(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetHost(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetPort(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetPath(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetParameters(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetQuery(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetFragment(QvbWmlsEngine*, QvbWmlsUnit*);
/* Takes no arguments, so the dispatcher leaves the stack alone before the call. */
int QvbWmlsUrlLibGetBase(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibGetReferer(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibResolve(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibEscapeString(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsUrlLibUnescapeString(QvbWmlsEngine*, QvbWmlsUnit*);
/* Version 1.0 units reach this as function 15, which the dispatcher maps to 13. */
int QvbWmlsUrlLibLoadString(QvbWmlsEngine*, QvbWmlsUnit*);

/* WMLBrowser (library 4). */
int QvbWmlsBrowserGetVar(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserSetVar(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserGo(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserPrev(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserNewContext(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserGetCurrentCard(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsBrowserRefresh(QvbWmlsEngine*, QvbWmlsUnit*);

/* Dialogs (library 5). */
int QvbWmlsDialogsPrompt(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsDialogsConfirm(QvbWmlsEngine*, QvbWmlsUnit*);
int QvbWmlsDialogsAlert(QvbWmlsEngine*, QvbWmlsUnit*);

/* Crypto (library 6). */
int QvbWmlsCryptoSignText(QvbWmlsEngine*, QvbWmlsUnit*);

#ifdef __cplusplus
}
#endif

#endif
