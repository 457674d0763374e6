/*
 * The WMLScript interpreter: engine state, call text parsing, call set-up, the frame stack of
 * units taking part in a run, and the instruction loop with its budgets.
 */
#include "wap/wmlsip/QvbWmlsInterpret.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"
#include <string.h>

/* Frees the saved call of a CALL_URL. */
static void freeSavedCall(QvbWmlsSavedCall* call)
{
    for (int32_t i = 0; i < call->argumentCount; ++i)
        QvbWmlsValueFree(&call->arguments[i]);
    WmlsMemFree(call->arguments);
    WmlsMemFree(call->name);
    WmlsMemFree(call->url);
    memset(call, 0, sizeof *call);
}

/* Frees every unit of the frame stack. */
static void freeFrames(QvbWmlsEngine* engine)
{
    for (int32_t i = 0; i < engine->frameCount; ++i)
        QvbWmlsFreeUnit(engine->frames[i]);
    engine->frameCount = 0;
}

/* Makes a fresh engine state with a copy of the callback table. */
QvbWmlsEngine* QvbWmlsEngineCreate(const WMLSE_CALLBACKS* callbacks)
{
    QvbWmlsEngine* engine = (QvbWmlsEngine*)WmlsMemCalloc(1, sizeof(QvbWmlsEngine));
    if (!engine)
        return NULL;
    if (callbacks)
        engine->callbacks = *callbacks;
    engine->resumeState = 1;
    engine->result = QvbWmlsInvalid();
    engine->maxInstructions = WMLS_DEFAULT_MAX_INSTRUCTIONS;
    engine->maxOperands = WMLS_DEFAULT_MAX_OPERANDS;
    engine->maxFrames = WMLS_DEFAULT_MAX_FRAMES;
    return engine;
}

/* Releases an engine state and all it holds. */
void QvbWmlsEngineRelease(QvbWmlsEngine* engine)
{
    if (!engine)
        return;
    QvbWmlsAbandonRun(engine);
    WmlsMemFree(engine->frames);
    WmlsMemFree(engine->unitUrl);
    WmlsMemFree(engine->unitBytes);
    WmlsMemFree(engine->pendingNavigation);
    QvbWmlsValueFree(&engine->result);
    WmlsMemFree(engine);
}

/* Ends any run in progress or suspended. */
void QvbWmlsAbandonRun(QvbWmlsEngine* engine)
{
    freeFrames(engine);
    freeSavedCall(&engine->savedCall);
    engine->resumeState = 1;
}

/* Run set-up: own copies of the unit bytes and URL. */
int QvbWmlsRunSetup(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, const char* url, uintptr_t reserved7, uintptr_t reserved9)
{
    if (length < 0 || (length > 0 && !bytes))
        length = 0;
    uint8_t* copy = (uint8_t*)WmlsMemCalloc((uint32_t)length + 1, 1);
    char* urlCopy = url ? QvbWmlsStrDupBytes(url) : NULL;
    if (!copy || (url && !urlCopy)) {
        WmlsMemFree(copy);
        WmlsMemFree(urlCopy);
        return -1;
    }
    if (length)
        memcpy(copy, bytes, (size_t)length);
    WmlsMemFree(engine->unitBytes);
    WmlsMemFree(engine->unitUrl);
    engine->unitBytes = copy;
    engine->unitLength = length;
    engine->unitUrl = urlCopy;
    engine->reserved7 = reserved7;
    engine->reserved9 = reserved9;
    return 0;
}

/* Pushes a value onto a unit's operand stack, growing it by 5 up to the operand cap. */
int QvbWmlsPush(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue value)
{
    if (unit->operandCount == unit->operandCapacity) {
        if (unit->operandCapacity >= engine->maxOperands) {
            QvbWmlsValueFree(&value);
            QvbWmlsSetError(engine, WMLS_ERR_STACK_OVERFLOW, "Operand Stack Over Flow Occured\n");
            return 0;
        }
        QvbWmlsValue* grown = (QvbWmlsValue*)WmlsMemRealloc(unit->operands, (uint32_t)sizeof(QvbWmlsValue) * (uint32_t)(unit->operandCapacity + 5));
        if (!grown) {
            QvbWmlsValueFree(&value);
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        unit->operands = grown;
        unit->operandCapacity += 5;
    }
    unit->operands[unit->operandCount++] = value;
    return 1;
}

/* Pops the top operand into *value (the receiver frees it). */
int QvbWmlsPop(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* value)
{
    if (!unit->operandCount) {
        *value = QvbWmlsInvalid();
        QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "Operand Stack is empty in ncs_popOperand()\n");
        return 0;
    }
    *value = unit->operands[--unit->operandCount];
    return 1;
}

/* Makes function `index` current: fresh variables, arguments popped into the first slots. */
int QvbWmlsCallSetup(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int32_t index)
{
    if (index < 0 || index >= unit->functionCount) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "Invalid fIndex in ncs_initRunFunction()\n");
        return 0;
    }
    const QvbWmlsFunction* function = &unit->functions[index];
    int32_t slots = function->argumentCount + function->localCount;
    if (unit->operandCount < function->argumentCount) {
        QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "Operand Stack is empty in ncs_popOperand()\n");
        return 0;
    }
    if (unit->variableCount + slots > unit->variableCapacity) {
        int32_t capacity = unit->variableCount + slots + 16;
        QvbWmlsValue* grown = (QvbWmlsValue*)WmlsMemRealloc(unit->variables, (uint32_t)sizeof(QvbWmlsValue) * (uint32_t)capacity);
        if (!grown) {
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        unit->variables = grown;
        unit->variableCapacity = capacity;
    }
    int32_t base = unit->variableCount;
    for (int32_t i = 0; i < slots; ++i) {
        QvbWmlsString* empty = function->argumentCount > i ? NULL : QvbWmlsStrNew(NULL, 0);
        if (i >= function->argumentCount && !empty) {
            unit->variableCount = base + i;
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        unit->variables[base + i] = empty ? QvbWmlsStringValue(empty) : QvbWmlsInvalid();
    }
    for (int32_t i = function->argumentCount - 1; i >= 0; --i)
        QvbWmlsPop(engine, unit, &unit->variables[base + i]);
    unit->variableCount = base + slots;
    unit->variableBase = base;
    unit->function = index;
    unit->code = function->code;
    unit->ip = -1;
    return 1;
}

/* A string from a callback's UTF-8 text, releasing the text; invalid for null. */
QvbWmlsValue QvbWmlsHostText(QvbWmlsEngine* engine, char* text)
{
    if (!text)
        return QvbWmlsInvalid();
    QvbWmlsString* s = QvbWmlsStrFromUtf8((const uint8_t*)text, (int32_t)strlen(text));
    QVBalMemFree(text);
    if (!s)
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
    return QvbWmlsStringValue(s);
}

/* Whether a character is a blank of call texts. */
static int isCallBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* One argument text of a call, trimmed, as a value. */
static int parseArgument(const char* text, int32_t length, QvbWmlsValue* out)
{
    while (length && isCallBlank(*text)) {
        ++text;
        --length;
    }
    while (length && isCallBlank(text[length - 1]))
        --length;
    if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
        *out = QvbWmlsStringValue(QvbWmlsStrFromUtf8((const uint8_t*)text + 1, length - 2));
        return out->type == WMLS_TYPE_STRING;
    }
    if (length == 4 && !strncmp(text, "true", 4)) {
        *out = QvbWmlsBoolean(1);
        return 1;
    }
    if (length == 5 && !strncmp(text, "false", 5)) {
        *out = QvbWmlsBoolean(0);
        return 1;
    }
    if (length == 7 && !strncmp(text, "invalid", 7)) {
        *out = QvbWmlsInvalid();
        return 1;
    }
    QvbWmlsString* s = QvbWmlsStrFromUtf8((const uint8_t*)text, length);
    if (!s)
        return 0;
    int32_t i;
    float f;
    int overflow = 0;
    if (length && QvbWmlsParseInteger(s, &i)) {
        WmlsMemFree(s);
        *out = QvbWmlsInteger(i);
    } else if (length && QvbWmlsParseFloat(s, &f, &overflow)) {
        WmlsMemFree(s);
        *out = QvbWmlsFloat(f);
    } else
        *out = QvbWmlsStringValue(s);
    return 1;
}

/* Splits a call text into a function name and argument values; 1, or 0 with the error set. */
static int parseCall(QvbWmlsEngine* engine, const char* text, char** name, QvbWmlsValue** arguments, int32_t* count)
{
    *name = NULL;
    *arguments = NULL;
    *count = 0;
    const char* open = text ? strchr(text, '(') : NULL;
    const char* close = text ? strrchr(text, ')') : NULL;
    if (!open || !close || close < open) {
        QvbWmlsSetError(engine, WMLS_ERR_PARAMETER, "invalid parameter\n");
        return 0;
    }
    const char* nameStart = text;
    const char* nameEnd = open;
    while (nameStart < nameEnd && isCallBlank(*nameStart))
        ++nameStart;
    while (nameEnd > nameStart && isCallBlank(nameEnd[-1]))
        --nameEnd;
    *name = (char*)WmlsMemCalloc((uint32_t)(nameEnd - nameStart) + 1, 1);
    if (!*name) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    memcpy(*name, nameStart, (size_t)(nameEnd - nameStart));

    const char* start = open + 1;
    int blanksOnly = 1;
    int32_t commas = 0;
    char quote = 0;
    for (const char* c = start; c < close; ++c) {
        if (!isCallBlank(*c))
            blanksOnly = 0;
        if (quote) {
            if (*c == quote)
                quote = 0;
        } else if (*c == '"' || *c == '\'')
            quote = *c;
        else if (*c == ',')
            ++commas;
    }
    if (quote) {
        QvbWmlsSetError(engine, WMLS_ERR_PARAMETER, "invalid parameter\n");
        return 0;
    }
    if (blanksOnly)
        return 1;
    if (commas + 1 > 255) {
        QvbWmlsSetError(engine, WMLS_ERR_PARAMETER, "invalid parameter\n");
        return 0;
    }
    *arguments = (QvbWmlsValue*)WmlsMemCalloc((uint32_t)commas + 1, sizeof(QvbWmlsValue));
    if (!*arguments) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    QVBalDebug(QVBAL_TRACE_DEBUG, "Function Parameter: \n");
    const char* argument = start;
    for (const char* c = start;; ++c) {
        if (c < close && quote) {
            if (*c == quote)
                quote = 0;
            continue;
        }
        if (c < close && (*c == '"' || *c == '\'')) {
            quote = *c;
            continue;
        }
        if (c < close && *c != ',')
            continue;
        if (!parseArgument(argument, (int32_t)(c - argument), &(*arguments)[*count])) {
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        QVBalDebug(QVBAL_TRACE_DEBUG, "  [%d] %.*s\n", (int)*count, (int)(c - argument), argument);
        ++*count;
        if (c >= close)
            break;
        argument = c + 1;
    }
    return 1;
}

/* Pushes a unit onto the frame stack, up to the frame cap. */
static int pushFrame(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    if (engine->frameCount >= engine->maxFrames) {
        QvbWmlsSetError(engine, WMLS_ERR_STACK_OVERFLOW, "Frame Stack Over Flow Occured\n");
        return 0;
    }
    if (engine->frameCount == engine->frameCapacity) {
        QvbWmlsUnit** grown = (QvbWmlsUnit**)WmlsMemRealloc(engine->frames, (uint32_t)sizeof(QvbWmlsUnit*) * (uint32_t)(engine->frameCapacity + 5));
        if (!grown) {
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        engine->frames = grown;
        engine->frameCapacity += 5;
    }
    engine->frames[engine->frameCount++] = unit;
    return 1;
}

/* Loads a unit, finds the function, pushes the arguments, sets up the call and pushes the frame.
   Takes ownership of the arguments. */
static int startCall(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, const char* url, const char* name, QvbWmlsValue* arguments, int32_t count)
{
    int32_t pushed = 0;
    int ok = 0;
    QvbWmlsUnit* unit = QvbWmlsLoadWmlsc(engine, bytes, length, url);
    if (unit) {
        int32_t index = QvbWmlsFindFunction(unit, name);
        if (index < 0)
            QvbWmlsSetError(engine, WMLS_ERR_FUNCTION_NAME, "invalid function name\n");
        else if (unit->functions[index].argumentCount != count)
            QvbWmlsSetError(engine, WMLS_ERR_PARAMETER, "invalid parameter\n");
        else {
            ok = 1;
            for (; ok && pushed < count; ++pushed)
                ok = QvbWmlsPush(engine, unit, arguments[pushed]);
            ok = ok && QvbWmlsCallSetup(engine, unit, index) && pushFrame(engine, unit);
        }
    }
    for (int32_t i = pushed; i < count; ++i)
        QvbWmlsValueFree(&arguments[i]);
    WmlsMemFree(arguments);
    if (!ok)
        QvbWmlsFreeUnit(unit);
    return ok;
}

/* Runs instructions of a unit until a handler returns something other than 1. */
static int executeUnit(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* returned)
{
    int state;
    *returned = QvbWmlsInvalid();
    for (;;) {
        if (unit->callCapacity >= 128) {
            QvbWmlsSetError(engine, WMLS_ERR_STACK_OVERFLOW, "Interpreter Stack Over Flow Occured\n");
            state = WMLS_EXIT_ERROR;
            break;
        }
        if (!engine->instructionsLeft) {
            QvbWmlsSetError(engine, WMLS_ERR_BUDGET, "Instruction budget of the run exhausted\n");
            state = WMLS_EXIT_ERROR;
            break;
        }
        --engine->instructionsLeft;
        ++engine->instructionsExecuted;
        const QvbWmlsFunction* function = &unit->functions[unit->function];
        ++unit->ip;
        if (unit->ip < 0 || (uint32_t)unit->ip > function->codeSize) {
            QvbWmlsSetError(engine, WMLS_ERR_IP, "Invalid IP in InterpretScript()\n");
            state = WMLS_EXIT_ERROR;
            break;
        }
        if ((uint32_t)unit->ip == function->codeSize)
            state = QvbWmlsReturnEmpty(engine, unit);
        else
            state = QvbWmlsExecuteOperation(engine, unit);
        if (state != WMLS_OK)
            break;
    }
    if (state == WMLS_ERR_IP_END_OF_CODE || state == WMLS_EXIT_LANG_EXIT || state == WMLS_ERR_IP_ABORT_ENCOUNTERED) {
        if (!unit->operandCount) {
            QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "No return value in Interpreter()\n");
            return WMLS_EXIT_ERROR;
        }
        QvbWmlsPop(engine, unit, returned);
    }
    return state;
}

/* A string of a host text; null ends the run (too long for a script string, or memory). */
static int hostString(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, QvbWmlsValue* value)
{
    QvbWmlsString* s = QvbWmlsStrFromUtf8(bytes ? bytes : (const uint8_t*)"", bytes && length > 0 ? length : 0);
    if (!s) {
        if (length > WMLS_MAX_STRING_LENGTH)
            QvbWmlsSetError(engine, WMLS_ERR_STRING_LENGTH, "String too long\n");
        else
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return -1;
    }
    *value = QvbWmlsStringValue(s);
    return 1;
}

/* The value a resumed unit receives for the kind of its suspension: 1 with *value set, 0 for
   nothing, -1 when it cannot be made. */
static int resumedValue(QvbWmlsEngine* engine, int kind, const char* answer, QvbWmlsValue* value)
{
    switch (kind) {
    case WMLS_ERR_IP_ALERT_ENCOUNTERED:
        return hostString(engine, NULL, 0, value);
    case WMLS_ERR_IP_CONFIRM_ENCOUNTERED:
        *value = QvbWmlsBoolean(answer && !strcmp(answer, "true"));
        return 1;
    case WMLS_ERR_IP_PROMPT_ENCOUNTERED:
        return hostString(engine, (const uint8_t*)answer, answer ? (int32_t)strlen(answer) : 0, value);
    case WMLS_EXIT_WAIT_STRING:
        return hostString(engine, engine->deliveredData, engine->deliveredLength, value);
    default:
        return 0;
    }
}

/* Runs the frame stack from the top, handing each returning unit's value to the one below. */
static int runFrames(QvbWmlsEngine* engine, int kind, const char* answer)
{
    int state = WMLS_ERR_IP_END_OF_CODE;
    QvbWmlsValue carried = QvbWmlsInvalid();
    int haveCarried = 0;
    while (engine->frameCount) {
        QvbWmlsUnit* unit = engine->frames[--engine->frameCount];
        QvbWmlsValue value;
        int deliver = 0;
        if (haveCarried) {
            value = carried;
            haveCarried = 0;
            deliver = 1;
        } else
            deliver = resumedValue(engine, kind, answer, &value);
        if (deliver < 0 || (deliver && !QvbWmlsPush(engine, unit, value))) {
            QvbWmlsFreeUnit(unit);
            return WMLS_EXIT_ERROR;
        }
        QvbWmlsValue returned;
        state = executeUnit(engine, unit, &returned);
        if (state == WMLS_ERR_IP_END_OF_CODE) {
            QvbWmlsFreeUnit(unit);
            carried = returned;
            haveCarried = 1;
            continue;
        }
        if (state == WMLS_EXIT_ERROR || state == WMLS_EXIT_LANG_EXIT || state == WMLS_ERR_IP_ABORT_ENCOUNTERED) {
            QvbWmlsValueFree(&returned);
            QvbWmlsFreeUnit(unit);
            return state;
        }
        engine->frames[engine->frameCount++] = unit;
        return state;
    }
    if (haveCarried) {
        QvbWmlsValueFree(&engine->result);
        engine->result = carried;
    }
    return state;
}

/* Hands a pending navigation to the host: "[prev]" to prev, anything else to go. */
static void deliverNavigation(QvbWmlsEngine* engine)
{
    char* text = engine->pendingNavigation;
    if (!text)
        return;
    engine->pendingNavigation = NULL;
    if (!strcmp(text, "[prev]")) {
        if (engine->callbacks.prev)
            engine->callbacks.prev(engine->callbacks.userData, text);
    } else if (engine->callbacks.go)
        engine->callbacks.go(engine->callbacks.userData, text);
    WmlsMemFree(text);
}

/* Runs or continues the interpreter; returns the exit state. */
int QvbWmlsInterpret(QvbWmlsEngine* engine, int withContext, const char* text, uint16_t* error)
{
    WmlsMemFree(engine->pendingNavigation);
    engine->pendingNavigation = NULL;
    engine->instructionsLeft = engine->maxInstructions;
    int kind = engine->resumeState;
    int state = WMLS_EXIT_ERROR;
    int ok = 1;
    if (kind == 1) {
        engine->error = 0;
        freeFrames(engine);
        QvbWmlsValueFree(&engine->result);
        engine->result = QvbWmlsInvalid();
        if (!withContext) {
            QvbWmlsSetError(engine, WMLS_ERR_NO_CONTEXT, "Interpreter started without context\n");
            ok = 0;
        } else {
            char* name = NULL;
            QvbWmlsValue* arguments = NULL;
            int32_t count = 0;
            ok = parseCall(engine, text, &name, &arguments, &count);
            if (ok)
                ok = startCall(engine, engine->unitBytes, engine->unitLength, engine->unitUrl, name, arguments, count);
            else {
                for (int32_t i = 0; i < count; ++i)
                    QvbWmlsValueFree(&arguments[i]);
                WmlsMemFree(arguments);
            }
            WmlsMemFree(name);
        }
    } else if (kind == WMLS_EXIT_WAIT_UNIT) {
        if (!withContext || !engine->deliveredData || engine->deliveredLength <= 0) {
            QvbWmlsSetError(engine, WMLS_ERR_FUNCTION_NAME, "The awaited compilation unit did not arrive\n");
            ok = 0;
        } else {
            QvbWmlsSavedCall call = engine->savedCall;
            memset(&engine->savedCall, 0, sizeof engine->savedCall);
            engine->resumeState = 1;
            kind = 1;
            ok = startCall(engine, engine->deliveredData, engine->deliveredLength, call.url, call.name, call.arguments, call.argumentCount);
            call.arguments = NULL;
            call.argumentCount = 0;
            freeSavedCall(&call);
        }
    } else if (kind == WMLS_EXIT_WAIT_STRING && !withContext) {
        QvbWmlsSetError(engine, WMLS_ERR_FUNCTION_NAME, "The awaited string did not arrive\n");
        ok = 0;
    }
    if (ok)
        state = runFrames(engine, kind, text);
    if (state == WMLS_EXIT_ERROR || state == WMLS_ERR_IP_END_OF_CODE || state == WMLS_EXIT_LANG_EXIT || state == WMLS_ERR_IP_ABORT_ENCOUNTERED) {
        QvbWmlsAbandonRun(engine);
        if (state == WMLS_ERR_IP_ABORT_ENCOUNTERED) {
            WmlsMemFree(engine->pendingNavigation);
            engine->pendingNavigation = NULL;
        }
    } else
        engine->resumeState = (uint8_t)state;
    deliverNavigation(engine);
    if (error)
        *error = engine->error;
    return state;
}
