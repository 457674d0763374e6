/*
 * File names for saving: the name a URL suggests and the cleaning of a title into a name.
 */
#include "platform/QVBalFile.h"

#include "krt/KrtCLibService.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"
#include "platform/QVBalString.h"

#include <string.h>

/* The name used when a URL suggests none. */
static const char kQVBalDefaultFileName[] = "Velmora";

/* Returns the value of one hexadecimal digit; other characters count as their offset from "0". */
static int qvbalHexDigit(char c)
{
    int value = QVBalHexDigitValue(c);
    return value < 0 ? c - '0' : value;
}

/* Returns the value of the two hexadecimal digits at `pair`, or 0 for null. */
int QVBalHexPairValue(const char* pair)
{
    if (!pair)
        return 0;
    return qvbalHexDigit(pair[0]) * 16 + qvbalHexDigit(pair[1]);
}

/* Percent-decodes `src` into `dest` (at least as long). A "%" without two characters after it
 * is kept as it stands. */
static void qvbalPercentDecode(char* dest, const char* src)
{
    while (*src) {
        if (src[0] == '%' && src[1] && src[2]) {
            *dest++ = (char)QVBalHexPairValue(src + 1);
            src += 3;
        } else
            *dest++ = *src++;
    }
    *dest = '\0';
}

/* Returns 1 when the platform's character test (C-library service slot 328) accepts c. */
static int qvbalIsNameChar(char c)
{
    const KrtCLibService* clib = QVBAL_GROUP(KrtCLibService, KRT_GROUP_CLIB);
    return clib && clib->IsAlnum && clib->IsAlnum((unsigned char)c);
}

static int qvbalIsQueryStop(char c)
{
    return c && strchr("?+%;:@&=$.!*", c);
}

/* The name before the query of the path segment that holds "?", or 0 characters. */
static int qvbalNameBeforeQuery(const char* text, const char* query, char* name, int nameSize)
{
    const char* segment = query;
    int count = 0;
    while (segment > text && segment[-1] != '/')
        segment--;
    if (query - segment < 2)
        return 0;
    while (count < nameSize - 1 && segment[count] && !qvbalIsQueryStop(segment[count]))
        name[count] = segment[count], count++;
    name[count] = '\0';
    return count;
}

/* The part of the last path segment before its first reserved character, found by scanning it
 * from its end; 0 characters when there is none. */
static int qvbalNameOfLastSegment(const char* text, char* name, int nameSize)
{
    const char* slash = strrchr(text, '/');
    const char* p;
    int count = 0;
    int i;

    if (!slash || slash == text)
        return 0;
    for (p = text + strlen(text); p > slash + 1 && count < nameSize - 1;) {
        char c = *--p;
        switch (c) {
        case '!':
        case '*':
        case '\\':
            break;
        case '%':
            count = count >= 2 ? count - 2 : 0;
            break;
        case '+':
        case '?':
        case '.':
        case ';':
        case ':':
        case '@':
        case '&':
        case '$':
            count = 0;
            break;
        case '=':
            if (count && qvbalIsNameChar(name[count - 1])) {
                count = 0;
                break;
            }
            p = slash + 1;
            break;
        default:
            name[count++] = c;
            break;
        }
    }
    for (i = 0; i < count / 2; i++) {
        char swap = name[i];
        name[i] = name[count - 1 - i];
        name[count - 1 - i] = swap;
    }
    name[count] = '\0';
    return count;
}

/* Derives a file name from a URL into `name` (nameSize bytes); returns its length. */
int QVBalGetFileNameFromURL(const char* url, char* name, int nameSize)
{
    char* text;
    const char* query;
    int length = 0;

    if (!url) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "szURL", __FILE__, __LINE__);
        return 0;
    }
    if (!name) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "szName", __FILE__, __LINE__);
        return 0;
    }
    if (nameSize < 1)
        return 0;
    text = (char*)QVBalMemAlloc(strlen(url) + 1);
    if (!text) {
        name[0] = '\0';
        return 0;
    }
    qvbalPercentDecode(text, url);

    query = strchr(text, '?');
    if (query)
        length = qvbalNameBeforeQuery(text, query, name, nameSize);
    if (!length)
        length = qvbalNameOfLastSegment(text, name, nameSize);
    if (!length) {
        length = (int)sizeof(kQVBalDefaultFileName) - 1;
        if (length > nameSize - 1)
            length = nameSize - 1;
        memcpy(name, kQVBalDefaultFileName, length);
        name[length] = '\0';
    }
    QVBalMemFree(text);
    return length;
}

static int qvbalIsDroppedFromName(char c)
{
    return c && strchr("\t\n\r \"*,/:<>?\\|", c);
}

/* Copies at most `length` bytes of `src` into `dest` without blanks and the characters a file
 * name cannot hold, and terminates it; returns the number of bytes copied, -1 for null texts. */
int QVBalMakeValidFileName(char* dest, const char* src, int length)
{
    int count = 0;

    if (!src) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "szSrc", __FILE__, __LINE__);
        return -1;
    }
    if (!dest) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "szDest", __FILE__, __LINE__);
        return -1;
    }
    while (*src == ' ')
        src++;
    for (; *src && count < length; src++) {
        if (!qvbalIsDroppedFromName(*src))
            dest[count++] = *src;
    }
    dest[count] = '\0';
    return count;
}
