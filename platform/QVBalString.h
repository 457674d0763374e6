/*
 * Strings through the platform's C-library service.
 */
#ifndef QVBAL_STRING_H
#define QVBAL_STRING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new platform-heap copy of s, or null (also for a null s). */
char* QVBalStrDup(const char* s);
/* Compare ignoring case; 0 when equal. */
int QVBalStrICmp(const char* a, const char* b);
int QVBalStrNICmp(const char* a, const char* b, size_t n);
/* First occurrence of t in s, or null. */
char* QVBalStrStr(const char* s, const char* t);
/* Bounded copies into dest of `size` bytes, always terminated; return dest. */
char* QVBalStrCopy(char* dest, size_t size, const char* src);
char* QVBalStrNCopy(char* dest, size_t size, const char* src, size_t n);
/* Converts s to the platform's comparison form (lower case) in place; returns s. */
char* QVBalStrConvert(char* s);
int QVBalAtoi(const char* s);
/* Number to text; the buffer holds at least 34 bytes. */
char* QVBalItoa(int32_t value, char* buffer, int radix);
char* QVBalLtoa(long value, char* buffer, int radix);
/* Length of a zero-terminated UCS-2 text; -1 (with an assertion report) for null. */
int32_t QVBalWStrLen(const uint16_t* ws);
/* The value of the hexadecimal digit c (either case), or -1 when c is not one. */
int QVBalHexDigitValue(int c);
/* The graphics service's converters; sizes in bytes. The written length, or -1. */
int32_t QVBalUtf8ToUcs2(uint16_t* dest, int32_t size, const char* src);
int32_t QVBalUcs2ToUtf8(char* dest, int32_t size, const uint16_t* src);
/* The MIME type of a file extension (without its dot), or null. */
const char* QVBalGetMimeTypeByExtension(const char* ext);

#ifdef __cplusplus
}
#endif

#endif
