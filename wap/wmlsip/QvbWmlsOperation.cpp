/*
 * Opcode handlers of the WMLScript instruction set and the table the interpreter decodes to.
 * A handler returns 1 to continue, 0 for an error, or an exit state.
 */
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsUrl.h"
#include <string.h>

typedef int (*OperationHandler)(QvbWmlsEngine* engine, QvbWmlsUnit* unit);

typedef struct OperationEntry {
    const char* name;
    int8_t operandBytes;
    int8_t converted;
    int8_t kind;
    OperationHandler handler;
} OperationEntry;

/* The opcode byte being executed. */
static uint8_t opcode(const QvbWmlsUnit* unit)
{
    return unit->code[unit->ip];
}

/* Reads the next operand byte; error 21 when it lies beyond the function's code. */
static int readByte(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t* out)
{
    const QvbWmlsFunction* function = &unit->functions[unit->function];
    if (unit->ip + 1 < 0 || (uint32_t)(unit->ip + 1) >= function->codeSize) {
        QvbWmlsSetError(engine, WMLS_ERR_IP, "Invalid IP in InterpretScript()\n");
        return 0;
    }
    *out = unit->code[++unit->ip];
    return 1;
}

/* Reads a big-endian 16-bit operand. */
static int readWord(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t* out)
{
    uint32_t high, low;
    if (!readByte(engine, unit, &high) || !readByte(engine, unit, &low))
        return 0;
    *out = (high << 8) | low;
    return 1;
}

/* Pushes a value (ownership passes); 1, or 0 on a stack failure. */
static int push(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue value)
{
    return QvbWmlsPush(engine, unit, value);
}

/* Pops the top two operands: *b the top, *a the one below. */
static int popTwo(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* a, QvbWmlsValue* b)
{
    if (!QvbWmlsPop(engine, unit, b))
        return 0;
    if (!QvbWmlsPop(engine, unit, a)) {
        QvbWmlsValueFree(b);
        return 0;
    }
    return 1;
}

/* Pushes invalid; 1 or 0. */
static int pushInvalid(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsInvalid());
}

/* An integer result, or invalid with error 34 when it leaves the 32-bit range. */
static QvbWmlsValue integerResult(QvbWmlsEngine* engine, int64_t value)
{
    if (value < INT32_MIN || value > INT32_MAX) {
        QvbWmlsSetError(engine, WMLS_ERR_INTEGER_OVERFLOW, "Integer Overflow\n");
        return QvbWmlsInvalid();
    }
    return QvbWmlsInteger((int32_t)value);
}

/* A float result, or invalid with error 35 when it leaves the float range. */
static QvbWmlsValue floatResult(QvbWmlsEngine* engine, double value)
{
    float f;
    if (!QvbWmlsFloatFromDouble(value, &f)) {
        QvbWmlsSetError(engine, WMLS_ERR_FLOAT_OVERFLOW, "floating-point overflow\n");
        return QvbWmlsInvalid();
    }
    return QvbWmlsFloat(f);
}

/* A number value as a double. */
static double numberOf(const QvbWmlsValue* v)
{
    return v->type == WMLS_TYPE_FLOAT ? (double)QvbWmlsFloatOf(v) : (double)v->v.i;
}

/* A string made by concatenation: null ends the run (length cap or memory). */
static int concatenate(QvbWmlsEngine* engine, const QvbWmlsValue* a, const QvbWmlsValue* b, QvbWmlsValue* out)
{
    if ((int64_t)a->v.s->length + b->v.s->length > WMLS_MAX_STRING_LENGTH) {
        QvbWmlsSetError(engine, WMLS_ERR_STRING_LENGTH, "String too long\n");
        return 0;
    }
    QvbWmlsString* s = QvbWmlsStrConcat(a->v.s, b->v.s);
    if (!s) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    *out = QvbWmlsStringValue(s);
    return 1;
}

/* a + b after the pair rule: integers, floats or strings; invalid stays invalid. */
static int addValues(QvbWmlsEngine* engine, QvbWmlsValue* a, QvbWmlsValue* b, QvbWmlsValue* out)
{
    if (a->type == WMLS_TYPE_INVALID || b->type == WMLS_TYPE_INVALID)
        *out = QvbWmlsInvalid();
    else if (a->type == WMLS_TYPE_STRING)
        return concatenate(engine, a, b, out);
    else if (a->type == WMLS_TYPE_FLOAT)
        *out = floatResult(engine, numberOf(a) + numberOf(b));
    else
        *out = integerResult(engine, (int64_t)a->v.i + b->v.i);
    return 1;
}

/* a - b or a * b of two numbers; a mixed pair is computed as floats. */
static QvbWmlsValue arithmetic(QvbWmlsEngine* engine, const QvbWmlsValue* a, const QvbWmlsValue* b, int multiply)
{
    if (a->type == WMLS_TYPE_INVALID || b->type == WMLS_TYPE_INVALID)
        return QvbWmlsInvalid();
    if (a->type == WMLS_TYPE_FLOAT || b->type == WMLS_TYPE_FLOAT)
        return floatResult(engine, multiply ? numberOf(a) * numberOf(b) : numberOf(a) - numberOf(b));
    return integerResult(engine, multiply ? (int64_t)a->v.i * b->v.i : (int64_t)a->v.i - b->v.i);
}

/* A number plus `delta` (1 or -1): integers exactly, floats by 1.0; invalid stays invalid. */
static QvbWmlsValue stepped(QvbWmlsEngine* engine, const QvbWmlsValue* v, int delta)
{
    if (v->type == WMLS_TYPE_INTEGER)
        return integerResult(engine, (int64_t)v->v.i + delta);
    if (v->type == WMLS_TYPE_FLOAT)
        return floatResult(engine, numberOf(v) + delta);
    return QvbWmlsInvalid();
}

/* The slot of variable base + index; error 18 outside the current call's variables. */
static QvbWmlsValue* variable(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index, int store)
{
    int64_t slot = (int64_t)unit->variableBase + index;
    if (slot >= unit->variableCount) {
        QvbWmlsSetError(engine, WMLS_ERR_VARIABLE_INDEX,
            store ? "Access to a variable outof range in ncs_setVariable()\n" : "Access to a variable outof range in ncs_getVariable()\n");
        return NULL;
    }
    return &unit->variables[slot];
}

/* Pushes a copy of a variable. */
static int loadVariable(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index)
{
    QvbWmlsValue* slot = variable(engine, unit, index, 0);
    QvbWmlsValue copy;
    if (!slot)
        return 0;
    if (!QvbWmlsValueCopy(&copy, slot)) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return push(engine, unit, copy);
}

/* Pops into a variable, freeing the old value. */
static int storeVariable(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index)
{
    QvbWmlsValue* slot = variable(engine, unit, index, 1);
    QvbWmlsValue value;
    if (!slot || !QvbWmlsPop(engine, unit, &value))
        return 0;
    QvbWmlsValueFree(slot);
    *slot = value;
    return 1;
}

/* Replaces a variable by itself converted to a number and stepped by `delta`. */
static int stepVariable(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index, int delta)
{
    QvbWmlsValue* slot = variable(engine, unit, index, 1);
    if (!slot || !QvbWmlsToNumber(engine, slot))
        return 0;
    QvbWmlsValue result = stepped(engine, slot, delta);
    QvbWmlsValueFree(slot);
    *slot = result;
    return 1;
}

/* Pushes a copy of a constant; a float constant that is not finite becomes invalid. */
static int loadConstant(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index)
{
    if (index >= (uint32_t)unit->constantCount) {
        QvbWmlsSetError(engine, WMLS_ERR_CONSTANT_INDEX, "Access to a Constant outof range in ncs_getConstant()\n");
        return 0;
    }
    const QvbWmlsValue* constant = &unit->constants[index];
    if (constant->type == WMLS_TYPE_FLOAT && !QvbWmlsFloatBitsFinite(constant->v.f)) {
        QvbWmlsSetError(engine, WMLS_ERR_FLOAT_CONSTANT, "Infinite floating-point constant\n");
        return pushInvalid(engine, unit);
    }
    QvbWmlsValue copy;
    if (!QvbWmlsValueCopy(&copy, constant)) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return push(engine, unit, copy);
}

/* Jumps forward by `offset` bytes from the end of the instruction. */
static int jumpForward(QvbWmlsUnit* unit, uint32_t offset)
{
    unit->ip += (int32_t)offset;
    return 1;
}

/* Jumps so that the next instruction is `offset` bytes before the opcode at `position`. */
static int jumpBackward(QvbWmlsUnit* unit, int32_t position, uint32_t offset)
{
    unit->ip = position - (int32_t)offset - 1;
    return 1;
}

/* Pops the condition; whether it is anything but boolean true. */
static int popJumpCondition(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int* jump)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    *jump = !(v.type == WMLS_TYPE_BOOLEAN && v.v.b);
    QvbWmlsValueFree(&v);
    return 1;
}

/* JUMP_FW_S; returns a handler result. */
static int opJumpForwardShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    (void)engine;
    return jumpForward(unit, opcode(unit) & 0x1F);
}

/* JUMP_BW_S; returns a handler result. */
static int opJumpBackwardShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    (void)engine;
    return jumpBackward(unit, unit->ip, opcode(unit) & 0x1F);
}

/* TJUMP_FW_S; returns a handler result. */
static int opTJumpForwardShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    int jump;
    uint32_t offset = opcode(unit) & 0x1F;
    if (!popJumpCondition(engine, unit, &jump))
        return 0;
    return jump ? jumpForward(unit, offset) : 1;
}

/* LOAD_VAR_S; returns a handler result. */
static int opLoadVarShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return loadVariable(engine, unit, opcode(unit) & 0x1F);
}

/* STORE_VAR_S; returns a handler result. */
static int opStoreVarShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return storeVariable(engine, unit, opcode(unit) & 0x0F);
}

/* LOAD_CONST_S; returns a handler result. */
static int opLoadConstShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return loadConstant(engine, unit, opcode(unit) & 0x0F);
}

/* Calls a function of the unit: a call-stack entry, then the callee's set-up. */
static int callLocal(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t index)
{
    if (index >= (uint32_t)unit->functionCount) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "Bad Instruction in OprCall()\n");
        return 0;
    }
    int32_t arguments = unit->functions[index].argumentCount;
    if (unit->operandCount < arguments) {
        QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "Operand Stack is empty in ncs_popOperand()\n");
        return 0;
    }
    if (unit->callCount == unit->callCapacity) {
        QvbWmlsCallEntry* grown = (QvbWmlsCallEntry*)WmlsMemRealloc(unit->calls, (uint32_t)sizeof(QvbWmlsCallEntry) * (uint32_t)(unit->callCapacity + 5));
        if (!grown) {
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
        unit->calls = grown;
        unit->callCapacity += 5;
    }
    QvbWmlsCallEntry* entry = &unit->calls[unit->callCount];
    entry->function = unit->function;
    entry->ip = unit->ip;
    entry->variableBase = unit->variableBase;
    entry->operandDepth = unit->operandCount - arguments;
    if (!QvbWmlsCallSetup(engine, unit, (int32_t)index))
        return 0;
    ++unit->callCount;
    return 1;
}

/* CALL_S; returns a handler result. */
static int opCallShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return callLocal(engine, unit, opcode(unit) & 0x07);
}

/* CALL_LIB_S; returns a handler result. */
static int opCallLibShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t function = opcode(unit) & 0x07;
    uint32_t library;
    if (!readByte(engine, unit, &library))
        return 0;
    return QvbWmlsLibrary(engine, unit, (int32_t)library, (int32_t)function);
}

/* INCR_VAR_S; returns a handler result. */
static int opIncrVarShort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return stepVariable(engine, unit, opcode(unit) & 0x07, 1);
}

/* JUMP_FW; returns a handler result. */
static int opJumpForward(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t offset;
    return readByte(engine, unit, &offset) && jumpForward(unit, offset);
}

/* JUMP_FW_W; returns a handler result. */
static int opJumpForwardWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t offset;
    return readWord(engine, unit, &offset) && jumpForward(unit, offset);
}

/* JUMP_BW; returns a handler result. */
static int opJumpBackward(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    int32_t position = unit->ip;
    uint32_t offset;
    return readByte(engine, unit, &offset) && jumpBackward(unit, position, offset);
}

/* JUMP_BW_W; returns a handler result. */
static int opJumpBackwardWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    int32_t position = unit->ip;
    uint32_t offset;
    return readWord(engine, unit, &offset) && jumpBackward(unit, position, offset);
}

/* A conditional jump with an 8- or 16-bit offset, forward or backward. */
static int conditionalJump(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int wide, int backward)
{
    int32_t position = unit->ip;
    uint32_t offset;
    int jump;
    if (!(wide ? readWord(engine, unit, &offset) : readByte(engine, unit, &offset)))
        return 0;
    if (!popJumpCondition(engine, unit, &jump))
        return 0;
    if (!jump)
        return 1;
    return backward ? jumpBackward(unit, position, offset) : jumpForward(unit, offset);
}

/* TJUMP_FW; returns a handler result. */
static int opTJumpForward(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return conditionalJump(engine, unit, 0, 0);
}

/* TJUMP_FW_W; returns a handler result. */
static int opTJumpForwardWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return conditionalJump(engine, unit, 1, 0);
}

/* TJUMP_BW; returns a handler result. */
static int opTJumpBackward(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return conditionalJump(engine, unit, 0, 1);
}

/* TJUMP_BW_W; returns a handler result. */
static int opTJumpBackwardWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return conditionalJump(engine, unit, 1, 1);
}

/* CALL; returns a handler result. */
static int opCall(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && callLocal(engine, unit, index);
}

/* CALL_LIB; returns a handler result. */
static int opCallLib(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t function, library;
    if (!readByte(engine, unit, &function) || !readByte(engine, unit, &library))
        return 0;
    return QvbWmlsLibrary(engine, unit, (int32_t)library, (int32_t)function);
}

/* CALL_LIB_W; returns a handler result. */
static int opCallLibWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t function, library;
    if (!readByte(engine, unit, &function) || !readWord(engine, unit, &library))
        return 0;
    return QvbWmlsLibrary(engine, unit, (int32_t)library, (int32_t)function);
}

/* Saves a call of a function in another unit and asks the host for that unit. */
static int callUrl(QvbWmlsEngine* engine, QvbWmlsUnit* unit, uint32_t urlIndex, uint32_t nameIndex, uint32_t count)
{
    if (urlIndex >= (uint32_t)unit->constantCount || unit->constants[urlIndex].type != WMLS_TYPE_STRING) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "invalid URL index( not string ) in OprCallUrl()\n");
        return 0;
    }
    if (nameIndex >= (uint32_t)unit->constantCount || unit->constants[nameIndex].type != WMLS_TYPE_STRING) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "invalid function index( not string ) in OprCallUrl()\n");
        return 0;
    }
    if ((uint32_t)unit->operandCount < count) {
        QvbWmlsSetError(engine, WMLS_ERR_STACK_EMPTY, "Operand Stack is empty in ncs_popOperand()\n");
        return 0;
    }
    const QvbWmlsString* nameText = unit->constants[nameIndex].v.s;
    int tooWide = 0;
    for (int32_t i = 0; i < nameText->length; ++i)
        tooWide = tooWide || nameText->text[i] >= 128;
    char* name = tooWide ? NULL : QvbWmlsStrToBytes(nameText, &tooWide);
    if (!name) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "invalid function name( not ASCII ) or outof memory in OprCallUrl()\n");
        return 0;
    }
    char* target = QvbWmlsStrToUtf8(unit->constants[urlIndex].v.s);
    char* url = NULL;
    if (target)
        url = QvbWmlsUrlIsAbsolute(target) || !unit->url ? QvbWmlsStrDupBytes(target) : QvbWmlsUrlResolve(unit->url, target);
    WmlsMemFree(target);
    QvbWmlsValue* arguments = count ? (QvbWmlsValue*)WmlsMemCalloc(count, sizeof(QvbWmlsValue)) : NULL;
    if (!url || (count && !arguments)) {
        WmlsMemFree(name);
        WmlsMemFree(url);
        WmlsMemFree(arguments);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    for (uint32_t i = count; i-- > 0;)
        QvbWmlsPop(engine, unit, &arguments[i]);
    QvbWmlsSavedCall* saved = &engine->savedCall;
    for (int32_t i = 0; i < saved->argumentCount; ++i)
        QvbWmlsValueFree(&saved->arguments[i]);
    WmlsMemFree(saved->arguments);
    WmlsMemFree(saved->name);
    WmlsMemFree(saved->url);
    saved->name = name;
    saved->url = url;
    saved->arguments = arguments;
    saved->argumentCount = (int32_t)count;
    if (!engine->callbacks.loadCompilationUnit) {
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "No host to load the compilation unit\n");
        return 0;
    }
    engine->callbacks.loadCompilationUnit(engine->callbacks.userData, url);
    return WMLS_EXIT_WAIT_UNIT;
}

/* CALL_URL; returns a handler result. */
static int opCallUrl(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t url, name, count;
    if (!readByte(engine, unit, &url) || !readByte(engine, unit, &name) || !readByte(engine, unit, &count))
        return 0;
    return callUrl(engine, unit, url, name, count);
}

/* CALL_URL_W; returns a handler result. */
static int opCallUrlWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t url, name, count;
    if (!readWord(engine, unit, &url) || !readWord(engine, unit, &name) || !readByte(engine, unit, &count))
        return 0;
    return callUrl(engine, unit, url, name, count);
}

/* LOAD_VAR; returns a handler result. */
static int opLoadVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && loadVariable(engine, unit, index);
}

/* STORE_VAR; returns a handler result. */
static int opStoreVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && storeVariable(engine, unit, index);
}

/* INCR_VAR; returns a handler result. */
static int opIncrVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && stepVariable(engine, unit, index, 1);
}

/* DECR_VAR; returns a handler result. */
static int opDecrVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && stepVariable(engine, unit, index, -1);
}

/* LOAD_CONST; returns a handler result. */
static int opLoadConst(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readByte(engine, unit, &index) && loadConstant(engine, unit, index);
}

/* LOAD_CONST_W; returns a handler result. */
static int opLoadConstWide(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    uint32_t index;
    return readWord(engine, unit, &index) && loadConstant(engine, unit, index);
}

/* CONST_0; returns a handler result. */
static int opConst0(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsInteger(0));
}

/* CONST_1; returns a handler result. */
static int opConst1(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsInteger(1));
}

/* CONST_M1; returns a handler result. */
static int opConstM1(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsInteger(-1));
}

/* CONST_ES; returns a handler result. */
static int opConstEmpty(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsString* s = QvbWmlsStrNew(NULL, 0);
    if (!s) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return push(engine, unit, QvbWmlsStringValue(s));
}

/* CONST_INVALID; returns a handler result. */
static int opConstInvalid(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return pushInvalid(engine, unit);
}

/* CONST_TRUE; returns a handler result. */
static int opConstTrue(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsBoolean(1));
}

/* CONST_FALSE; returns a handler result. */
static int opConstFalse(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return push(engine, unit, QvbWmlsBoolean(0));
}

/* Replaces the top operand (already a number) by itself stepped by `delta`. */
static int stepTop(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int delta)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    QvbWmlsValue result = stepped(engine, &v, delta);
    QvbWmlsValueFree(&v);
    return push(engine, unit, result);
}

/* INCR; returns a handler result. */
static int opIncr(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return stepTop(engine, unit, 1);
}

/* DECR; returns a handler result. */
static int opDecr(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return stepTop(engine, unit, -1);
}

/* variable += popped value, or -= for numbers. */
static int assignOperation(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int subtract)
{
    uint32_t index;
    QvbWmlsValue b, a, result;
    if (!readByte(engine, unit, &index))
        return 0;
    QvbWmlsValue* slot = variable(engine, unit, index, 1);
    if (!slot || !QvbWmlsPop(engine, unit, &b))
        return 0;
    if (!QvbWmlsValueCopy(&a, slot)) {
        QvbWmlsValueFree(&b);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    int ok;
    if (subtract) {
        ok = QvbWmlsToNumber(engine, &a) && QvbWmlsToNumber(engine, &b);
        if (ok)
            result = arithmetic(engine, &a, &b, 0);
    } else {
        ok = QvbWmlsToPair(engine, &a, &b) && addValues(engine, &a, &b, &result);
    }
    QvbWmlsValueFree(&a);
    QvbWmlsValueFree(&b);
    if (!ok)
        return 0;
    QvbWmlsValueFree(slot);
    *slot = result;
    return 1;
}

/* ADD_ASG; returns a handler result. */
static int opAddAssign(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return assignOperation(engine, unit, 0);
}

/* SUB_ASG; returns a handler result. */
static int opSubAssign(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return assignOperation(engine, unit, 1);
}

/* UMINUS; returns a handler result. */
static int opUnaryMinus(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    if (v.type == WMLS_TYPE_INTEGER)
        v = integerResult(engine, -(int64_t)v.v.i);
    else if (v.type == WMLS_TYPE_FLOAT)
        v.v.f ^= 0x80000000u;
    return push(engine, unit, v);
}

/* ADD; returns a handler result. */
static int opAdd(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue a, b, result;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    int ok = addValues(engine, &a, &b, &result);
    QvbWmlsValueFree(&a);
    QvbWmlsValueFree(&b);
    return ok && push(engine, unit, result);
}

/* SUB and MUL. */
static int binaryArithmetic(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int multiply)
{
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    return push(engine, unit, arithmetic(engine, &a, &b, multiply));
}

/* SUB; returns a handler result. */
static int opSub(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return binaryArithmetic(engine, unit, 0);
}

/* MUL; returns a handler result. */
static int opMul(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return binaryArithmetic(engine, unit, 1);
}

/* DIV; returns a handler result. */
static int opDiv(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    if (a.type == WMLS_TYPE_INVALID || b.type == WMLS_TYPE_INVALID)
        return pushInvalid(engine, unit);
    QvbWmlsToFloat(engine, &a);
    QvbWmlsToFloat(engine, &b);
    if (!(b.v.f & 0x7F800000u)) {
        QvbWmlsSetError(engine, WMLS_ERR_DIVIDE_BY_ZERO, "divide by zero in OprDiv()\n");
        return pushInvalid(engine, unit);
    }
    return push(engine, unit, floatResult(engine, numberOf(&a) / numberOf(&b)));
}

/* IDIV and REM: truncating division and the remainder with the dividend's sign. */
static int integerDivision(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int remainder)
{
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    if (a.type != WMLS_TYPE_INTEGER || b.type != WMLS_TYPE_INTEGER)
        return pushInvalid(engine, unit);
    if (!b.v.i) {
        QvbWmlsSetError(engine, WMLS_ERR_DIVIDE_BY_ZERO, "Divide by zero in OprIDiv()\n");
        return pushInvalid(engine, unit);
    }
    if (a.v.i == INT32_MIN && b.v.i == -1) {
        QvbWmlsSetError(engine, WMLS_ERR_INTEGER_OVERFLOW, "Integer Overflow\n");
        return pushInvalid(engine, unit);
    }
    return push(engine, unit, QvbWmlsInteger(remainder ? a.v.i % b.v.i : a.v.i / b.v.i));
}

/* IDIV; returns a handler result. */
static int opIDiv(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return integerDivision(engine, unit, 0);
}

/* REM; returns a handler result. */
static int opRem(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return integerDivision(engine, unit, 1);
}

enum { BIT_AND,
    BIT_OR,
    BIT_XOR,
    SHIFT_LEFT,
    SHIFT_RIGHT,
    SHIFT_RIGHT_ZERO };

/* The bitwise operations and shifts on two integers; anything else gives invalid. */
static int bitOperation(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int operation)
{
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    if (a.type != WMLS_TYPE_INTEGER || b.type != WMLS_TYPE_INTEGER) {
        QvbWmlsValueFree(&a);
        QvbWmlsValueFree(&b);
        return pushInvalid(engine, unit);
    }
    uint32_t x = (uint32_t)a.v.i;
    uint32_t count = (uint32_t)b.v.i & 0xFF;
    int32_t result;
    if (operation >= SHIFT_LEFT && b.v.i < 0)
        return pushInvalid(engine, unit);
    switch (operation) {
    case BIT_AND:
        result = (int32_t)(x & (uint32_t)b.v.i);
        break;
    case BIT_OR:
        result = (int32_t)(x | (uint32_t)b.v.i);
        break;
    case BIT_XOR:
        result = (int32_t)(x ^ (uint32_t)b.v.i);
        break;
    case SHIFT_LEFT:
        result = count >= 32 ? 0 : (int32_t)(x << count);
        break;
    case SHIFT_RIGHT:
        result = a.v.i >> (count > 31 ? 31 : count);
        break;
    default:
        result = count >= 32 ? 0 : (int32_t)(x >> count);
        break;
    }
    return push(engine, unit, QvbWmlsInteger(result));
}

/* B_AND; returns a handler result. */
static int opBitAnd(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, BIT_AND);
}

/* B_OR; returns a handler result. */
static int opBitOr(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, BIT_OR);
}

/* B_XOR; returns a handler result. */
static int opBitXor(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, BIT_XOR);
}

/* B_NOT; returns a handler result. */
static int opBitNot(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    if (v.type != WMLS_TYPE_INTEGER) {
        QvbWmlsValueFree(&v);
        return pushInvalid(engine, unit);
    }
    return push(engine, unit, QvbWmlsInteger((int32_t) ~(uint32_t)v.v.i));
}

/* B_LSHIFT; returns a handler result. */
static int opShiftLeft(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, SHIFT_LEFT);
}

/* B_RSSHIFT; returns a handler result. */
static int opShiftRight(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, SHIFT_RIGHT);
}

/* B_RSZSHIFT; returns a handler result. */
static int opShiftRightZero(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return bitOperation(engine, unit, SHIFT_RIGHT_ZERO);
}

enum { CMP_EQ,
    CMP_LE,
    CMP_LT,
    CMP_GE,
    CMP_GT,
    CMP_NE };

/* Comparisons after the pair rule; invalid gives invalid. */
static int compare(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int operation)
{
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    if (a.type == WMLS_TYPE_INVALID || b.type == WMLS_TYPE_INVALID) {
        QvbWmlsValueFree(&a);
        QvbWmlsValueFree(&b);
        return pushInvalid(engine, unit);
    }
    int order;
    if (a.type == WMLS_TYPE_STRING && b.type == WMLS_TYPE_STRING)
        order = QvbWmlsStrCompare(a.v.s, b.v.s);
    else if (a.type == WMLS_TYPE_FLOAT || b.type == WMLS_TYPE_FLOAT) {
        double x = numberOf(&a), y = numberOf(&b);
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else
        order = a.v.i < b.v.i ? -1 : (a.v.i > b.v.i ? 1 : 0);
    QvbWmlsValueFree(&a);
    QvbWmlsValueFree(&b);
    int result;
    switch (operation) {
    case CMP_EQ:
        result = order == 0;
        break;
    case CMP_LE:
        result = order <= 0;
        break;
    case CMP_LT:
        result = order < 0;
        break;
    case CMP_GE:
        result = order >= 0;
        break;
    case CMP_GT:
        result = order > 0;
        break;
    default:
        result = order != 0;
        break;
    }
    return push(engine, unit, QvbWmlsBoolean(result));
}

/* EQ; returns a handler result. */
static int opEq(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_EQ);
}

/* LE; returns a handler result. */
static int opLe(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_LE);
}

/* LT; returns a handler result. */
static int opLt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_LT);
}

/* GE; returns a handler result. */
static int opGe(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_GE);
}

/* GT; returns a handler result. */
static int opGt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_GT);
}

/* NE; returns a handler result. */
static int opNe(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return compare(engine, unit, CMP_NE);
}

/* NOT; returns a handler result. */
static int opNot(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    if (v.type == WMLS_TYPE_BOOLEAN)
        v.v.b = !v.v.b;
    return push(engine, unit, v);
}

/* SCAND; returns a handler result. */
static int opScAnd(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    int isTrue = v.type == WMLS_TYPE_BOOLEAN && v.v.b;
    if (!push(engine, unit, v))
        return 0;
    return isTrue ? 1 : push(engine, unit, QvbWmlsBoolean(0));
}

/* SCOR; returns a handler result. */
static int opScOr(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    if (v.type == WMLS_TYPE_BOOLEAN && !v.v.b)
        return push(engine, unit, QvbWmlsBoolean(1));
    return push(engine, unit, v) && push(engine, unit, QvbWmlsBoolean(0));
}

/* TOBOOL (the conversion did the work); returns a handler result. */
static int opToBool(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    (void)engine;
    (void)unit;
    return 1;
}

/* POP; returns a handler result. */
static int opPop(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    QvbWmlsValueFree(&v);
    return 1;
}

/* TYPEOF; returns a handler result. */
static int opTypeof(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    int32_t type = v.type;
    QvbWmlsValueFree(&v);
    return push(engine, unit, QvbWmlsInteger(type));
}

/* ISVALID; returns a handler result. */
static int opIsValid(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    int valid = v.type != WMLS_TYPE_INVALID;
    QvbWmlsValueFree(&v);
    return push(engine, unit, QvbWmlsBoolean(valid));
}

/* Returns `value` to the caller in the unit, or ends the outermost call with exit state 2. */
static int returnValue(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue value)
{
    if (!unit->callCount) {
        if (!push(engine, unit, value))
            return 0;
        return WMLS_ERR_IP_END_OF_CODE;
    }
    QvbWmlsCallEntry entry = unit->calls[--unit->callCount];
    while (unit->operandCount > entry.operandDepth)
        QvbWmlsValueFree(&unit->operands[--unit->operandCount]);
    while (unit->variableCount > unit->variableBase)
        QvbWmlsValueFree(&unit->variables[--unit->variableCount]);
    unit->function = entry.function;
    unit->code = unit->functions[entry.function].code;
    unit->ip = entry.ip;
    unit->variableBase = entry.variableBase;
    return push(engine, unit, value);
}

/* RETURN; returns a handler result. */
static int opReturn(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPop(engine, unit, &v))
        return 0;
    return returnValue(engine, unit, v);
}

/* Returns an empty string (RETURN_ES, and falling off the end of a function). */
int QvbWmlsReturnEmpty(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsString* s = QvbWmlsStrNew(NULL, 0);
    if (!s) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return returnValue(engine, unit, QvbWmlsStringValue(s));
}

/* RETURN_ES; returns a handler result. */
static int opReturnEmptyString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsReturnEmpty(engine, unit);
}

/* DEBUG: stops the run; returns a handler result. */
static int opDebug(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    (void)engine;
    (void)unit;
    return WMLS_EXIT_DEBUG;
}

#define WMLS_UNDEFINED_OPERATION 69

static const OperationEntry s_operations[70] = {
    { "JUMP_FW_S", 0, 0, 0, opJumpForwardShort },
    { "JUMP_BW_S", 0, 0, 0, opJumpBackwardShort },
    { "TJUMP_FW_S", 0, 1, WMLS_CONV_BOOLEAN, opTJumpForwardShort },
    { "LOAD_VAR_S", 0, 0, 0, opLoadVarShort },
    { "STORE_VAR_S", 0, 1, 0, opStoreVarShort },
    { "LOAD_CONST_S", 0, 0, 0, opLoadConstShort },
    { "CALL_S", 0, -1, 0, opCallShort },
    { "CALL_LIB_S", 1, -1, 0, opCallLibShort },
    { "INCR_VAR_S", 0, 0, WMLS_CONV_NUMBER, opIncrVarShort },
    { "JUMP_FW", 1, 0, 0, opJumpForward },
    { "JUMP_FW_W", 2, 0, 0, opJumpForwardWide },
    { "JUMP_BW", 1, 0, 0, opJumpBackward },
    { "JUMP_BW_W", 2, 0, 0, opJumpBackwardWide },
    { "TJUMP_FW", 1, 1, WMLS_CONV_BOOLEAN, opTJumpForward },
    { "TJUMP_FW_W", 2, 1, WMLS_CONV_BOOLEAN, opTJumpForwardWide },
    { "TJUMP_BW", 1, 1, WMLS_CONV_BOOLEAN, opTJumpBackward },
    { "TJUMP_BW_W", 2, 1, WMLS_CONV_BOOLEAN, opTJumpBackwardWide },
    { "CALL", 1, -1, 0, opCall },
    { "CALL_LIB", 2, -1, 0, opCallLib },
    { "CALL_LIB_W", 3, -1, 0, opCallLibWide },
    { "CALL_URL", 3, -1, 0, opCallUrl },
    { "CALL_URL_W", 5, -1, 0, opCallUrlWide },
    { "LOAD_VAR", 1, 0, 0, opLoadVar },
    { "STORE_VAR", 1, 1, 0, opStoreVar },
    { "INCR_VAR", 1, 0, 0, opIncrVar },
    { "DECR_VAR", 1, 0, 0, opDecrVar },
    { "LOAD_CONST", 1, 0, 0, opLoadConst },
    { "LOAD_CONST_W", 2, 0, 0, opLoadConstWide },
    { "CONST_0", 0, 0, 0, opConst0 },
    { "CONST_1", 0, 0, 0, opConst1 },
    { "CONST_M1", 0, 0, 0, opConstM1 },
    { "CONST_ES", 0, 0, 0, opConstEmpty },
    { "CONST_INVALID", 0, 0, 0, opConstInvalid },
    { "CONST_TRUE", 0, 0, 0, opConstTrue },
    { "CONST_FALSE", 0, 0, 0, opConstFalse },
    { "INCR", 0, 1, WMLS_CONV_NUMBER, opIncr },
    { "DECR", 0, 1, WMLS_CONV_NUMBER, opDecr },
    { "ADD_ASG", 1, 1, 0, opAddAssign },
    { "SUB_ASG", 1, 1, 0, opSubAssign },
    { "UMINUS", 0, 1, WMLS_CONV_NUMBER, opUnaryMinus },
    { "ADD", 0, 2, WMLS_CONV_PAIR, opAdd },
    { "SUB", 0, 2, WMLS_CONV_NUMBER_BOTH, opSub },
    { "MUL", 0, 2, WMLS_CONV_NUMBER_BOTH, opMul },
    { "DIV", 0, 2, WMLS_CONV_NUMBER_BOTH, opDiv },
    { "IDIV", 0, 2, WMLS_CONV_INTEGER, opIDiv },
    { "REM", 0, 2, WMLS_CONV_INTEGER, opRem },
    { "B_AND", 0, 2, WMLS_CONV_INTEGER, opBitAnd },
    { "B_OR", 0, 2, WMLS_CONV_INTEGER, opBitOr },
    { "B_XOR", 0, 2, WMLS_CONV_INTEGER, opBitXor },
    { "B_NOT", 0, 1, WMLS_CONV_INTEGER, opBitNot },
    { "B_LSHIFT", 0, 2, 0, opShiftLeft },
    { "B_RSSHIFT", 0, 2, 0, opShiftRight },
    { "B_RSZSHIFT", 0, 2, 0, opShiftRightZero },
    { "EQ", 0, 2, WMLS_CONV_PAIR, opEq },
    { "LE", 0, 2, WMLS_CONV_PAIR, opLe },
    { "LT", 0, 2, WMLS_CONV_PAIR, opLt },
    { "GE", 0, 2, WMLS_CONV_PAIR, opGe },
    { "GT", 0, 2, WMLS_CONV_PAIR, opGt },
    { "NE", 0, 2, WMLS_CONV_PAIR, opNe },
    { "NOT", 0, 1, WMLS_CONV_BOOLEAN, opNot },
    { "SCAND", 0, 1, WMLS_CONV_BOOLEAN, opScAnd },
    { "SCOR", 0, 1, WMLS_CONV_BOOLEAN, opScOr },
    { "TOBOOL", 0, 1, WMLS_CONV_BOOLEAN, opToBool },
    { "POP", 0, 0, 0, opPop },
    { "TYPEOF", 0, 1, 0, opTypeof },
    { "ISVALID", 0, 1, 0, opIsValid },
    { "RETURN", 0, 1, 0, opReturn },
    { "RETURN_ES", 0, 0, 0, opReturnEmptyString },
    { "DEBUG", 0, 0, 0, opDebug },
    { "Not defined", 0, 0, 0, NULL },
};

/* The table index of an opcode byte. */
static int decode(uint8_t byte)
{
    if (byte & 0x80)
        return (byte >> 5) & 0x03;
    if ((byte >> 5) == 2)
        return 4 + ((byte >> 4) & 1);
    if ((byte >> 5) == 3) {
        int x = (byte >> 3) & 0x03;
        return x == 3 ? WMLS_UNDEFINED_OPERATION : 6 + x;
    }
    return byte >= 1 && byte <= 60 ? byte + 8 : WMLS_UNDEFINED_OPERATION;
}

/* Pops, converts and pushes back the operands an entry names. */
static int convertOperands(QvbWmlsEngine* engine, QvbWmlsUnit* unit, const OperationEntry* entry)
{
    if (entry->converted <= 0)
        return 1;
    if (entry->converted == 1) {
        QvbWmlsValue v;
        if (!QvbWmlsPop(engine, unit, &v))
            return 0;
        if (v.type > WMLS_TYPE_INVALID) {
            QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "Bad operand type\n");
            return 0;
        }
        if (!QvbWmlsConvertKind(engine, &v, entry->kind)) {
            QvbWmlsValueFree(&v);
            return 0;
        }
        return push(engine, unit, v);
    }
    QvbWmlsValue a, b;
    if (!popTwo(engine, unit, &a, &b))
        return 0;
    int ok = a.type <= WMLS_TYPE_INVALID && b.type <= WMLS_TYPE_INVALID;
    if (!ok)
        QvbWmlsSetError(engine, WMLS_ERR_BAD_OPERAND, "Bad operand type\n");
    if (ok && entry->kind == WMLS_CONV_PAIR)
        ok = QvbWmlsToPair(engine, &a, &b);
    else if (ok)
        ok = QvbWmlsConvertKind(engine, &a, entry->kind) && QvbWmlsConvertKind(engine, &b, entry->kind);
    if (ok && (a.type == WMLS_TYPE_INVALID || b.type == WMLS_TYPE_INVALID)) {
        QvbWmlsValueFree(&a);
        QvbWmlsValueFree(&b);
        a = b = QvbWmlsInvalid();
    }
    if (!ok) {
        QvbWmlsValueFree(&a);
        QvbWmlsValueFree(&b);
        return 0;
    }
    if (!push(engine, unit, a)) {
        QvbWmlsValueFree(&b);
        return 0;
    }
    return push(engine, unit, b);
}

/* Executes the instruction at unit->ip. */
int QvbWmlsExecuteOperation(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    const OperationEntry* entry = &s_operations[decode(opcode(unit))];
    if (!entry->handler) {
        QvbWmlsSetError(engine, WMLS_ERR_UNDEFINED, "Invalid Opcode in ncs_executeOperation()\n");
        return 0;
    }
    if (!convertOperands(engine, unit, entry))
        return 0;
    return entry->handler(engine, unit);
}
