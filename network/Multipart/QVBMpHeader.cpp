/*
 * Header blocks of multipart responses and their parts: parsing into a part header record,
 * the multipart test of a response header, rewriting a header for a delivered or stored part,
 * and the same-origin test that guards what a part may be stored under.
 */
#include "network/Multipart/QVBMp.h"

#include "network/Multipart/QVBMpMimeTable.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <stdio.h>
#include <string.h>

/* 1 for a space or a tab. */
static int mpIsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/* Trims blanks from both ends of [*start, *end). */
static void mpTrim(char** start, char** end)
{
    while (*start < *end && mpIsBlank(**start))
        ++*start;
    while (*end > *start && mpIsBlank((*end)[-1]))
        --*end;
}

/*
 * Reads one value at *cursor up to ";" or the end of the line text, honouring a quoted string
 * (which may itself hold ";"). The value is NUL-terminated in place; returns it and moves
 * *cursor past the ";" (or to the end).
 */
static char* mpTakeValue(char** cursor)
{
    char* p = *cursor;
    while (mpIsBlank(*p))
        ++p;
    if (*p == '"') {
        char* value = ++p;
        char* out = p;
        while (*p && *p != '"') {
            if (*p == '\\' && p[1])
                ++p;
            *out++ = *p++;
        }
        if (*p == '"')
            ++p;
        while (*p && *p != ';')
            ++p;
        if (*p == ';')
            ++p;
        *out = '\0';
        *cursor = p;
        return value;
    }
    char* start = p;
    while (*p && *p != ';')
        ++p;
    char* end = p;
    if (*p == ';')
        ++p;
    mpTrim(&start, &end);
    *end = '\0';
    *cursor = p;
    return start;
}

/* Records one parameter of a field; unknown names are ignored. */
static void mpSetParameter(QVBMpPartHeader* out, const char* name, const char* value)
{
    QVBalDebug(QVBAL_TRACE_NET, "SubTypes - %s - %s\n", name, value);
    if (!QVBalStrICmp(name, "charset"))
        out->charset = value;
    else if (!QVBalStrICmp(name, "filename"))
        out->filename = value;
    else if (!QVBalStrICmp(name, "type"))
        out->type = QVBMpGetMimeCode(value);
    else if (!QVBalStrICmp(name, "start"))
        out->start = value;
    else if (!QVBalStrICmp(name, "start-info"))
        out->startInfo = value;
    else if (!QVBalStrICmp(name, "boundary"))
        out->boundary = value;
    else if (!QVBalStrICmp(name, "size"))
        out->size = QVBalAtoi(value);
}

/* Parses one NUL-terminated line (without its line end) into the record. */
static void mpParseLine(char* line, QVBMpPartHeader* out)
{
    char* colon = strchr(line, ':');
    if (!colon)
        return;
    char* nameEnd = colon;
    char* name = line;
    mpTrim(&name, &nameEnd);
    *nameEnd = '\0';
    char* cursor = colon + 1;
    char* value = mpTakeValue(&cursor);
    if (!QVBalStrICmp(name, "Content-Type")) {
        out->contentTypeName = value;
        out->contentType = *value ? QVBMpGetMimeCode(value) : QVB_MIME_UNKNOWN;
    } else if (!QVBalStrICmp(name, "Content-ID"))
        out->contentId = value;
    else if (!QVBalStrICmp(name, "Content-Location"))
        out->contentLocation = value;
    else if (!QVBalStrICmp(name, "Content-Description"))
        out->contentDescription = value;
    else if (!QVBalStrICmp(name, "Content-Disposition"))
        out->disposition = value;
    else if (!QVBalStrICmp(name, "Content-Transfer-Encoding"))
        out->transferEncoding = value;
    else
        return;
    while (*cursor) {
        while (mpIsBlank(*cursor))
            ++cursor;
        char* paramName = cursor;
        while (*cursor && *cursor != '=' && *cursor != ';')
            ++cursor;
        if (*cursor != '=') {
            if (*cursor == ';')
                ++cursor;
            continue;
        }
        char* paramEnd = cursor;
        mpTrim(&paramName, &paramEnd);
        *paramEnd = '\0';
        ++cursor;
        char* paramValue = mpTakeValue(&cursor);
        if (*paramName)
            mpSetParameter(out, paramName, paramValue);
    }
}

/* Parses a header block into a zeroed record; 1 when at least one line was read, else 0. */
int QVBMpParseHeaderBlock(const char* block, int32_t length, QVBMpPartHeader* out)
{
    memset(out, 0, sizeof(*out));
    if (!block || length <= 0)
        return 0;
    out->text = (char*)QVBalMemAlloc((size_t)length + 1);
    if (!out->text)
        return 0;
    memcpy(out->text, block, (size_t)length);
    out->text[length] = '\0';
    /* A NUL inside the block ends it. */
    char* end = out->text + strlen(out->text);
    int lines = 0;
    char* line = out->text;
    while (line < end) {
        char* next = line;
        while (next < end && *next != '\n')
            ++next;
        char* lineEnd = next;
        while (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        *lineEnd = '\0';
        if (lineEnd > line) {
            ++lines;
            mpParseLine(line, out);
        }
        line = next < end ? next + 1 : end;
    }
    return lines > 0;
}

/* Frees the record's working text. */
void QVBMpFreeHeader(QVBMpPartHeader* header)
{
    if (!header)
        return;
    QVBalMemFree(header->text);
    header->text = 0;
}

/* The Content-Type value of a response header (up to ";" or the line end) as a MIME code. */
static unsigned short mpResponseType(const char* header, const char** valueOut, int* lengthOut)
{
    /* The field at the start of a line: "X-Content-Type-Options" is not it. */
    const char* field = QVBRmFindHeaderLine(header, "Content-Type:");
    if (!field)
        return QVB_MIME_UNKNOWN;
    const char* value = field + 13;
    while (*value == ' ')
        ++value;
    int n = 0;
    while (value[n] && value[n] != ';' && value[n] != '\r' && value[n] != '\n')
        ++n;
    while (n > 0 && mpIsBlank(value[n - 1]))
        --n;
    if (valueOut)
        *valueOut = value;
    if (lengthOut)
        *lengthOut = n;
    return QVBMpGetMimeCodeN(value, n);
}

/* 1 when the response header names a multipart type the module splits, else 0. */
int QVBMpIsMultipartResponse(const char* header)
{
    if (!header)
        return 0;
    unsigned short code = mpResponseType(header, 0, 0);
    if (code == QVBMpGetMimeCode("multipart/mixed") || code == QVBMpGetMimeCode("multipart/alternative")
        || code == QVBMpGetMimeCode("application/vnd.wap.multipart.mixed")
        || code == QVBMpGetMimeCode("application/vnd.wap.multipart.related")
        || code == QVBMpGetMimeCode("application/vnd.wap.multipart.alternative"))
        return 1;
    if (code != QVBMpGetMimeCode("multipart/related"))
        return 0;
    /* Download descriptors and rights objects sent as multipart/related go to the client whole. */
    static const char* const kept[] = { "application/vnd.oma.dd+xml", "application/vnd.oma.drm.ro+xml",
        "application/vnd.oma.drm.dcf", "application/vnd.oma.drm.roap-pdu+xml",
        "application/vnd.oma.drm.roap-trigger+xml", 0 };
    const char* type = strstr(header, "type=");
    while (type && type > header && (type[-1] != ';' && type[-1] != ' ' && type[-1] != '\t'))
        type = strstr(type + 5, "type=");
    if (!type)
        return 1;
    const char* value = type + 5;
    while (*value == ' ')
        ++value;
    if (*value == '"')
        ++value;
    size_t n = 0;
    while (value[n] && value[n] != ';' && value[n] != '\r' && value[n] != '\n' && value[n] != '"')
        ++n;
    for (int i = 0; kept[i]; ++i) {
        if (strlen(kept[i]) == n && !QVBalStrNICmp(value, kept[i], n))
            return 0;
    }
    return 1;
}

/* Removes, in place, every line whose field name is `name` (any case); returns the new length. */
static size_t mpRemoveField(char* text, size_t length, const char* name)
{
    size_t nameLength = strlen(name);
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        size_t next = end < length ? end + 1 : length;
        if (next - at > nameLength && !QVBalStrNICmp(text + at, name, nameLength)
            && (text[at + nameLength] == ':' || mpIsBlank(text[at + nameLength]))) {
            memmove(text + at, text + next, length - next);
            length -= next - at;
            text[length] = '\0';
            continue;
        }
        at = next;
    }
    return length;
}

/* A new header text with the marker, length and type lines (see QVBMp.h). */
char* QVBMpRewriteHeader(const char* header, int32_t* length, int32_t bodyLength, int remove, const char* typeName,
    const char* charset)
{
    size_t oldLength = header ? strlen(header) : 0;
    if (length && *length >= 0 && (size_t)*length < oldLength)
        oldLength = (size_t)*length;
    size_t extra = 96 + (typeName ? strlen(typeName) : 0) + (charset ? strlen(charset) : 0);
    char* text = (char*)QVBalMemAlloc(oldLength + extra + 3);
    if (!text)
        return 0;
    if (oldLength)
        memcpy(text, header, oldLength);
    text[oldLength] = '\0';
    size_t n = strlen(text);
    /* End with exactly one line end. */
    while (n >= 2 && text[n - 1] == '\n' && (text[n - 2] == '\n' || (n >= 4 && !memcmp(text + n - 4, "\r\n\r\n", 4)))) {
        n -= text[n - 2] == '\n' ? 1 : 2;
        text[n] = '\0';
    }
    if (remove) {
        n = mpRemoveField(text, n, "Content-Length");
        n = mpRemoveField(text, n, "Content-Type");
    }
    if (n && text[n - 1] != '\n') {
        memcpy(text + n, "\r\n", 3);
        n += 2;
    }
    int written = snprintf(text + n, extra, "X-QVB-Multi: YES\r\nContent-Length: %d\r\n", (int)bodyLength);
    n += (size_t)written;
    if (remove && typeName) {
        if (charset && *charset)
            written = snprintf(text + n, extra - (size_t)written, "Content-Type: %s; charset=\"%s\"\r\n", typeName, charset);
        else
            written = snprintf(text + n, extra - (size_t)written, "Content-Type: %s\r\n", typeName);
        n += (size_t)written;
    }
    if (length)
        *length = (int32_t)n;
    return text;
}

/* Splits the origin of an absolute http(s) URL: scheme length, host and port. 0 for others. */
static int mpOrigin(const char* url, size_t* schemeLength, const char** host, size_t* hostLength, int* port)
{
    if (!url)
        return 0;
    size_t s;
    int defaultPort;
    if (!QVBalStrNICmp(url, "http://", 7)) {
        s = 4;
        defaultPort = 80;
    } else if (!QVBalStrNICmp(url, "https://", 8)) {
        s = 5;
        defaultPort = 443;
    } else
        return 0;
    QVBRmUrlAuthority split = QVBRmSplitUrlAuthority(url + s + 3);
    const char* authority = split.host;
    size_t a = (size_t)(split.end - split.host);
    size_t h = a;
    *port = defaultPort;
    const char* colon = (const char*)memchr(authority, ':', a);
    if (colon) {
        h = (size_t)(colon - authority);
        int value = 0;
        for (const char* p = colon + 1; p < authority + a; ++p) {
            if (*p < '0' || *p > '9' || value > 65535)
                return 0;
            value = value * 10 + (*p - '0');
        }
        if (colon + 1 < authority + a)
            *port = value;
    }
    *schemeLength = s;
    *host = authority;
    *hostLength = h;
    return h > 0;
}

/* 1 when the two URLs have the same scheme, host and port. */
int QVBMpIsSameOrigin(const char* url, const char* other)
{
    size_t s1, s2, h1, h2;
    const char *host1, *host2;
    int p1, p2;
    if (!mpOrigin(url, &s1, &host1, &h1, &p1) || !mpOrigin(other, &s2, &host2, &h2, &p2))
        return 0;
    return s1 == s2 && !QVBalStrNICmp(url, other, s1) && h1 == h2 && !QVBalStrNICmp(host1, host2, h1) && p1 == p2;
}
