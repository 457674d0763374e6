/*
 * Text helpers of the request manager. Every returned text is allocated with QVBalMemAlloc
 * and belongs to the caller.
 */
#include "network/RequestMgr/QVBRmUtil.h"

#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmPlatform.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* A new NUL-terminated copy of n bytes of text, or null. */
static char* rmCopyN(const char* text, size_t n)
{
    char* copy = (char*)QVBalMemAlloc(n + 1);
    if (!copy)
        return 0;
    memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}

/* The class of an HTTP status. */
int QVBRmStatusClass(int32_t status)
{
    if (status == 200)
        return QVB_RM_STATUS_OK;
    if ((status >= 201 && status <= 206) || status == 400 || (status >= 402 && status <= 406)
        || (status >= 408 && status <= 417) || (status >= 500 && status <= 505))
        return QVB_RM_STATUS_DELIVER;
    /* 308 keeps the method like 307; the request is followed the same way. */
    if ((status >= 300 && status <= 303) || (status >= 305 && status <= 308))
        return QVB_RM_STATUS_REDIRECT;
    if (status == 304)
        return QVB_RM_STATUS_NOT_MODIFIED;
    if (status == 401 || status == 407)
        return QVB_RM_STATUS_CHALLENGE;
    return QVB_RM_STATUS_REFUSED;
}

/* The error for a refused status: its low 8 bits, unless those read as one of the manager's
   own codes (all below 138) or as a failed conversion (255). */
uint8_t QVBRmRefusedStatusError(int32_t status)
{
    uint8_t low = (uint8_t)(status & 0xFF);
    if (low < 138 || low == 255)
        return QVB_RM_ERR_UNHANDLED_STATUS;
    return low;
}

/* 1 for 300-308, 401 and 407. */
int QVBRmIsRedirectOrChallenge(int32_t status)
{
    return (status >= 300 && status <= 308) || status == 401 || status == 407;
}

/* The ASCII lower case of c; other characters unchanged. */
char QVBRmLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* 1 when text starts with prefix, ASCII case ignored; 0 for a null text or prefix. */
int QVBRmStartsWithNoCase(const char* text, const char* prefix)
{
    if (!text || !prefix)
        return 0;
    for (; *prefix; ++prefix, ++text) {
        if (!*text || QVBRmLowerAscii(*text) != QVBRmLowerAscii(*prefix))
            return 0;
    }
    return 1;
}

/* Length of an http or https scheme with its "//", else 0. */
size_t QVBRmHttpSchemeLength(const char* url)
{
    if (QVBRmStartsWithNoCase(url, "http://"))
        return 7;
    if (QVBRmStartsWithNoCase(url, "https://"))
        return 8;
    return 0;
}

/* The authority at start: its end and its host after the last "@" of user information. */
QVBRmUrlAuthority QVBRmSplitUrlAuthority(const char* start)
{
    QVBRmUrlAuthority authority = { start, start + strcspn(start, "/?#") };
    for (const char* p = start; p < authority.end; ++p) {
        if (*p == '@')
            authority.host = p + 1;
    }
    return authority;
}

/* Offset in url of the end of the authority that starts at offset from. */
static size_t rmAuthorityEnd(const char* url, size_t from)
{
    return (size_t)(QVBRmSplitUrlAuthority(url + from).end - url);
}

/* A normalised copy of url: fragment cut, a "/" between host and query when the path is empty. */
char* QVBRmNormaliseUrl(const char* url)
{
    if (!url)
        return 0;
    if (QVBRmStartsWithNoCase(url, "cid:"))
        return QVBalStrDup(url);
    size_t length = strcspn(url, "#");
    size_t hostStart = QVBRmHttpSchemeLength(url);
    size_t hostEnd = hostStart ? rmAuthorityEnd(url, hostStart) : length;
    if (!hostStart) {
        /* Other schemes: a "/" anywhere before the fragment is enough. */
        const char* slash = (const char*)memchr(url, '/', length);
        hostEnd = slash ? (size_t)(slash - url) : length;
    }
    if (hostEnd > length)
        hostEnd = length;
    int needSlash = hostEnd >= length || url[hostEnd] != '/';
    char* copy = (char*)QVBalMemAlloc(length + 2);
    if (!copy)
        return 0;
    memcpy(copy, url, hostEnd);
    size_t n = hostEnd;
    if (needSlash)
        copy[n++] = '/';
    memcpy(copy + n, url + hostEnd, length - hostEnd);
    n += length - hostEnd;
    copy[n] = 0;
    return copy;
}

/* 1 when an http or https URL names a host. */
int QVBRmUrlHasHost(const char* url)
{
    size_t start = QVBRmHttpSchemeLength(url);
    if (!start)
        return 0;
    QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(url + start);
    return authority.end != authority.host;
}

/* The lowercased host of an http or https URL, or null. */
char* QVBRmGetHost(const char* url)
{
    if (!QVBRmUrlHasHost(url))
        return 0;
    // User information never goes into the Host line: it would send a password in the clear.
    QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(url + QVBRmHttpSchemeLength(url));
    char* host = rmCopyN(authority.host, (size_t)(authority.end - authority.host));
    if (!host)
        return 0;
    for (char* c = host; *c; ++c)
        *c = (char)tolower((unsigned char)*c);
    return host;
}

/* 1 when text begins with a URL scheme ("name:"), else 0. */
static int rmHasScheme(const char* text)
{
    if (!isalpha((unsigned char)text[0]))
        return 0;
    size_t i = 1;
    while (isalnum((unsigned char)text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')
        ++i;
    return text[i] == ':';
}

/* Joins base (n bytes) and location into a new text. */
static char* rmJoin(const char* base, size_t n, const char* location)
{
    size_t locationLength = strlen(location);
    char* joined = (char*)QVBalMemAlloc(n + locationLength + 1);
    if (!joined)
        return 0;
    memcpy(joined, base, n);
    memcpy(joined + n, location, locationLength + 1);
    return joined;
}

/* Resolves a relative Location against an http or https URL. */
static char* rmResolveRelative(const char* url, const char* location)
{
    size_t schemeLength = QVBRmHttpSchemeLength(url);
    if (!schemeLength) {
        if (location[0] == '/')
            QVBalDebug(QVBAL_TRACE_NET, "QVBRmMakeHostUrlScheme: Other than HTTP or HTTPS SCheme\n");
        else
            QVBalDebug(QVBAL_TRACE_NET, "QVBRmMakeRedirectUrlScheme: Other than HTTP or HTTPS SCheme\n");
        return QVBalStrDup(location);
    }
    if (location[0] == '/' && location[1] == '/')
        return rmJoin(url, schemeLength - 2, location);
    size_t hostEnd = rmAuthorityEnd(url, schemeLength);
    if (location[0] == '/')
        return rmJoin(url, hostEnd, location);
    size_t beforeQuery = strcspn(url, "?#");
    if (location[0] == '?')
        return rmJoin(url, beforeQuery, location);
    if (location[0] == '#' || !location[0])
        return rmJoin(url, beforeQuery, location);
    /* The directory of the current path; the host always stays. */
    size_t cut = beforeQuery;
    while (cut > hostEnd && url[cut - 1] != '/')
        --cut;
    if (cut <= hostEnd) {
        char* withSlash = rmJoin(url, hostEnd, "/");
        if (!withSlash)
            return 0;
        char* result = rmResolveRelative(withSlash, location);
        QVBalMemFree(withSlash);
        return result;
    }
    for (;;) {
        if (location[0] == '.' && location[1] == '/') {
            location += 2;
            continue;
        }
        if (location[0] == '.' && location[1] == '.' && (location[2] == '/' || !location[2])) {
            location += location[2] ? 3 : 2;
            /* Drop the last segment of the directory, never the host's "/". */
            if (cut > hostEnd + 1) {
                --cut;
                while (cut > hostEnd + 1 && url[cut - 1] != '/')
                    --cut;
            }
            continue;
        }
        break;
    }
    return rmJoin(url, cut, location);
}

/* The URL a Location value leads to, canonicalised. */
char* QVBRmResolveLocation(const char* url, const char* location, int* isRelative)
{
    char* joined;
    int relative = !rmHasScheme(location);
    if (relative)
        joined = rmResolveRelative(url ? url : "", location);
    else
        joined = QVBalStrDup(location);
    if (isRelative)
        *isRelative = relative;
    if (!joined)
        return 0;
    char* canonical = QVBRmCanonicaliseUrl(joined);
    QVBalMemFree(joined);
    return canonical;
}

/* 1 for a character that may stand in a URL as it is. */
static int rmIsUrlChar(unsigned char c)
{
    if (isalnum(c))
        return 1;
    return c && strchr("-._~:/?#[]@!$&'()*+,;=%", c) != 0;
}

/* Removes "." and ".." segments of an absolute path in place. */
static void rmRemoveDotSegments(char* path)
{
    char* out = path;
    const char* in = path;
    while (*in) {
        if (in[0] == '/' && in[1] == '.' && (in[2] == '/' || !in[2])) {
            in += 2;
            if (!*in)
                *out++ = '/';
            continue;
        }
        if (in[0] == '/' && in[1] == '.' && in[2] == '.' && (in[3] == '/' || !in[3])) {
            in += 3;
            while (out > path && *--out != '/') { }
            if (!*in)
                *out++ = '/';
            continue;
        }
        do {
            *out++ = *in++;
        } while (*in && *in != '/');
    }
    *out = 0;
}

/* A canonical copy of url. */
char* QVBRmCanonicaliseUrl(const char* url)
{
    if (!url)
        return 0;
    size_t length = strlen(url);
    char* out = (char*)QVBalMemAlloc(length * 3 + 2);
    if (!out)
        return 0;
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)url[i];
        if (c == '\t' || c == '\r' || c == '\n')
            continue;
        if (rmIsUrlChar(c)) {
            out[n++] = (char)c;
            continue;
        }
        static const char hex[] = "0123456789ABCDEF";
        out[n++] = '%';
        out[n++] = hex[c >> 4];
        out[n++] = hex[c & 15];
    }
    out[n] = 0;
    size_t schemeLength = QVBRmHttpSchemeLength(out);
    if (!schemeLength)
        return out;
    size_t hostEnd = rmAuthorityEnd(out, schemeLength);
    for (size_t i = 0; i < hostEnd; ++i)
        out[i] = (char)tolower((unsigned char)out[i]);
    if (out[hostEnd] == '/') {
        size_t pathEnd = hostEnd + strcspn(out + hostEnd, "?#");
        char saved = out[pathEnd];
        char* rest = QVBalStrDup(out + pathEnd);
        if (!rest) {
            QVBalMemFree(out);
            return 0;
        }
        out[pathEnd] = 0;
        rmRemoveDotSegments(out + hostEnd);
        (void)saved;
        size_t pathLength = strlen(out);
        memmove(out + pathLength, rest, strlen(rest) + 1);
        QVBalMemFree(rest);
    }
    return out;
}

/* Decodes "%XX" in place. */
void QVBRmPercentDecode(char* text)
{
    char* out = text;
    for (const char* in = text; *in;) {
        int high = in[0] == '%' ? QVBalHexDigitValue((unsigned char)in[1]) : -1;
        int low = high >= 0 ? QVBalHexDigitValue((unsigned char)in[2]) : -1;
        if (low >= 0) {
            *out++ = (char)(high * 16 + low);
            in += 3;
        } else
            *out++ = *in++;
    }
    *out = 0;
}

/* The first line starting with name, or null. */
const char* QVBRmFindHeaderLine(const char* header, const char* name)
{
    if (!header || !name)
        return 0;
    const char* line = header;
    while (*line) {
        if (QVBRmStartsWithNoCase(line, name))
            return line;
        const char* lf = strchr(line, '\n');
        if (!lf)
            return 0;
        line = lf + 1;
    }
    return 0;
}

/* The value of field name in a header block, in place (its length in *length), or null. */
static const char* rmHeaderfieldSpan(const char* header, const char* name, size_t* length)
{
    if (!header || !name)
        return 0;
    const char* line = header;
    for (;;) {
        if (!*line)
            return 0;
        if (QVBRmStartsWithNoCase(line, name))
            break;
        const char* lf = strchr(line, '\n');
        if (!lf) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBRmGetHeaderfieldValue: CRLF not found\n");
            return 0;
        }
        line = lf + 1;
    }
    const char* value = line + strlen(name);
    while (*value == ':' || *value == ' ' || *value == '\t')
        ++value;
    const char* stops = QVBRmStartsWithNoCase(name, "Location:") ? "\r\n" : "\r\n;";
    size_t n = strcspn(value, stops);
    while (n && (value[n - 1] == ' ' || value[n - 1] == '\t'))
        --n;
    *length = n;
    return value;
}

/* The value of a header field as a new text, or null. */
char* QVBRmGetHeaderfieldValue(const char* header, const char* name)
{
    size_t length = 0;
    const char* value = rmHeaderfieldSpan(header, name, &length);
    return value ? rmCopyN(value, length) : 0;
}

/* Removes every line starting with name; returns the new length. */
size_t QVBRmRemoveHeaderLines(char* header, const char* name)
{
    if (!header)
        return 0;
    char* out = header;
    const char* line = header;
    while (*line) {
        const char* lf = strchr(line, '\n');
        size_t lineLength = lf ? (size_t)(lf - line) + 1 : strlen(line);
        if (!QVBRmStartsWithNoCase(line, name)) {
            memmove(out, line, lineLength);
            out += lineLength;
        }
        line += lineLength;
    }
    *out = 0;
    return (size_t)(out - header);
}

/* 1 when the response is sent in chunks (read in place: no allocation can fail here). */
int QVBRmIsChunkedResponse(const char* header)
{
    size_t length = 0;
    const char* value = rmHeaderfieldSpan(header, "Transfer-Encoding:", &length);
    if (!value)
        return 0;
    if (length > 50)
        length = 50;
    for (size_t i = 0; i + 7 <= length; ++i) {
        if (QVBRmStartsWithNoCase(value + i, "chunked"))
            return 1;
    }
    return 0;
}

/* The body encoding named by Content-Encoding (read in place: no allocation can fail here). */
uint8_t QVBRmContentEncoding(const char* header)
{
    size_t length = 0;
    const char* value = rmHeaderfieldSpan(header, "Content-Encoding:", &length);
    if (!value)
        return QVB_RM_ENCODING_NONE;
    if (length >= 4 && QVBRmStartsWithNoCase(value, "gzip"))
        return QVB_RM_ENCODING_GZIP;
    if (length >= 7 && QVBRmStartsWithNoCase(value, "deflate"))
        return QVB_RM_ENCODING_DEFLATE;
    return QVB_RM_ENCODING_NONE;
}
