/*
 * Values, UTF-16 strings, the value conversions and the number formatting of the WMLScript
 * interpreter.
 */
#ifndef QVB_WMLS_CONVERT_H
#define QVB_WMLS_CONVERT_H

#include "wap/wmlsip/QvbWmlsTypes.h"
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Conversion kinds of operands before a handler or a library call. */
enum {
    WMLS_CONV_NONE = 0,
    WMLS_CONV_BOOLEAN = 1,
    WMLS_CONV_INTEGER = 2,
    WMLS_CONV_FLOAT = 3,
    WMLS_CONV_STRING = 4,
    WMLS_CONV_NUMBER = 5,
    WMLS_CONV_NUMBER_BOTH = 6,
    WMLS_CONV_PAIR = 7,
    WMLS_CONV_HANDLER = 8
};

/* Stores the error word and traces its text (null for none). */
void QvbWmlsSetError(QvbWmlsEngine* engine, uint16_t code, const char* trace);
/* As QvbWmlsSetError, but keeps an error word that is already set. */
void QvbWmlsSetErrorIfNone(QvbWmlsEngine* engine, uint16_t code, const char* trace);

/* Strings. Each constructor returns null when the text would pass WMLS_MAX_STRING_LENGTH or
   memory is short. */
QvbWmlsString* QvbWmlsStrNew(const uint16_t* units, int32_t length);
QvbWmlsString* QvbWmlsStrFromAscii(const char* text);
QvbWmlsString* QvbWmlsStrFromLatin1(const uint8_t* bytes, int32_t length);
/* Decodes UTF-8 (sequences of one to four bytes, the last as a surrogate pair); a text that is
   not valid UTF-8 is taken one character per byte. */
QvbWmlsString* QvbWmlsStrFromUtf8(const uint8_t* bytes, int32_t length);
/* Strict UTF-8 of compilation units (one to three bytes a character): null with *invalid set
   when the bytes are not UTF-8. */
QvbWmlsString* QvbWmlsStrFromUtf8Strict(const uint8_t* bytes, int32_t length, int* invalid);
QvbWmlsString* QvbWmlsStrConcat(const QvbWmlsString* a, const QvbWmlsString* b);
/* A new NUL-terminated UTF-8 copy (engine memory), or null. */
char* QvbWmlsStrToUtf8(const QvbWmlsString* s);
/* A new NUL-terminated byte copy, or null when a character is above 255 or memory is short;
 *tooWide tells the two apart. */
char* QvbWmlsStrToBytes(const QvbWmlsString* s, int* tooWide);
int QvbWmlsStrCompare(const QvbWmlsString* a, const QvbWmlsString* b);
int QvbWmlsIsBlank(uint16_t c);
char* QvbWmlsStrDupBytes(const char* text);

/* Values. */
QvbWmlsValue QvbWmlsInteger(int32_t i);
QvbWmlsValue QvbWmlsFloat(float f);
QvbWmlsValue QvbWmlsBoolean(int b);
QvbWmlsValue QvbWmlsInvalid(void);
QvbWmlsValue QvbWmlsStringValue(QvbWmlsString* s);
float QvbWmlsFloatOf(const QvbWmlsValue* v);
void QvbWmlsValueFree(QvbWmlsValue* v);
/* Copies a value (duplicating its string); returns 1, or 0 when memory is short. */
int QvbWmlsValueCopy(QvbWmlsValue* dest, const QvbWmlsValue* src);

/* A double as a float value: 1, or 0 when it is NaN or outside the float range. */
int QvbWmlsFloatFromDouble(double d, float* out);
/* A float truncated toward zero: 1, or 0 when it does not fit a signed 32-bit integer. */
int QvbWmlsIntFromFloat(double d, int32_t* out);
/* A float bit pattern that is not NaN or infinite. */
int QvbWmlsFloatBitsFinite(uint32_t bits);

/* Converts a value in place; returns 1, or 0 with the error word set when memory is short. */
int QvbWmlsToBoolean(QvbWmlsEngine* engine, QvbWmlsValue* v);
int QvbWmlsToInteger(QvbWmlsEngine* engine, QvbWmlsValue* v);
int QvbWmlsToFloat(QvbWmlsEngine* engine, QvbWmlsValue* v);
int QvbWmlsToString(QvbWmlsEngine* engine, QvbWmlsValue* v);
int QvbWmlsToNumber(QvbWmlsEngine* engine, QvbWmlsValue* v);
/* The pair rule of ADD and the comparisons: both strings, both floats or both integers. */
int QvbWmlsToPair(QvbWmlsEngine* engine, QvbWmlsValue* a, QvbWmlsValue* b);
/* Applies a conversion kind to one value. */
int QvbWmlsConvertKind(QvbWmlsEngine* engine, QvbWmlsValue* v, int kind);

/* String to integer and to float; 1 with the result, 0 when the text is not a number.
   A float beyond the float range sets *overflow. */
int QvbWmlsParseInteger(const QvbWmlsString* s, int32_t* out);
int QvbWmlsParseFloat(const QvbWmlsString* s, float* out, int* overflow);
/* Reads the leading number of a text (Lang.parseInt / parseFloat): count of units used, 0 for none. */
int32_t QvbWmlsScanInteger(const uint16_t* text, int32_t length, int32_t* out);
int32_t QvbWmlsScanFloat(const uint16_t* text, int32_t length, double* out);

/* Writes a float with `digits` fraction digits into out (at least 64 bytes); returns the length. */
int QvbWmlsFormatFloat(float f, int digits, char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
