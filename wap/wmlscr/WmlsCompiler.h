/*
 * WMLScript compiler: turns the UTF-16 source of one compilation unit into the bytecode of a
 * compilation unit. One context serves one compile at a time and may be reused.
 */
#ifndef WMLS_COMPILER_H
#define WMLS_COMPILER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Compile results besides 0 (success) and -1 (syntax or lexical error, or memory short). */
enum {
    YAL_ERR_NAME_ABSENT = -3, /* a variable used before its declaration */
    YAL_ERR_TOO_LARGE = -4, /* a pool, a name or a jump beyond the format's limits */
    YAL_ERR_FUNCTION_DEFINED = -5,
    YAL_ERR_FUNCTION_ARG_MISMATCH = -100,
    YAL_ERR_INVALID_LIB_CALL = -101,
    YAL_ERR_MISSING_RPAREN = -102,
    YAL_ERR_ID_DECLARED = -103,
    YAL_ERR_INVALID_COMP_UNIT = -104,
    YAL_ERR_MISSING_ID = -105,
    YAL_ERR_UNDECL_NAME = -106, /* also a local function that is called but never defined */
    YAL_ERR_MULTIPLE_ACCESS = -107,
    YAL_ERR_ILLEGAL_BREAK = -108,
    YAL_ERR_ILLEGAL_CONTINUE = -109,
    YAL_ERR_INVALID_BRACE = -110
};

typedef struct WmlsCompiler WmlsCompiler;

/* Creates a compiler context with its pools; 0 or -1. */
int WmlsCompilerCreate(WmlsCompiler** out);

/* Compiles `length` UTF-16 units; 0 with the bytecode in the output record, or a negative code. */
int WmlsCompilerCompile(WmlsCompiler* compiler, const uint16_t* text, uint32_t length);

/* Hands the bytecode of the last successful compile to the caller (who frees it with
   WmlsMemFree); null and -1 when there is none. */
void WmlsCompilerTakeOutput(WmlsCompiler* compiler, uint8_t** bytecode, int32_t* length);

/* Frees the context with its pools and any bytecode not taken. */
void WmlsCompilerFree(WmlsCompiler* compiler);

/* The name of a compile result ("YAL_ERR_MISSING_RPAREN"), or null for codes without one. */
const char* WmlsCompilerErrorName(int code);

#ifdef __cplusplus
}
#endif

#endif
