/*
 * Standard library dispatch: one table of every library function in library order, and the
 * argument conversion done before a handler runs.
 */
#include "wap/wmlsip/QvbWmlsLibrary.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include <string.h>

// Turns a library and function number into one handler call on the unit's operand stack.
// QvbWmlsLibrary adjusts and checks the numbers, finds the table row, lets convertArguments
// rewrite the arguments in place on the stack, then runs the handler. The handlers use the pop,
// free and push helpers defined between the table and the dispatcher, so arguments and results
// travel over the operand stack and failures over the engine's error word. The table and the list
// of counts describe the same rows and must be changed together.
typedef struct LibraryEntry {
    // Together with the function number this repeats the row's place in the table, so the
    // dispatcher can verify the row it computed.
    int16_t library;
    int16_t function;
    const char* name;
    // Null marks a function that has a number but no implementation; calling it fails with
    // WMLS_ERR_UNDEFINED.
    QvbWmlsLibHandler handler;
    // Used only to decide how many arguments to convert. The handler pops its own number of
    // arguments, so the two must agree.
    int8_t argumentCount;
    // Conversion handed to QvbWmlsConvertKind. Zero and WMLS_CONV_HANDLER leave the arguments as
    // they are on the stack.
    int8_t kind;
} LibraryEntry;

// Rows must stay sorted by library and then by function without gaps, because a row is found by
// adding up counts and not by searching. The closing row with -1 lies beyond the reach of the
// checked indexes.
static const LibraryEntry s_library[] = {
    { 0, 0, "abs", QvbWmlsLangAbs, 1, 5 },
    { 0, 1, "min", QvbWmlsLangMin, 2, 6 },
    { 0, 2, "max", QvbWmlsLangMax, 2, 6 },
    { 0, 3, "parseInt", QvbWmlsLangParseInt, 1, 4 },
    { 0, 4, "parseFloat", QvbWmlsLangParseFloat, 1, 4 },
    { 0, 5, "isInt", QvbWmlsLangIsInt, 1, 4 },
    { 0, 6, "isFloat", QvbWmlsLangIsFloat, 1, 4 },
    { 0, 7, "maxInt", QvbWmlsLangMaxInt, 0, 0 },
    { 0, 8, "minInt", QvbWmlsLangMinInt, 0, 0 },
    { 0, 9, "float", QvbWmlsLangFloat, 0, 0 },
    { 0, 10, "exit", QvbWmlsLangExit, 1, 0 },
    { 0, 11, "abort", QvbWmlsLangAbort, 1, 4 },
    { 0, 12, "random", QvbWmlsLangRandom, 1, 5 },
    { 0, 13, "seed", QvbWmlsLangSeed, 1, 5 },
    { 0, 14, "characterSet", QvbWmlsLangCharacterSet, 0, 0 },
    { 1, 0, "int", QvbWmlsFloatInt, 1, 5 },
    { 1, 1, "floor", QvbWmlsFloatFloor, 1, 5 },
    { 1, 2, "ceil", QvbWmlsFloatCeil, 1, 5 },
    { 1, 3, "pow", QvbWmlsFloatPow, 2, 3 },
    { 1, 4, "round", QvbWmlsFloatRound, 1, 5 },
    { 1, 5, "sqrt", QvbWmlsFloatSqrt, 1, 3 },
    { 1, 6, "maxFloat", QvbWmlsFloatMaxFloat, 0, 0 },
    { 1, 7, "minFloat", QvbWmlsFloatMinFloat, 0, 0 },
    { 2, 0, "length", QvbWmlsStringLength, 1, 4 },
    { 2, 1, "isEmpty", QvbWmlsStringIsEmpty, 1, 4 },
    { 2, 2, "charAt", QvbWmlsStringCharAt, 2, 8 },
    { 2, 3, "subString", QvbWmlsStringSubString, 3, 8 },
    { 2, 4, "find", QvbWmlsStringFind, 2, 4 },
    { 2, 5, "replace", QvbWmlsStringReplace, 3, 4 },
    { 2, 6, "elements", QvbWmlsStringElements, 2, 4 },
    { 2, 7, "elementAt", QvbWmlsStringElementAt, 3, 8 },
    { 2, 8, "removeAt", QvbWmlsStringRemoveAt, 3, 8 },
    { 2, 9, "replaceAt", QvbWmlsStringReplaceAt, 4, 8 },
    { 2, 10, "insertAt", QvbWmlsStringInsertAt, 4, 8 },
    { 2, 11, "squeeze", QvbWmlsStringSqueeze, 1, 4 },
    { 2, 12, "trim", QvbWmlsStringTrim, 1, 4 },
    { 2, 13, "compare", QvbWmlsStringCompare, 2, 4 },
    { 2, 14, "toString", QvbWmlsStringToString, 1, 4 },
    { 2, 15, "format", QvbWmlsStringFormat, 2, 8 },
    { 3, 0, "isValid", QvbWmlsUrlLibIsValid, 1, 4 },
    { 3, 1, "getScheme", QvbWmlsUrlLibGetScheme, 1, 4 },
    { 3, 2, "getHost", QvbWmlsUrlLibGetHost, 1, 4 },
    { 3, 3, "getPort", QvbWmlsUrlLibGetPort, 1, 4 },
    { 3, 4, "getPath", QvbWmlsUrlLibGetPath, 1, 4 },
    { 3, 5, "getParameters", QvbWmlsUrlLibGetParameters, 1, 4 },
    { 3, 6, "getQuery", QvbWmlsUrlLibGetQuery, 1, 4 },
    { 3, 7, "getFragment", QvbWmlsUrlLibGetFragment, 1, 4 },
    { 3, 8, "getBase", QvbWmlsUrlLibGetBase, 0, 0 },
    { 3, 9, "getReferer", QvbWmlsUrlLibGetReferer, 0, 0 },
    { 3, 10, "resolve", QvbWmlsUrlLibResolve, 2, 4 },
    { 3, 11, "escapeString", QvbWmlsUrlLibEscapeString, 1, 4 },
    { 3, 12, "unescapeString", QvbWmlsUrlLibUnescapeString, 1, 4 },
    { 3, 13, "loadString", QvbWmlsUrlLibLoadString, 2, 4 },
    { 4, 0, "getVar", QvbWmlsBrowserGetVar, 1, 4 },
    { 4, 1, "setVar", QvbWmlsBrowserSetVar, 2, 4 },
    { 4, 2, "go", QvbWmlsBrowserGo, 1, 4 },
    { 4, 3, "prev", QvbWmlsBrowserPrev, 0, 0 },
    { 4, 4, "newContext", QvbWmlsBrowserNewContext, 0, 0 },
    { 4, 5, "getCurrentCard", QvbWmlsBrowserGetCurrentCard, 0, 0 },
    { 4, 6, "refresh", QvbWmlsBrowserRefresh, 0, 0 },
    { 5, 0, "prompt", QvbWmlsDialogsPrompt, 2, 4 },
    { 5, 1, "confirm", QvbWmlsDialogsConfirm, 3, 8 },
    { 5, 2, "alert", QvbWmlsDialogsAlert, 1, 4 },
    { 6, 0, "not_supported", NULL, 0, 0 },
    { 6, 1, "not_supported", NULL, 0, 0 },
    { 6, 2, "not_supported", NULL, 0, 0 },
    { 6, 3, "not_supported", NULL, 0, 0 },
    { 6, 4, "not_supported", NULL, 0, 0 },
    { 6, 5, "not_supported", NULL, 0, 0 },
    { 6, 6, "not_supported", NULL, 0, 0 },
    { 6, 7, "not_supported", NULL, 0, 0 },
    { 6, 8, "not_supported", NULL, 0, 0 },
    { 6, 9, "not_supported", NULL, 0, 0 },
    { 6, 10, "not_supported", NULL, 0, 0 },
    { 6, 11, "not_supported", NULL, 0, 0 },
    { 6, 12, "not_supported", NULL, 0, 0 },
    { 6, 13, "not_supported", NULL, 0, 0 },
    { 6, 14, "not_supported", NULL, 0, 0 },
    { 6, 15, "not_supported", NULL, 0, 0 },
    { 6, 16, "signText", QvbWmlsCryptoSignText, 4, 8 },
    { -1, -1, "Not defined", NULL, 0, 0 },
};

// Rows per library, used both as the limit for function numbers and as offsets into the table. A
// row added above needs its library's count raised here.
static const int s_libraryCounts[7] = { 15, 8, 16, 14, 7, 3, 17 };

/* Pops `count` arguments into args in call order. */
int QvbWmlsPopArguments(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* args, int count)
{
    // Checked for the whole group first, so a short stack fails before anything has been popped
    // and the caller has nothing to free.
    if (unit->operandCount < count) {
        QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "Operand Stack is empty in ncs_popOperand()\n");
        return 0;
    }
    // The last argument is on top of the stack, so filling from the end leaves args[0] as the
    // first argument of the call.
    for (int i = count - 1; i >= 0; --i)
        QvbWmlsPop(engine, unit, &args[i]);
    return 1;
}

/* Frees popped arguments. */
void QvbWmlsFreeArguments(QvbWmlsValue* args, int count)
{
    for (int i = 0; i < count; ++i)
        QvbWmlsValueFree(&args[i]);
}

/* Pushes a string result; a null string is a memory failure. */
int QvbWmlsPushString(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsString* s)
{
    // Lets callers pass the result of a string constructor directly and have a failed allocation
    // reported here.
    if (!s) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return QvbWmlsPush(engine, unit, QvbWmlsStringValue(s));
}

/* Pushes a string of an ASCII text; 0 when memory is short. */
int QvbWmlsPushAsciiString(QvbWmlsEngine* engine, QvbWmlsUnit* unit, const char* text)
{
    return QvbWmlsPushString(engine, unit, QvbWmlsStrFromAscii(text));
}

/* Whether any of the arguments is invalid. */
int QvbWmlsAnyInvalid(const QvbWmlsValue* args, int count)
{
    for (int i = 0; i < count; ++i) {
        if (args[i].type == WMLS_TYPE_INVALID)
            return 1;
    }
    return 0;
}

/* Converts the last argument (and the one before for two-argument functions) by the row's kind. */
static int convertArguments(QvbWmlsEngine* engine, QvbWmlsUnit* unit, const LibraryEntry* entry)
{
    // Functions with three or four arguments get only the top one converted here; their handlers
    // see the others as they were pushed.
    int count = entry->argumentCount == 2 ? 2 : 1;
    if (entry->kind == 0 || entry->kind == WMLS_CONV_HANDLER || !entry->argumentCount)
        return 1;
    QvbWmlsValue args[2];
    if (!QvbWmlsPopArguments(engine, unit, args, count))
        return 0;
    int ok = 1;
    // The first failed conversion stops the rest, but the loop leaves all popped values in args so
    // that they can be freed together.
    for (int i = 0; i < count; ++i)
        ok = ok && QvbWmlsConvertKind(engine, &args[i], entry->kind);
    // One invalid argument of a pair makes both invalid, so the handler sees the same input
    // whichever of them was bad.
    if (ok && count == 2 && QvbWmlsAnyInvalid(args, 2)) {
        QvbWmlsFreeArguments(args, 2);
        args[0] = args[1] = QvbWmlsInvalid();
    }
    if (!ok) {
        QvbWmlsFreeArguments(args, count);
        return 0;
    }
    // Pushing in call order restores the stack layout the handler expects, with the last argument
    // on top.
    for (int i = 0; i < count; ++i) {
        if (!QvbWmlsPush(engine, unit, args[i])) {
            // The push has already disposed of the value it failed on, so only those after it are
            // freed: for a failure at i = 0 of two, just args[1].
            QvbWmlsFreeArguments(args + i + 1, count - i - 1);
            return 0;
        }
    }
    return 1;
}

/* Calls library function `function` of library `library`. */
int QvbWmlsLibrary(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int32_t library, int32_t function)
{
    // Library number 512 is an alias for the last table library and must be mapped before the
    // range check, which would refuse it.
    if (library == 512)
        library = 6;
    if (library < 0 || library > 6) {
        QvbWmlsSetError(engine, WMLS_ERR_LIBRARY_INDEX, "Invalid library Index\n");
        return 0;
    }
    // In version 1.0 units the URL functions from 13 up are numbered two higher: 13 becomes 11
    // (escapeString) and 15 becomes 13 (loadString). This has to precede the limit check, since 14
    // and 15 exceed the 14 rows of the library.
    if (library == 3 && unit->minor == 0 && function >= 13)
        function -= 2;
    if (function < 0 || function >= s_libraryCounts[library]) {
        QvbWmlsSetError(engine, WMLS_ERR_LIBRARY_INDEX, "Invalid function Index\n");
        return 0;
    }
    // The row is the function number plus the rows of the libraries before it. Library 2, function
    // 3 gives 3 + 15 + 8 = 26, the row of subString.
    int row = function;
    for (int i = 0; i < library; ++i)
        row += s_libraryCounts[i];
    const LibraryEntry* entry = &s_library[row];
    // Catches a table and counts that no longer agree, before a wrong handler could run on the
    // stack.
    if (entry->library != library || entry->function != function) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "NEVER_GET_HERE: \"%s\", line %d\n", __FILE__, __LINE__);
        QvbWmlsSetError(engine, WMLS_ERR_LIBRARY_FAILED, NULL);
        return 0;
    }
    if (!entry->handler) {
        QvbWmlsSetError(engine, WMLS_ERR_UNDEFINED, "Lib func not defined\n");
        return 0;
    }
    QVBalDebug(QVBAL_TRACE_DEBUG, "LIB: %s \n", entry->name);
    // Conversion comes after the handler test, so an undefined function leaves the stack
    // untouched.
    if (!convertArguments(engine, unit, entry))
        return 0;
    int result = entry->handler(engine, unit);
    if (!result) {
        // Keeps a more precise error the handler has already set and supplies the general one
        // otherwise.
        QvbWmlsSetErrorIfNone(engine, WMLS_ERR_LIBRARY_FAILED, NULL);
        QVBalDebug(QVBAL_TRACE_DEBUG, "Fatal library function error\n");
    }
    // Passed on unchanged, because a value other than 0 and 1 is an exit state the interpreter has
    // to see.
    return result;
}
