/*
 * Values, loaded compilation units and the per-context engine state of the WMLScript
 * interpreter.
 */
#ifndef QVB_WMLS_TYPES_H
#define QVB_WMLS_TYPES_H

#include "wap/wmlsec/WmlsController.h"
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Value types. */
enum {
    WMLS_TYPE_INTEGER = 0,
    WMLS_TYPE_FLOAT = 1,
    WMLS_TYPE_STRING = 2,
    WMLS_TYPE_BOOLEAN = 3,
    WMLS_TYPE_INVALID = 4,
    WMLS_TYPE_RELEASED = 5
};

/* An owned UTF-16 text; text[length] is 0. */
typedef struct QvbWmlsString {
    int32_t length;
    uint16_t text[1];
} QvbWmlsString;

typedef struct QvbWmlsValue {
    uint8_t type;
    union {
        int32_t i; /* integer */
        uint32_t f; /* float: IEEE single-precision bits */
        uint8_t b; /* boolean: 0 or 1 */
        QvbWmlsString* s; /* string, owned */
    } v;
} QvbWmlsValue;

/* Exit states of the interpreter and return codes of opcode handlers (1 continue, 0 error). */
enum {
    WMLS_EXIT_ERROR = 0,
    WMLS_OK = 1,
    WMLS_ERR_IP_END_OF_CODE = 2,
    WMLS_EXIT_LANG_EXIT = 3,
    WMLS_ERR_IP_ABORT_ENCOUNTERED = 4,
    WMLS_ERR_IP_ALERT_ENCOUNTERED = 5,
    WMLS_ERR_IP_CONFIRM_ENCOUNTERED = 6,
    WMLS_ERR_IP_PROMPT_ENCOUNTERED = 7,
    WMLS_EXIT_WAIT_UNIT = 8,
    WMLS_EXIT_WAIT_STRING = 9,
    WMLS_EXIT_DEBUG = 10
};

/* Error word values. */
enum {
    WMLS_ERR_NONE = 0,
    WMLS_ERR_BAD_OPERAND = 1,
    WMLS_ERR_NO_CONTEXT = 2,
    WMLS_ERR_MAJOR_VERSION = 3,
    WMLS_ERR_MINOR_VERSION = 4,
    WMLS_ERR_CODE_SIZE = 5,
    WMLS_ERR_CONSTANT_TYPE = 6,
    WMLS_ERR_COUNT = 7,
    WMLS_ERR_ACCESS_DOMAIN_TWICE = 8,
    WMLS_ERR_ACCESS_PATH_TWICE = 9,
    WMLS_ERR_PRAGMA_TYPE = 10,
    WMLS_ERR_PRAGMA_CONSTANT = 11,
    WMLS_ERR_NAME_INDEX = 12,
    WMLS_ERR_NAME = 13,
    WMLS_ERR_VARIABLE_COUNT = 14,
    WMLS_ERR_FUNCTION_SIZE = 15,
    WMLS_ERR_CHARACTER_SET = 16,
    WMLS_ERR_UTF8 = 17,
    WMLS_ERR_VARIABLE_INDEX = 18,
    WMLS_ERR_CONSTANT_INDEX = 19,
    WMLS_ERR_LIBRARY_INDEX = 20,
    WMLS_ERR_IP = 21,
    WMLS_ERR_LIBRARY_FAILED = 22,
    WMLS_ERR_PARAMETER = 23,
    WMLS_ERR_FUNCTION_NAME = 24,
    WMLS_ERR_ACCESS_DENIED = 26,
    WMLS_ERR_STACK_EMPTY = 27,
    WMLS_ERR_ABORTED = 28,
    WMLS_ERR_STACK_OVERFLOW = 29,
    WMLS_ERR_MEMORY = 30,
    WMLS_ERR_BUDGET = 31,
    WMLS_ERR_STRING_LENGTH = 32,
    WMLS_ERR_DIVIDE_BY_ZERO = 33,
    WMLS_ERR_INTEGER_OVERFLOW = 34,
    WMLS_ERR_FLOAT_OVERFLOW = 35,
    WMLS_ERR_FLOAT_CONSTANT = 38,
    WMLS_ERR_STRING_FLOAT_OVERFLOW = 41,
    WMLS_ERR_UNDEFINED = 1024
};

/* Longest string a script may build, in UTF-16 code units. */
#define WMLS_MAX_STRING_LENGTH (1 << 20)

/* Default budgets of a context. */
#define WMLS_DEFAULT_MAX_INSTRUCTIONS 50000000u
#define WMLS_DEFAULT_MAX_OPERANDS 4096
#define WMLS_DEFAULT_MAX_FRAMES 8

typedef struct QvbWmlsFunction {
    uint8_t argumentCount;
    uint8_t localCount;
    uint32_t codeSize;
    uint8_t* code;
} QvbWmlsFunction;

typedef struct QvbWmlsFunctionName {
    uint8_t functionIndex;
    uint8_t length;
    char* name;
} QvbWmlsFunctionName;

typedef struct QvbWmlsPragma {
    int8_t type;
    int32_t index[3];
} QvbWmlsPragma;

typedef struct QvbWmlsCallEntry {
    int32_t function;
    int32_t ip;
    int32_t variableBase;
    int32_t operandDepth;
} QvbWmlsCallEntry;

/* A loaded compilation unit with its interpreter stacks. */
typedef struct QvbWmlsUnit {
    int32_t major;
    int32_t minor;
    uint32_t codeSize;

    int32_t constantCount;
    QvbWmlsValue* constants;
    int32_t characterSet;

    int32_t pragmaCount;
    QvbWmlsPragma* pragmas;
    int32_t accessDomain;
    int32_t accessPath;

    int32_t functionCount;
    int32_t nameCount;
    QvbWmlsFunction* functions;
    QvbWmlsFunctionName* names;

    int32_t ip;
    const uint8_t* code;
    int32_t function;

    QvbWmlsValue* variables;
    int32_t variableCapacity;
    int32_t variableCount;
    int32_t variableBase;

    QvbWmlsValue* operands;
    int32_t operandCapacity;
    int32_t operandCount;

    QvbWmlsCallEntry* calls;
    int32_t callCapacity;
    int32_t callCount;

    char* url;
} QvbWmlsUnit;

/* The call a CALL_URL saved while its unit is fetched. */
typedef struct QvbWmlsSavedCall {
    char* name;
    char* url;
    int32_t argumentCount;
    QvbWmlsValue* arguments;
} QvbWmlsSavedCall;

/* Engine state of one controller context. */
typedef struct QvbWmlsEngine {
    WMLSE_CALLBACKS callbacks;

    /* Interpreter context: the unit of the run and what the host delivered. */
    char* unitUrl;
    uint8_t* unitBytes;
    int32_t unitLength;
    const uint8_t* deliveredData;
    int32_t deliveredLength;
    uintptr_t reserved7;
    uintptr_t reserved9;

    uint8_t resumeState;
    char* pendingNavigation;
    QvbWmlsSavedCall savedCall;
    uint16_t error;

    QvbWmlsUnit** frames;
    int32_t frameCount;
    int32_t frameCapacity;

    /* What the outermost function returned in the last completed run. */
    QvbWmlsValue result;

    uint32_t maxInstructions;
    uint32_t instructionsLeft;
    int32_t maxOperands;
    int32_t maxFrames;
    uint64_t instructionsExecuted;
} QvbWmlsEngine;

#ifdef __cplusplus
}
#endif

#endif
