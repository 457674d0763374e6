/*
 * String wrappers over the platform's C-library service.
 */
#include "platform/QVBalString.h"

#include "krt/KrtCLibService.h"
#include "krt/KrtGraphicsService.h"
#include "krt/KrtUtilityService.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"

static const char kQVBalStrTag[] = "Src\\KRT\\QVBalStringKrt.cpp";

/* The C-library service, or null. */
static const KrtCLibService* QVBalCLib(void)
{
    return QVBAL_GROUP(KrtCLibService, KRT_GROUP_CLIB);
}

/* A heap copy of s, or null. */
char* QVBalStrDup(const char* s)
{
    const KrtCLibService* clib = QVBalCLib();
    if (!s || !clib)
        return 0;
    size_t n = clib->Strlen(s);
    char* copy = (char*)QVBalMemAlloc(n + 1);
    if (!copy)
        return 0;
    clib->Memcpy(copy, s, n + 1, kQVBalStrTag, __LINE__);
    return copy;
}

/* Compares ignoring case; 0 when equal, nonzero (after an assertion report) when the
 * C-library service is missing. */
int QVBalStrICmp(const char* a, const char* b)
{
    const KrtCLibService* clib = QVBalCLib();
    QVBAL_ASSERT(clib && clib->Stricmp);
    if (!clib || !clib->Stricmp)
        return 1; /* without the service nothing compares equal */
    return clib->Stricmp(a, b);
}

/* Compares at most n characters ignoring case; 0 when equal, nonzero (after an assertion
 * report) when the C-library service is missing. */
int QVBalStrNICmp(const char* a, const char* b, size_t n)
{
    const KrtCLibService* clib = QVBalCLib();
    QVBAL_ASSERT(clib && clib->Strnicmp);
    if (!clib || !clib->Strnicmp)
        return 1;
    return clib->Strnicmp(a, b, n);
}

/* First occurrence of t in s, or null. */
char* QVBalStrStr(const char* s, const char* t)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib ? clib->Strstr(s, t) : 0;
}

/* Bounded copy; returns dest. */
char* QVBalStrCopy(char* dest, size_t size, const char* src)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib ? clib->StrCopy(dest, size, src, kQVBalStrTag, __LINE__) : dest;
}

/* Bounded copy of at most n characters; returns dest. */
char* QVBalStrNCopy(char* dest, size_t size, const char* src, size_t n)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib ? clib->StrNCopy(dest, size, src, n, kQVBalStrTag, __LINE__) : dest;
}

/* The platform's in-place case conversion; returns s. */
char* QVBalStrConvert(char* s)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib && s ? clib->StrConvert(s) : s;
}

/* Decimal text to integer. */
int QVBalAtoi(const char* s)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib && s ? clib->Atoi(s) : 0;
}

/* Number to text in a radix; returns buffer. */
char* QVBalItoa(int32_t value, char* buffer, int radix)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib ? clib->Itoa(value, buffer, radix) : buffer;
}

/* Long number to text in a radix; returns buffer. */
char* QVBalLtoa(long value, char* buffer, int radix)
{
    const KrtCLibService* clib = QVBalCLib();
    return clib ? clib->Ltoa(value, buffer, radix) : buffer;
}

/* Length of a UCS-2 text in characters; -1 for null. */
int32_t QVBalWStrLen(const uint16_t* ws)
{
    if (!ws) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_1, "ASSERTION_REQUIRE", "mszInText", __FILE__, __LINE__);
        return -1;
    }
    int32_t n = 0;
    while (ws[n])
        ++n;
    return n;
}

/* The value of a hexadecimal digit, or -1. */
int QVBalHexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* UTF-8 to UCS-2 through the graphics service; the result of the converter, -1 without it. */
int32_t QVBalUtf8ToUcs2(uint16_t* dest, int32_t size, const char* src)
{
    const KrtGraphicsService* gfx = QVBAL_GROUP(KrtGraphicsService, KRT_GROUP_GRAPHICS);
    if (!gfx || !gfx->Utf8ToUcs2)
        return -1;
    return gfx->Utf8ToUcs2(dest, size, src);
}

/* UCS-2 to UTF-8 through the graphics service; the result of the converter, -1 without it. */
int32_t QVBalUcs2ToUtf8(char* dest, int32_t size, const uint16_t* src)
{
    const KrtGraphicsService* gfx = QVBAL_GROUP(KrtGraphicsService, KRT_GROUP_GRAPHICS);
    if (!gfx || !gfx->Ucs2ToUtf8)
        return -1;
    return gfx->Ucs2ToUtf8(dest, size, src);
}

/* The utility service's MIME type of a file extension, or null. */
const char* QVBalGetMimeTypeByExtension(const char* ext)
{
    const KrtUtilityService* util = QVBAL_GROUP(KrtUtilityService, KRT_GROUP_UTILITY);
    if (!ext || !util || !util->GetMimeTypeByExtension)
        return 0;
    return util->GetMimeTypeByExtension(ext);
}
