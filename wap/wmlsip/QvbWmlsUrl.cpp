/*
 * URL splitting, validity and resolution.
 */
#include "wap/wmlsip/QvbWmlsUrl.h"

#include "wap/wmlsec/WmlsController.h"
#include <ctype.h>
#include <string.h>

// Takes URLs apart into offset and length pairs that point into the caller's text, and builds
// validity checks, resolution and shortening on that one split. Resolution picks each component
// from the relative or the base URL, merges and simplifies the path, then writes everything in
// order into a growing buffer. Functions that return text hand back a new allocation for the
// caller to free, or NULL when memory runs out. A length of -1 marks a component as absent, while
// 0 means its delimiter was there with nothing behind it; resolution depends on that difference.
static const QvbWmlsUrlPart noPart = { 0, -1 };

/* Whether a character may follow the first letter of a scheme. */
static int isSchemeChar(int c)
{
    return isalnum(c) || c == '+' || c == '-' || c == '.';
}

/* Splits a URL into scheme, authority (host, port), path, parameters, query and fragment. */
void QvbWmlsUrlSplit(const char* url, QvbWmlsUrlParts* parts)
{
    int32_t n = (int32_t)strlen(url);
    int32_t i = 0;
    parts->scheme = parts->authority = parts->host = parts->port = noPart;
    parts->parameters = parts->query = parts->fragment = noPart;

    // The scan stops at "/", "?" or "#", so a colon further on, as in "a/b:c", is never taken for
    // the end of a scheme.
    int32_t colon = 0;
    while (colon < n && url[colon] != ':' && url[colon] != '/' && url[colon] != '?' && url[colon] != '#')
        ++colon;
    if (colon < n && url[colon] == ':' && colon > 0 && isalpha((unsigned char)url[0])) {
        int ok = 1;
        for (int32_t k = 1; k < colon; ++k)
            ok = ok && isSchemeChar((unsigned char)url[k]);
        // If the prefix is no valid scheme, i stays 0 and the text before the colon is left to the
        // path.
        if (ok) {
            parts->scheme.start = 0;
            parts->scheme.length = colon;
            i = colon + 1;
        }
    }
    if (i + 1 < n && url[i] == '/' && url[i + 1] == '/') {
        int32_t start = i + 2;
        int32_t end = start;
        while (end < n && url[end] != '/' && url[end] != '?' && url[end] != '#')
            ++end;
        parts->authority.start = start;
        parts->authority.length = end - start;
        int32_t hostStart = start;
        for (int32_t k = start; k < end; ++k) {
            if (url[k] == '@')
                hostStart = k + 1;
        }
        int32_t hostEnd = end;
        for (int32_t k = hostStart; k < end; ++k) {
            if (url[k] == ':') {
                hostEnd = k;
                parts->port.start = k + 1;
                parts->port.length = end - k - 1;
                break;
            }
        }
        parts->host.start = hostStart;
        parts->host.length = hostEnd - hostStart;
        i = end;
    }
    int32_t pathEnd = i;
    while (pathEnd < n && url[pathEnd] != '?' && url[pathEnd] != '#')
        ++pathEnd;
    // fullPath keeps the parameters while path loses them below. Both are set for every URL,
    // possibly with length 0, so they need no absent value at the top.
    parts->fullPath.start = i;
    parts->fullPath.length = pathEnd - i;
    parts->path = parts->fullPath;
    // Starting one before the path makes the next loop begin at its first character when there is
    // no slash. Only a ";" in the last segment starts parameters: "/a;x/b;y" gives path "/a;x/b"
    // and parameters "y".
    int32_t lastSlash = i - 1;
    for (int32_t k = i; k < pathEnd; ++k) {
        if (url[k] == '/')
            lastSlash = k;
    }
    for (int32_t k = lastSlash + 1; k < pathEnd; ++k) {
        if (url[k] == ';') {
            parts->path.length = k - i;
            parts->parameters.start = k + 1;
            parts->parameters.length = pathEnd - k - 1;
            break;
        }
    }
    i = pathEnd;
    if (i < n && url[i] == '?') {
        int32_t end = i + 1;
        while (end < n && url[end] != '#')
            ++end;
        parts->query.start = i + 1;
        parts->query.length = end - i - 1;
        i = end;
    }
    if (i < n && url[i] == '#') {
        parts->fragment.start = i + 1;
        // The fragment runs to the end of the text, so a second "#" belongs to it.
        parts->fragment.length = n - i - 1;
    }
}

/* Whether a character is unreserved in URIs. */
static int isUnreserved(int c)
{
    return isalnum(c) || strchr("-_.!~*'()", c) != NULL;
}

/* Whether url[start, start + length) holds only unreserved characters, escapes and `extra`. */
static int charactersValid(const char* url, QvbWmlsUrlPart part, const char* extra)
{
    int32_t end = part.start + part.length;
    for (int32_t k = part.start; k < end; ++k) {
        unsigned char c = (unsigned char)url[k];
        if (c == '%') {
            // Both hex digits must lie inside this part, so an escape can't borrow characters from
            // the component that follows.
            if (k + 2 >= end)
                return 0;
            if (!isxdigit((unsigned char)url[k + 1]) || !isxdigit((unsigned char)url[k + 2]))
                return 0;
            k += 2;
            continue;
        }
        // The test for zero comes first because strchr finds the terminator when asked for 0 and
        // would report a match.
        if (c && (isUnreserved(c) || strchr(extra, c)))
            continue;
        return 0;
    }
    return 1;
}

/* A host: empty, a dotted-quad address or dotted labels whose last label starts with a letter. */
static int hostValid(const char* url, QvbWmlsUrlPart host)
{
    if (host.length <= 0)
        return 1;
    const char* h = url + host.start;
    int32_t n = host.length;
    // One trailing dot is allowed, so "example.com." is checked as "example.com", but a lone "."
    // leaves nothing and fails.
    if (h[n - 1] == '.')
        --n;
    if (n <= 0)
        return 0;
    int allDigits = 1;
    int labels = 0;
    int32_t labelStart = 0;
    int lastStartsWithLetter = 0;
    // The loop runs one step past the last character so that the end closes the final label just
    // as a dot does. An empty label, as in "a..b", is rejected before its first letter is looked
    // at.
    for (int32_t k = 0; k <= n; ++k) {
        if (k == n || h[k] == '.') {
            if (k == labelStart)
                return 0;
            lastStartsWithLetter = isalpha((unsigned char)h[labelStart]);
            ++labels;
            labelStart = k + 1;
            continue;
        }
        unsigned char c = (unsigned char)h[k];
        if (!isalnum(c) && c != '-')
            return 0;
        if (!isdigit(c))
            allDigits = 0;
    }
    // A host of digits and dots alone must have four labels, so "1.2.3" fails. Any other host
    // depends on its last label: "1.2.3.com" passes and "a.1" doesn't.
    if (allDigits)
        return labels == 4;
    return lastStartsWithLetter;
}

/* Whether a URL is valid by the generic URI syntax. */
int QvbWmlsUrlIsValid(const char* url)
{
    QvbWmlsUrlParts p;
    QvbWmlsUrlSplit(url, &p);
    for (const char* c = url; *c; ++c) {
        if ((unsigned char)*c <= 32 || (unsigned char)*c >= 127)
            return 0;
    }
    // Without a recognised scheme, a colon before the first "/", "?" or "#" means a malformed
    // scheme, as in "1a:b" or ":x", and is refused here because the path check would accept the
    // colon.
    if (p.scheme.length < 0) {
        QvbWmlsUrlPart head = { 0, 0 };
        while (url[head.length] && url[head.length] != '/' && url[head.length] != '?' && url[head.length] != '#')
            ++head.length;
        if (memchr(url, ':', (size_t)head.length))
            return 0;
    }
    if (p.authority.length >= 0) {
        // The subtraction of 1 leaves out the "@" before the host. With two of them, as in
        // "a@b@h", the user part is "a@b" and fails, since "@" isn't among its permitted
        // characters.
        QvbWmlsUrlPart user = { p.authority.start, p.host.start - p.authority.start - (p.host.start > p.authority.start ? 1 : 0) };
        if (user.length > 0 && !charactersValid(url, user, ";:&=+$,"))
            return 0;
        if (!hostValid(url, p.host))
            return 0;
        // An absent port has start 0 and length -1, so the loop doesn't run; an empty port passes
        // too.
        for (int32_t k = p.port.start; k < p.port.start + p.port.length; ++k) {
            if (!isdigit((unsigned char)url[k]))
                return 0;
        }
    }
    if (!charactersValid(url, p.fullPath, ":@&=+$,/;"))
        return 0;
    if (p.query.length > 0 && !charactersValid(url, p.query, ";/?:@&=+$,"))
        return 0;
    if (p.fragment.length > 0 && !charactersValid(url, p.fragment, ";/?:@&=+$,"))
        return 0;
    return 1;
}

/* Whether a URL has a scheme. */
int QvbWmlsUrlIsAbsolute(const char* url)
{
    QvbWmlsUrlParts p;
    QvbWmlsUrlSplit(url, &p);
    return p.scheme.length > 0;
}

/* A new copy of one component, "" when absent. */
char* QvbWmlsUrlComponent(const char* url, const QvbWmlsUrlPart* part)
{
    int32_t n = part->length > 0 ? part->length : 0;
    // The extra zeroed byte is the terminator.
    char* out = (char*)WmlsMemCalloc((uint32_t)n + 1, 1);
    if (out && n)
        memcpy(out, url + part->start, (size_t)n);
    return out;
}

/* A growable byte buffer of one resolution. */
typedef struct UrlBuffer {
    char* text;
    int32_t length;
    int32_t capacity;
    int failed;
} UrlBuffer;

/* Appends bytes, recording a memory failure. */
static void appendBytes(UrlBuffer* b, const char* s, int32_t n)
{
    // A failure is sticky: later appends do nothing, so callers can chain them and test failed
    // once at the end. An append of no bytes allocates nothing, so text can still be NULL
    // afterwards.
    if (b->failed || n <= 0)
        return;
    if (b->length + n + 1 > b->capacity) {
        // Asks for twice the need, terminator included, to make reallocations rare: 4 bytes into
        // an empty buffer give a capacity of 10.
        int32_t capacity = (b->length + n + 1) * 2;
        char* text = (char*)WmlsMemRealloc(b->text, (uint32_t)capacity);
        if (!text) {
            // The old block stays in b->text, and the caller still has to free it.
            b->failed = 1;
            return;
        }
        b->text = text;
        b->capacity = capacity;
    }
    memcpy(b->text + b->length, s, (size_t)n);
    b->length += n;
    b->text[b->length] = 0;
}

/* Appends one component of a URL. */
static void appendPart(UrlBuffer* b, const char* url, QvbWmlsUrlPart part)
{
    if (part.length > 0)
        appendBytes(b, url + part.start, part.length);
}

/* Removes "." segments, ".." with the segment before it, and repeated "/". */
static void simplifyPath(UrlBuffer* out, const char* path, int32_t n)
{
    // The output may already hold scheme and host. This mark is the floor below which ".." must
    // not cut.
    int32_t outStart = out->length;
    int32_t i = 0;
    int absolute = n > 0 && path[0] == '/';
    if (absolute)
        appendBytes(out, "/", 1);
    while (i < n) {
        while (i < n && path[i] == '/')
            ++i;
        int32_t start = i;
        while (i < n && path[i] != '/')
            ++i;
        int32_t len = i - start;
        int trailing = i < n;
        if (len == 0)
            continue;
        if (len == 1 && path[start] == '.') {
            continue;
        }
        if (len == 2 && path[start] == '.' && path[start + 1] == '.') {
            if (out->failed)
                return;
            // Steps over the closing slash, then back to the slash before that segment. With
            // "/a/b/" written, end becomes 4 and cut 3, leaving "/a/". At the root of an absolute
            // path the leading "/" is kept, so "/../x" becomes "/x".
            int32_t end = out->length;
            if (end > outStart && out->text[end - 1] == '/')
                --end;
            int32_t cut = end;
            while (cut > outStart && out->text[cut - 1] != '/')
                --cut;
            out->length = cut > outStart ? cut : outStart + (absolute ? 1 : 0);
            out->text[out->length] = 0;
            continue;
        }
        appendBytes(out, path + start, len);
        if (trailing)
            appendBytes(out, "/", 1);
    }
    if (n > 0 && !out->failed) {
        const char* last = path + n - 1;
        // A path ending in "." or ".." names a directory, so its result must end in "/": "/a/."
        // gives "/a/" and a lone "." gives "/".
        int endsWithDot = (n >= 1 && *last == '.' && (n == 1 || last[-1] == '/'))
            || (n >= 2 && *last == '.' && last[-1] == '.' && (n == 2 || last[-2] == '/'));
        if (endsWithDot && (out->length == outStart || out->text[out->length - 1] != '/'))
            appendBytes(out, "/", 1);
    }
}

/* Resolves `relative` against `base` and simplifies the result. */
char* QvbWmlsUrlResolve(const char* base, const char* relative)
{
    QvbWmlsUrlParts r, b;
    QvbWmlsUrlSplit(relative, &r);
    QvbWmlsUrlSplit(base ? base : "", &b);
    if (!base)
        base = "";

    const char* schemeUrl = r.scheme.length > 0 ? relative : base;
    QvbWmlsUrlPart scheme = r.scheme.length > 0 ? r.scheme : b.scheme;
    // Schemes compare without regard to case. A relative URL that repeats the scheme of the base,
    // such as "http:c.wml", is resolved as if it had none; a different scheme inherits neither
    // authority nor path.
    int sameScheme = r.scheme.length < 0
        || (b.scheme.length == r.scheme.length
            && !strncasecmp(relative + r.scheme.start, base + b.scheme.start, (size_t)r.scheme.length));

    const char* authorityUrl = NULL;
    QvbWmlsUrlParts* authorityParts = NULL;
    const char* pathUrl = relative;
    QvbWmlsUrlPart path = r.fullPath;
    const char* queryUrl = relative;
    QvbWmlsUrlPart query = r.query;
    UrlBuffer merged = { NULL, 0, 0, 0 };

    if (r.authority.length >= 0) {
        authorityUrl = relative;
        authorityParts = &r;
    } else if (sameScheme && b.authority.length >= 0) {
        authorityUrl = base;
        authorityParts = &b;
    }
    if (r.authority.length < 0 && sameScheme && (r.scheme.length < 0 || r.fullPath.length == 0 || relative[r.fullPath.start] != '/')) {
        if (r.fullPath.length == 0) {
            pathUrl = base;
            path = b.fullPath;
            if (r.query.length < 0) {
                queryUrl = base;
                query = b.query;
            }
        } else if (relative[r.fullPath.start] != '/') {
            // Keeps the base path up to its last slash: "/a/b.wml" with "c.wml" becomes
            // "/a/c.wml". A base with a host but no path gets a "/" first, or the host and file
            // name would run together.
            int32_t cut = b.fullPath.length;
            while (cut > 0 && base[b.fullPath.start + cut - 1] != '/')
                --cut;
            if (cut == 0 && b.authority.length >= 0)
                appendBytes(&merged, "/", 1);
            appendBytes(&merged, base + b.fullPath.start, cut);
            appendPart(&merged, relative, r.fullPath);
            if (merged.failed) {
                WmlsMemFree(merged.text);
                return NULL;
            }
            pathUrl = merged.text ? merged.text : "";
            path.start = 0;
            path.length = merged.length;
        }
    }

    UrlBuffer out = { NULL, 0, 0, 0 };
    appendBytes(&out, "", 0);
    int news = 0;
    if (scheme.length > 0) {
        int32_t at = out.length;
        appendPart(&out, schemeUrl, scheme);
        for (int32_t k = at; !out.failed && k < out.length; ++k)
            out.text[k] = (char)tolower((unsigned char)out.text[k]);
        // Must be measured before the ":" is appended, while the output holds just the lowercased
        // scheme.
        news = !out.failed && out.length - at == 4 && !strncmp(out.text + at, "news", 4);
        appendBytes(&out, ":", 1);
    }
    if (authorityUrl) {
        appendBytes(&out, "//", 2);
        QvbWmlsUrlParts* a = authorityParts;
        // The host starts after any "@", so this length includes it. The user part is copied with
        // its case kept, and only the host from `at` on is lowercased.
        int32_t userLength = a->host.start - a->authority.start;
        appendBytes(&out, authorityUrl + a->authority.start, userLength);
        int32_t at = out.length;
        QvbWmlsUrlPart host = a->host;
        if (host.length > 0 && authorityUrl[host.start + host.length - 1] == '.')
            --host.length;
        appendPart(&out, authorityUrl, host);
        for (int32_t k = at; !out.failed && k < out.length; ++k)
            out.text[k] = (char)tolower((unsigned char)out.text[k]);
        if (a->port.length > 0) {
            const char* port = authorityUrl + a->port.start;
            int32_t n = a->port.length;
            const char* s = out.text ? out.text : "";
            // Compares with the lowercased scheme already in the output, colon included, so
            // "https:" doesn't match "http:". The pointer s is used only before the next append,
            // which may move the buffer.
            int isDefault = (n == 2 && !strncmp(port, "80", 2) && !strncmp(s, "http:", 5))
                || (n == 2 && !strncmp(port, "70", 2) && !strncmp(s, "gopher:", 7))
                || (n == 2 && !strncmp(port, "21", 2) && !strncmp(s, "ftp:", 4));
            if (!isDefault) {
                appendBytes(&out, ":", 1);
                appendBytes(&out, port, n);
            }
        }
    }
    if (path.length > 0) {
        int32_t at = out.length;
        simplifyPath(&out, pathUrl + path.start, path.length);
        if (news) {
            for (int32_t k = at; !out.failed && k < out.length; ++k) {
                if (out.text[k] == '@') {
                    for (; k < out.length; ++k)
                        out.text[k] = (char)tolower((unsigned char)out.text[k]);
                }
            }
        }
    }
    // A query that is present but empty still writes its "?".
    if (query.length >= 0) {
        appendBytes(&out, "?", 1);
        appendPart(&out, queryUrl, query);
    }
    if (r.fragment.length >= 0) {
        appendBytes(&out, "#", 1);
        appendPart(&out, relative, r.fragment);
    }
    // The path may point into this buffer, so it can be freed only after simplifyPath has run.
    WmlsMemFree(merged.text);
    if (out.failed) {
        WmlsMemFree(out.text);
        return NULL;
    }
    // An empty result becomes an allocated "", which keeps it distinct from the NULL of a memory
    // failure.
    if (!out.text)
        out.text = (char*)WmlsMemCalloc(1, 1);
    return out.text;
}

/* `url` relative to the directory of `unitUrl` when it lies in it, else a copy of `url`. */
char* QvbWmlsUrlRelativeToUnit(const char* url, const char* unitUrl)
{
    size_t directory = 0;
    if (unitUrl) {
        QvbWmlsUrlParts p;
        QvbWmlsUrlSplit(unitUrl, &p);
        int32_t end = p.fullPath.start + p.fullPath.length;
        for (int32_t k = p.fullPath.start; k < end; ++k) {
            if (unitUrl[k] == '/')
                directory = (size_t)k + 1;
        }
    }
    const char* rest = url;
    // The match is byte for byte, so a difference in letter case alone yields the full copy. A
    // zero directory, from a NULL unit URL or a path without slashes, does the same.
    if (directory && !strncmp(url, unitUrl, directory))
        rest = url + directory;
    size_t n = strlen(rest);
    char* out = (char*)WmlsMemCalloc((uint32_t)n + 1, 1);
    if (out)
        memcpy(out, rest, n);
    return out;
}
