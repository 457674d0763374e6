/*
 * Constant pool of a WMLScript compilation: integers by range, single-precision floats and
 * UTF-16 strings, each entered once.
 */
#ifndef WMLS_CONSTANTS_H
#define WMLS_CONSTANTS_H

#include "wap/wmlscr/WmlsUtils.h"
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Constant types of the compilation-unit format. */
enum {
    WMLS_CONST_INT8 = 0,
    WMLS_CONST_INT16 = 1,
    WMLS_CONST_INT32 = 2,
    WMLS_CONST_FLOAT32 = 3,
    WMLS_CONST_UTF8 = 4,
    WMLS_CONST_EMPTY = 5
};

#define WMLS_CONSTANTS_MAX 256

typedef struct WmlsConstant {
    uint8_t type;
    int32_t integer; /* integers; the float's bits for floats */
    uint16_t* text; /* strings (owned) */
    uint32_t textLength;
} WmlsConstant;

typedef struct WmlsConstants {
    WmlsConstant entries[WMLS_CONSTANTS_MAX];
    uint32_t count;
} WmlsConstants;

/* Empties the pool, freeing its strings. */
void WmlsConstantsClear(WmlsConstants* pool);

/* Enters an integer (type by range); the index, or -4 when the pool is full. */
int WmlsConstantsAddInteger(WmlsConstants* pool, int32_t value);

/* Enters a float by its single-precision bits; the index or -4. */
int WmlsConstantsAddFloat(WmlsConstants* pool, float value);

/* Enters a UTF-16 string (an empty one as the empty-string constant); the index, -4 when the
   pool is full or -1 when memory is short. */
int WmlsConstantsAddString(WmlsConstants* pool, const uint16_t* text, uint32_t length);

/* Enters an ASCII text as a string; the index, -4 or -1. */
int WmlsConstantsAddAscii(WmlsConstants* pool, const char* text);

/* Appends UTF-16 units as UTF-8 of one to three bytes a unit (what the loader reads back),
   so embedded NUL units and surrogate halves are kept; 0 or -1. */
int WmlsAppendUtf8(WmlsBuf* out, const uint16_t* text, uint32_t length);

/* Appends a multi-byte unsigned integer (7 bits a byte, most significant first); 0 or -1. */
int WmlsAppendMultiByte(WmlsBuf* out, uint32_t value);

/* Appends the pool as the format writes it: count, character set, entries; 0 or -1. */
int WmlsConstantsWrite(const WmlsConstants* pool, WmlsBuf* out);

#ifdef __cplusplus
}
#endif

#endif
