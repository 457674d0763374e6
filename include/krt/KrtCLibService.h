/*
 * C-library service (group 1): the platform's string, memory and formatting functions. The
 * copy, fill and bounded string copies take the caller's source position for the platform's
 * records.
 */
#ifndef KRT_CLIB_SERVICE_H
#define KRT_CLIB_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtCLibService {
    void* (*Memcpy)(void* dest, const void* src, size_t count, const char* file, int32_t line); /* slot 0 */
    void* (*Memset)(void* dest, int32_t value, size_t count, const char* file, int32_t line); /* slot 4 */
    int32_t (*Memcmp)(const void* a, const void* b, size_t count); /* slot 8 */
    void* (*Memmove)(void* dest, const void* src, size_t count); /* slot 12 */
    void* (*Memchr)(const void* s, int32_t c, size_t count); /* slot 16 */
    size_t (*Strlen)(const char* s); /* slot 20 */
    int32_t (*Strcmp)(const char* a, const char* b); /* slot 24 */
    int32_t (*Strncmp)(const char* a, const char* b, size_t count); /* slot 28 */
    /* Compare ignoring ASCII case; 0 when equal. */
    int32_t (*Stricmp)(const char* a, const char* b); /* slot 32 */
    int32_t (*Strnicmp)(const char* a, const char* b, size_t count); /* slot 36 */
    /* First occurrence of t in s, or null. */
    char* (*Strstr)(const char* s, const char* t); /* slot 40 */
    /* Copies src into dest of `size` bytes, always terminated, cut when too long; returns dest. */
    char* (*StrCopy)(char* dest, size_t size, const char* src, const char* file, int32_t line); /* slot 44 */
    /* Copies at most count bytes of src into dest of `size` bytes, always terminated. */
    char* (*StrNCopy)(char* dest, size_t size, const char* src, size_t count, const char* file, int32_t line); /* slot 48 */
    /* Converts the text to lower case in place (the platform's form for comparisons). */
    char* (*StrConvert)(char* s); /* slot 52 */
    int32_t (*Atoi)(const char* s); /* slot 56 */
    /* Writes value in the radix (2 to 36) into buffer, which holds at least 34 bytes. */
    char* (*Itoa)(int32_t value, char* buffer, int32_t radix); /* slot 60 */
    char* (*Ltoa)(long value, char* buffer, int32_t radix); /* slot 64 */
    /* vsnprintf: the full length of the formatted text. */
    int32_t (*Vsnprintf)(char* buffer, size_t size, const char* format, va_list args); /* slot 68 */
    char* (*Strchr)(const char* s, int32_t c); /* slot 72 */
    char* (*Strrchr)(const char* s, int32_t c); /* slot 76 */
    KRT_RESERVED_SLOTS(80, 328);
    /* Character test: nonzero for a letter or digit. */
    int32_t (*IsAlnum)(int32_t c); /* slot 328 */
} KrtCLibService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtCLibService, StrCopy, 44);
KRT_CHECK_SLOT(KrtCLibService, Strrchr, 76);
KRT_CHECK_SLOT(KrtCLibService, IsAlnum, 328);
#endif

#endif
