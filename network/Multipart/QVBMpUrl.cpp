/*
 * URL splitting and resolution and the transfer decodings of multipart bodies.
 *
 * Resolution follows the module's long-standing rules (a reference is resolved against the
 * base's scheme, authority and directory), with the dot-segment and query handling of RFC 3986
 * where the simple rules would build a wrong address.
 */
#include "network/Multipart/QVBMpUrl.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <string.h>

/* Builds a growing text; `failed` is set once an allocation is refused. */
typedef struct MpText {
    char* data;
    size_t length;
    size_t capacity;
    int failed;
} MpText;

/* Appends `n` bytes of `s` to the text; returns 0, or -1 when memory is short. */
static int mpTextAppend(MpText* text, const char* s, size_t n)
{
    if (text->failed)
        return -1;
    if (text->length + n + 1 > text->capacity) {
        size_t capacity = (text->length + n + 1) * 2;
        char* grown = (char*)QVBalMemAlloc((int)capacity);
        if (!grown) {
            text->failed = 1;
            return -1;
        }
        if (text->data) {
            memcpy(grown, text->data, text->length);
            QVBalMemFree(text->data);
        }
        text->data = grown;
        text->capacity = capacity;
    }
    memcpy(text->data + text->length, s, n);
    text->length += n;
    text->data[text->length] = '\0';
    return 0;
}

/* Appends a NUL-terminated text; returns 0 or -1. */
static int mpTextAppendString(MpText* text, const char* s)
{
    return mpTextAppend(text, s, strlen(s));
}

/* Hands the built text to the caller (null when building failed). */
static char* mpTextTake(MpText* text)
{
    if (text->failed) {
        QVBalMemFree(text->data);
        return 0;
    }
    if (!text->data && mpTextAppend(text, "", 0) < 0)
        return 0;
    return text->data;
}

/* True when `s` starts with `prefix` (compared with case). */
static int mpStartsWith(const char* s, const char* prefix)
{
    return !strncmp(s, prefix, strlen(prefix));
}

/* Removes "/./" and "/../" segments of the path part (before any "?") in place; returns the text. */
char* QVBMpRemoveDotSegments(char* text)
{
    if (!text)
        return text;
    size_t end = strcspn(text, "?");
    size_t r = 0;
    size_t w = 0;
    while (r < end) {
        if (text[r] == '/' && r + 3 <= end && !strncmp(text + r, "/./", 3)) {
            r += 2;
            continue;
        }
        if (text[r] == '/' && r + 4 <= end && !strncmp(text + r, "/../", 4)) {
            while (w > 0 && text[w - 1] != '/')
                --w;
            w = w > 0 ? w - 1 : 0;
            r += 3;
            continue;
        }
        text[w++] = text[r++];
    }
    memmove(text + w, text + end, strlen(text + end) + 1);
    return text;
}

/* Splits `text` in place into its components; absent ones stay null. */
void QVBMpSplitUrl(char* text, QVBMpParsedUrl* parts)
{
    memset(parts, 0, sizeof(*parts));
    if (!text)
        return;
    char* hash = strrchr(text, '#');
    if (hash) {
        *hash = '\0';
        parts->fragment = hash + 1;
    }
    char* rest = text;
    for (char* p = text; *p && *p != '/' && *p != '#' && *p != '?'; ++p) {
        if (*p == ':' && p[1] == '/') {
            *p = '\0';
            parts->scheme = text;
            rest = p + 1;
            break;
        }
    }
    if (rest[0] != '/') {
        if (*rest)
            parts->relativePath = QVBMpRemoveDotSegments(rest);
        return;
    }
    if (rest[1] != '/') {
        parts->path = QVBMpRemoveDotSegments(rest) + 1;
        return;
    }
    parts->authority = rest + 2;
    char* slash = strchr(parts->authority, '/');
    if (!slash)
        return;
    // Dot segments are removed with the leading "/" still in place, so that "/../" is seen.
    QVBMpRemoveDotSegments(slash);
    *slash = '\0';
    parts->path = slash + 1;
}

/* Answers 1 when the text is an absolute URL ("scheme:/..." or mailto:/tel:), else 0. */
int QVBMpIsAbsoluteUrl(const char* text)
{
    if (!text)
        return 0;
    if (mpStartsWith(text, "mailto:") || mpStartsWith(text, "tel:"))
        return 1;
    for (const char* p = text; *p && *p != '/' && *p != '?' && *p != '#'; ++p) {
        if (*p == ':' && p[1] == '/')
            return 1;
    }
    return 0;
}

/* Writes the lower-cased scheme-and-host prefix of an HTTP(S) URL; returns 0, or -1 for others. */
int QVBMpMakeHostUrl(const char* url, char* out)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpMakeHostUrl: Enter\n");
    size_t prefix;
    if (mpStartsWith(url, "http://"))
        prefix = 7;
    else if (mpStartsWith(url, "https://"))
        prefix = 8;
    else
        return -1;
    memcpy(out, url, prefix);
    size_t i = prefix;
    // The host ends at the path, and also at a query or fragment that follows it directly.
    for (; url[i] && url[i] != '/' && url[i] != '?' && url[i] != '#'; ++i)
        out[i] = (url[i] >= 'A' && url[i] <= 'Z') ? (char)(url[i] - 'A' + 'a') : url[i];
    out[i] = '\0';
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpMakeHostUrl: Exit with %s \n", out);
    return 0;
}

/* Cuts a base path after the last "/" that precedes its final directory name, `steps` times. */
static void mpStepUp(char* path, int steps)
{
    size_t end = strcspn(path, "?");
    while (end > 0 && path[end - 1] != '/')
        --end;
    for (int i = 0; i < steps && end > 0; ++i) {
        --end;
        while (end > 0 && path[end - 1] != '/')
            --end;
    }
    path[end] = '\0';
}

/* Appends the base path with its last segment (or its query, for a query reference) replaced. */
static void mpAppendMerged(MpText* out, const char* basePath, const char* relative)
{
    size_t keep = strcspn(basePath, "?");
    if (relative[0] != '?') {
        while (keep > 0 && basePath[keep - 1] != '/')
            --keep;
    }
    mpTextAppend(out, basePath, keep);
    mpTextAppendString(out, relative);
}

/* Resolves `reference` against `base`; returns a new absolute URL or null. */
char* QVBMpMakeAbsURL(const char* reference, const char* base)
{
    if (!reference)
        return 0;
    if (QVBMpIsAbsoluteUrl(reference)) {
        char* copy = QVBalStrDup(reference);
        return copy ? QVBMpRemoveDotSegments(copy) : 0;
    }
    int steps = 0;
    while (1) {
        if (mpStartsWith(reference, "./"))
            reference += 2;
        else if (mpStartsWith(reference, "../")) {
            reference += 3;
            ++steps;
        } else
            break;
    }
    MpText out = { 0, 0, 0, 0 };
    if (reference[0] == '/' && reference[1] != '/') {
        if (!base)
            return 0;
        char* prefix = (char*)QVBalMemAlloc((int)strlen(base) + 1);
        if (!prefix)
            return 0;
        if (QVBMpMakeHostUrl(base, prefix) == 0)
            mpTextAppendString(&out, prefix);
        QVBalMemFree(prefix);
        mpTextAppendString(&out, reference);
        char* result = mpTextTake(&out);
        return result ? QVBMpRemoveDotSegments(result) : 0;
    }

    char* r = QVBalStrDup(reference);
    char* b = QVBalStrDup(base ? base : "");
    if (!r || !b) {
        QVBalMemFree(r);
        QVBalMemFree(b);
        return 0;
    }
    QVBMpParsedUrl rp, bp;
    QVBMpSplitUrl(r, &rp);
    QVBMpSplitUrl(b, &bp);
    if (steps && bp.path)
        mpStepUp(bp.path, steps);

    const char* scheme = rp.scheme ? rp.scheme : bp.scheme;
    if (rp.scheme && bp.scheme && strcmp(rp.scheme, bp.scheme))
        bp.path = bp.relativePath = bp.fragment = 0;
    if (scheme) {
        mpTextAppendString(&out, scheme);
        mpTextAppendString(&out, ":");
    }
    if (rp.authority || bp.authority) {
        mpTextAppendString(&out, "//");
        mpTextAppendString(&out, rp.authority ? rp.authority : bp.authority);
        if (rp.authority && bp.authority && strcmp(rp.authority, bp.authority))
            bp.path = bp.relativePath = bp.fragment = 0;
    }
    if (rp.path) {
        mpTextAppendString(&out, "/");
        mpTextAppendString(&out, rp.path);
    } else if (bp.path) {
        mpTextAppendString(&out, "/");
        if (rp.relativePath)
            mpAppendMerged(&out, bp.path, rp.relativePath);
        else
            mpTextAppendString(&out, bp.path);
    } else if (rp.relativePath) {
        mpTextAppendString(&out, "/");
        mpTextAppendString(&out, rp.relativePath);
    } else if (bp.relativePath) {
        mpTextAppendString(&out, "/");
        mpTextAppendString(&out, bp.relativePath);
    } else if (rp.authority || bp.authority) {
        mpTextAppendString(&out, "/");
    }
    // A reference's fragment is its own; the base's fragment never carries over.
    if (rp.fragment) {
        mpTextAppendString(&out, "#");
        mpTextAppendString(&out, rp.fragment);
    }
    QVBalMemFree(r);
    QVBalMemFree(b);
    return mpTextTake(&out);
}

/* Makes "cid:" followed by the Content-ID without its first and last character. */
char* QVBMpMakeCidUrl(const char* contentId)
{
    size_t n = contentId ? strlen(contentId) : 0;
    size_t inner = n >= 2 ? n - 2 : 0;
    char* url = (char*)QVBalMemAlloc((int)(inner + 5));
    if (!url)
        return 0;
    memcpy(url, "cid:", 4);
    if (inner)
        memcpy(url + 4, contentId + 1, inner);
    url[4 + inner] = '\0';
    return url;
}

/* Value of one Base64 character, or -1 for a character that is not in the alphabet. */
static int mpBase64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

/* Index of the next significant Base64 character (alphabet or "=") at or after `i`. */
static int mpBase64Next(const char* text, int length, int i)
{
    while (i < length && text[i] != '=' && mpBase64Value(text[i]) < 0)
        ++i;
    return i;
}

/* Decodes Base64 text, skipping characters outside the alphabet; returns new bytes or null. */
unsigned char* QVBMpBase64Decode(const char* text, int length, int* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!text || length < 0)
        return 0;
    size_t size = (size_t)length * 3 / 4 + 4;
    unsigned char* out = (unsigned char*)QVBalMemCalloc(1, (int)size);
    if (!out)
        return 0;
    int produced = 0;
    int quad[4];
    int have = 0;
    int i = mpBase64Next(text, length, 0);
    while (i < length) {
        if (text[i] == '=') {
            int next = mpBase64Next(text, length, i + 1);
            int padOk = (have == 3) || (have == 2 && next < length && text[next] == '=');
            if (!padOk)
                break;
            if (have == 2) {
                out[produced++] = (unsigned char)((quad[0] << 2) | (quad[1] >> 4));
                break;
            }
            out[produced++] = (unsigned char)((quad[0] << 2) | (quad[1] >> 4));
            out[produced++] = (unsigned char)(((quad[1] & 15) << 4) | (quad[2] >> 2));
            break;
        }
        quad[have++] = mpBase64Value(text[i]);
        if (have == 4) {
            out[produced++] = (unsigned char)((quad[0] << 2) | (quad[1] >> 4));
            out[produced++] = (unsigned char)(((quad[1] & 15) << 4) | (quad[2] >> 2));
            out[produced++] = (unsigned char)(((quad[2] & 3) << 6) | quad[3]);
            have = 0;
        }
        i = mpBase64Next(text, length, i + 1);
    }
    if (outLength)
        *outLength = produced;
    return out;
}

/* Length of a soft line break after "=" at `i` (blanks, then CR LF, CR or LF), or 0 for none. */
static int mpSoftBreakLength(const char* text, int length, int i)
{
    int j = i;
    while (j < length && (text[j] == ' ' || text[j] == '\t'))
        ++j;
    if (j < length && text[j] == '\r')
        return j + 1 - i + (j + 1 < length && text[j + 1] == '\n');
    if (j < length && text[j] == '\n')
        return j + 1 - i;
    return 0;
}

/* Decodes quoted-printable text; returns new NUL-terminated bytes or null. */
unsigned char* QVBMpQPDecode(const char* text, int length, int* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!text || length < 0)
        return 0;
    unsigned char* out = (unsigned char*)QVBalMemAlloc(length + 1);
    if (!out)
        return 0;
    int produced = 0;
    int i = 0;
    while (i < length) {
        if (text[i] != '=') {
            out[produced++] = (unsigned char)text[i++];
            continue;
        }
        int soft = mpSoftBreakLength(text, length, i + 1);
        if (soft) {
            i += 1 + soft;
            continue;
        }
        int high = i + 1 < length ? QVBalHexDigitValue((unsigned char)text[i + 1]) : -1;
        int low = i + 2 < length ? QVBalHexDigitValue((unsigned char)text[i + 2]) : -1;
        if (high < 0 || low < 0)
            break;
        out[produced++] = (unsigned char)(high * 16 + low);
        i += 3;
    }
    out[produced] = '\0';
    if (outLength)
        *outLength = produced;
    return out;
}
