/* Cookie store: parsing, domain and path rules, the Cookie header, confirmations and the file. */
#include "network/Cookie/QVBCookie.h"

#include "network/Cache/QVBStoreFile.h"
#include "network/Cache/QVBStoreRegistry.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <libpsl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define QVB_COOKIE_FILE "cookie1.bin"
#define QVB_COOKIE_MAX_CONTEXTS 8
#define QVB_COOKIE_DOMAIN_LIMIT 128
#define QVB_COOKIE_PATH_LIMIT 256
#define QVB_COOKIE_NAME_LIMIT 1024
/* Confirmations that may wait for the user at once; further cookies are refused. */
#define QVB_COOKIE_MAX_WAITING 3

struct QVBCookieContext {
    QVBCookie* head;
    QVBCookie* tail;
    int32_t count;
    int32_t enabled;
    int32_t reserved;
    char* directory;
    int32_t mostCookies;
    int32_t largestFile;
    int32_t longestValue;
    /* "cookie1.bin" was there but not read whole: it is left as it is at release. */
    int32_t loadIncomplete;
    /* The file held entries that could not be read (cut or damaged). */
    int32_t loadDamaged;
    /* Cookies of responses and scripts that could not be stored for want of memory. */
    int32_t lostCookies;
};

/* Module state: the cookies waiting for the user (the open handles are in the store registry). */
static struct {
    int32_t waiting;
    QVBCookie* pending[QVB_COOKIE_MAX_WAITING];
    const psl_ctx_t* psl;
} gQVBCookie;

/* A new copy of count bytes of text, or null. */
static char* cookieCopy(const char* text, size_t count)
{
    char* copy = (char*)QVBalMemAlloc(count + 1);
    if (!copy)
        return 0;
    memcpy(copy, text, count);
    copy[count] = '\0';
    return copy;
}

/* Frees one cookie. */
static void cookieFree(QVBCookie* cookie)
{
    if (!cookie)
        return;
    QVBalMemFree(cookie->domain);
    QVBalMemFree(cookie->path);
    QVBalMemFree(cookie->name);
    QVBalMemFree(cookie->value);
    QVBalMemFree(cookie);
}

/* A new cookie from its texts (copied), or null. */
static QVBCookie* cookieCreate(const char* domain, const char* path, const char* name, const char* value)
{
    QVBCookie* cookie = (QVBCookie*)QVBalMemCalloc(1, sizeof(QVBCookie));
    if (!cookie)
        return 0;
    cookie->domain = QVBalStrDup(domain);
    cookie->path = QVBalStrDup(path);
    cookie->name = QVBalStrDup(name);
    cookie->value = QVBalStrDup(value);
    if (!cookie->domain || !cookie->path || !cookie->name || !cookie->value) {
        cookieFree(cookie);
        return 0;
    }
    cookie->size = (int32_t)(strlen(name) + strlen(value) + strlen(path) + strlen(domain) + 13);
    return cookie;
}

/* Takes a cookie out of its list. */
static void cookieUnlink(struct QVBCookieContext* ctx, QVBCookie* cookie)
{
    if (cookie->prev)
        cookie->prev->next = cookie->next;
    else
        ctx->head = cookie->next;
    if (cookie->next)
        cookie->next->prev = cookie->prev;
    else
        ctx->tail = cookie->prev;
    cookie->prev = cookie->next = 0;
    --ctx->count;
}

/* Number of "/" in a path. */
static int cookiePathDepth(const char* path)
{
    int depth = 0;
    for (; *path; ++path)
        depth += *path == '/';
    return depth;
}

/* Puts a cookie after the last cookie whose path is no deeper than its own. */
static void cookieLinkByDepth(struct QVBCookieContext* ctx, QVBCookie* cookie)
{
    int depth = cookiePathDepth(cookie->path);
    QVBCookie* after = ctx->tail;
    while (after && cookiePathDepth(after->path) > depth)
        after = after->prev;
    cookie->prev = after;
    cookie->next = after ? after->next : ctx->head;
    if (cookie->next)
        cookie->next->prev = cookie;
    else
        ctx->tail = cookie;
    if (after)
        after->next = cookie;
    else
        ctx->head = cookie;
    ++ctx->count;
}

/* 1 when the cookie has an expiry that is not after now. */
static int cookieExpired(const QVBCookie* cookie, uint32_t now)
{
    return cookie->expiry && cookie->expiry <= now;
}

/* Removes the expired cookies of a handle. */
static void cookieRemoveExpired(struct QVBCookieContext* ctx)
{
    uint32_t now = QVBalGetCurrentTime();
    QVBCookie* cookie = ctx->head;
    while (cookie) {
        QVBCookie* next = cookie->next;
        if (cookieExpired(cookie, now)) {
            cookieUnlink(ctx, cookie);
            cookieFree(cookie);
        }
        cookie = next;
    }
}

/* The stored cookie with the same name, path and domain, or null. */
static QVBCookie* cookieFindSame(struct QVBCookieContext* ctx, const char* name, const char* path, const char* domain)
{
    for (QVBCookie* c = ctx->head; c; c = c->next) {
        if (!strcmp(c->name, name) && !strcmp(c->path, path) && !strcmp(c->domain, domain))
            return c;
    }
    return 0;
}

/* Inserts a cookie into its handle's list: it replaces a cookie of the same identity, or the
   least recently used one when the list is full. */
static void cookieInsert(struct QVBCookieContext* ctx, QVBCookie* cookie)
{
    cookieRemoveExpired(ctx);
    QVBCookie* same = cookieFindSame(ctx, cookie->name, cookie->path, cookie->domain);
    if (same) {
        cookieUnlink(ctx, same);
        cookieFree(same);
    } else if (ctx->count >= ctx->mostCookies && ctx->head) {
        QVBCookie* oldest = ctx->head;
        for (QVBCookie* c = ctx->head; c; c = c->next) {
            if (c->lastUse < oldest->lastUse)
                oldest = c;
        }
        cookieUnlink(ctx, oldest);
        cookieFree(oldest);
    }
    cookie->context = ctx;
    cookieLinkByDepth(ctx, cookie);
}

/* Deletes the stored cookie with the same identity, if any. */
static void cookieDeleteSame(struct QVBCookieContext* ctx, const char* name, const char* path, const char* domain)
{
    QVBCookie* same = cookieFindSame(ctx, name, path, domain);
    if (same) {
        cookieUnlink(ctx, same);
        cookieFree(same);
    }
}

/* Copies the lowercased host of an absolute URL (no user name, port, path, query or fragment)
   into host; 1 on success. */
static int cookieUrlHost(const char* url, char* host, size_t size)
{
    const char* start = strstr(url, "//");
    if (!start)
        return 0;
    QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(start + 2);
    const char* end = authority.end;
    start = authority.host;
    const char* hostEnd = start;
    if (*start == '[') {
        const char* close = (const char*)memchr(start, ']', (size_t)(end - start));
        if (!close)
            return 0;
        hostEnd = close + 1;
    } else {
        while (hostEnd < end && *hostEnd != ':')
            ++hostEnd;
    }
    size_t length = (size_t)(hostEnd - start);
    if (!length || length >= size)
        return 0;
    for (size_t i = 0; i < length; ++i)
        host[i] = QVBRmLowerAscii(start[i]);
    host[length] = '\0';
    if (host[length - 1] == '.')
        host[length - 1] = '\0';
    return host[0] != '\0';
}

/* The path of an absolute URL (from the first "/" after the host, without query or fragment)
   into path; "/" when it has none. */
static void cookieUrlPath(const char* url, char* path, size_t size)
{
    const char* start = strstr(url, "//");
    start = start ? start + 2 : url;
    start = QVBRmSplitUrlAuthority(start).end;
    size_t length = *start == '/' ? strcspn(start, "?#") : 0;
    if (!length || length >= size) {
        QVBalStrCopy(path, size, "/");
        return;
    }
    memcpy(path, start, length);
    path[length] = '\0';
}

/* 1 when the host is an IPv4 or IPv6 literal. */
static int cookieIsAddress(const char* host)
{
    if (host[0] == '[')
        return 1;
    for (const char* p = host; *p; ++p) {
        if ((*p < '0' || *p > '9') && *p != '.')
            return 0;
    }
    return 1;
}

/* 1 when host (no leading dot) lies in the cookie domain (with or without its leading dot). */
static int cookieDomainMatch(const char* host, const char* domain)
{
    const char* bare = domain[0] == '.' ? domain + 1 : domain;
    if (!strcmp(host, bare))
        return 1;
    if (cookieIsAddress(host))
        return 0;
    size_t hostLength = strlen(host);
    size_t bareLength = strlen(bare);
    return hostLength > bareLength && host[hostLength - bareLength - 1] == '.'
        && !strcmp(host + hostLength - bareLength, bare);
}

/* 1 when the request path lies under the cookie path. */
static int cookiePathMatch(const char* path, const char* cookiePath)
{
    size_t length = strlen(cookiePath);
    if (strncmp(path, cookiePath, length))
        return 0;
    return cookiePath[length - 1] == '/' || path[length] == '/' || path[length] == '\0';
}

/* 1 when the domain (without its leading dot) is a public suffix such as "com" or "co.uk". */
static int cookieIsPublicSuffix(const char* bare)
{
    if (!gQVBCookie.psl)
        gQVBCookie.psl = psl_latest(0);
    if (!gQVBCookie.psl)
        gQVBCookie.psl = psl_builtin();
    return gQVBCookie.psl && psl_is_public_suffix2(gQVBCookie.psl, bare, PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE);
}

/* 1 when a Domain attribute may be used for a cookie from host. */
static int cookieDomainAllowed(const char* host, const char* domain)
{
    const char* bare = domain[0] == '.' ? domain + 1 : domain;
    if (!*bare || !strchr(bare, '.') || bare[strlen(bare) - 1] == '.')
        return 0;
    if (!cookieDomainMatch(host, domain))
        return 0;
    /* A public suffix may not be set as a cookie domain unless it is the host itself. */
    return strcmp(host, bare) == 0 || !cookieIsPublicSuffix(bare);
}

/* Finds attribute name (case ignored) among the ";"-separated attributes of a cookie text;
   copies its value (trimmed) into value and returns 1; 0 when absent, -1 when the value does
   not fit. */
static int cookieAttribute(const char* attributes, const char* name, char* value, size_t size)
{
    size_t nameLength = strlen(name);
    const char* at = attributes;
    while (at && *at) {
        while (*at == ' ' || *at == '\t')
            ++at;
        const char* end = strchr(at, ';');
        const char* stop = end ? end : at + strlen(at);
        if (QVBRmStartsWithNoCase(at, name)) {
            const char* rest = at + nameLength;
            while (rest < stop && (*rest == ' ' || *rest == '\t'))
                ++rest;
            if (rest == stop || *rest == '=') {
                if (rest < stop)
                    ++rest;
                while (rest < stop && (*rest == ' ' || *rest == '\t'))
                    ++rest;
                const char* valueEnd = stop;
                while (valueEnd > rest && (valueEnd[-1] == ' ' || valueEnd[-1] == '\t'))
                    --valueEnd;
                size_t length = (size_t)(valueEnd - rest);
                if (length >= size) {
                    value[0] = '\0';
                    return -1;
                }
                memcpy(value, rest, length);
                value[length] = '\0';
                return 1;
            }
        }
        at = end ? end + 1 : 0;
    }
    return 0;
}

/* Result of a parsed cookie text. */
enum { COOKIE_DROPPED = 0,
    COOKIE_STORED = 1 };

/* Hands a parsed cookie to the confirmation or stores it; returns 1 when stored or handed. */
static int cookieAdd(struct QVBCookieContext* ctx, QVBCookie* cookie, QVBRmCookieConfirmCallback confirm,
    int32_t reqId, int32_t hClient, void* appData, const char* url)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBUtilAddCookie: Start! \n");
    cookie->lastUse = QVBalGetCurrentTime();
    cookie->confirm = confirm;
    if (!confirm) {
        cookieInsert(ctx, cookie);
        return 1;
    }
    if ((reqId && !QVBRmFindEntity(reqId)) || gQVBCookie.waiting >= QVB_COOKIE_MAX_WAITING) {
        /* Nobody can be asked now: the cookie is refused rather than stored unasked. */
        QVBalDebug(QVBAL_TRACE_NET, "QVBUtilAddCookie: confirmation not possible, cookie refused\n");
        cookieFree(cookie);
        return 0;
    }
    cookie->context = ctx;
    for (int i = 0; i < QVB_COOKIE_MAX_WAITING; ++i) {
        if (!gQVBCookie.pending[i]) {
            gQVBCookie.pending[i] = cookie;
            break;
        }
    }
    ++gQVBCookie.waiting;
    confirm(hClient, reqId, appData, cookie->domain, 0, url, cookie, QVBSetCookieUIConfirmCallback);
    return 1;
}

/* Counts and traces a cookie that could not be stored for want of memory. */
static void cookieLost(struct QVBCookieContext* ctx)
{
    ++ctx->lostCookies;
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBParseCookie: no memory, cookie not stored (%d lost)\n", (int)ctx->lostCookies);
}

/* Parses one cookie text from a response for url and stores it; 1 when stored or handed to
   the confirmation. */
static int cookieParse(struct QVBCookieContext* ctx, const char* text, size_t textLength, const char* url,
    uint32_t referenceDate, QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBParseCookie: Start! \n");
    char* cookieText = cookieCopy(text, textLength);
    if (!cookieText) {
        cookieLost(ctx);
        return 0;
    }
    int result = COOKIE_DROPPED;
    char host[256];
    char defaultPath[QVB_COOKIE_PATH_LIMIT + 1];
    char attribute[QVB_COOKIE_PATH_LIMIT + 1];
    char domain[QVB_COOKIE_DOMAIN_LIMIT + 2];
    char* name = cookieText;
    while (*name == ' ' || *name == '\t')
        ++name;
    char* equals = strchr(name, '=');
    char* semicolon = strchr(name, ';');
    if (!equals || (semicolon && semicolon < equals) || equals == name || !cookieUrlHost(url, host, sizeof(host))) {
        QVBalMemFree(cookieText);
        return 0;
    }
    char* nameEnd = equals;
    while (nameEnd > name && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t'))
        --nameEnd;
    *nameEnd = '\0';
    char* value = equals + 1;
    while (*value == ' ' || *value == '\t')
        ++value;
    char* attributes = strchr(value, ';');
    if (attributes)
        *attributes++ = '\0';
    else
        attributes = value + strlen(value);
    size_t valueLength = strlen(value);
    while (valueLength && (value[valueLength - 1] == ' ' || value[valueLength - 1] == '\t'))
        value[--valueLength] = '\0';
    if (valueLength >= 2 && (value[0] == '"' || value[0] == '\'') && value[valueLength - 1] == value[0]) {
        value[valueLength - 1] = '\0';
        ++value;
        valueLength -= 2;
    }

    int32_t flags = 0;
    if (cookieAttribute(attributes, "version", attribute, sizeof(attribute)))
        flags |= QVB_COOKIE_FLAG_VERSION;
    if (cookieAttribute(attributes, "secure", attribute, sizeof(attribute)))
        flags |= QVB_COOKIE_FLAG_SECURE;
    int discard = cookieAttribute(attributes, "discard", attribute, sizeof(attribute)) != 0;
    int domainFound = cookieAttribute(attributes, "domain", domain, sizeof(domain));
    if (domainFound > 0 && domain[0]) {
        for (char* p = domain; *p; ++p)
            *p = QVBRmLowerAscii(*p);
    } else
        QVBalStrCopy(domain, sizeof(domain), host);
    char path[QVB_COOKIE_PATH_LIMIT + 1];
    int pathFound = cookieAttribute(attributes, "path", path, sizeof(path));
    if (pathFound <= 0 || path[0] != '/') {
        cookieUrlPath(url, defaultPath, sizeof(defaultPath));
        char* last = strrchr(defaultPath, '/');
        last[1] = '\0';
        QVBalStrCopy(path, sizeof(path), defaultPath);
    }

    uint32_t now = QVBalGetCurrentTime();
    int remove = 0;
    uint32_t expiry = 0;
    if (cookieAttribute(attributes, "max-age", attribute, sizeof(attribute)) > 0) {
        long seconds = attribute[0] == '-' ? 0 : strtol(attribute, 0, 10);
        if (seconds <= 0)
            remove = 1;
        else
            expiry = seconds > (long)(0xFFFFFFFFu - now) ? 0xFFFFFFFFu : now + (uint32_t)seconds;
    } else if (cookieAttribute(attributes, "expires", attribute, sizeof(attribute)) > 0) {
        uint32_t date = RmLTimeStringToTime(attribute);
        if (date) {
            /* The server's clock may differ from ours: the date counts from the response's Date. */
            int64_t moved = (int64_t)date + ((int64_t)now - (int64_t)referenceDate);
            if (moved <= (int64_t)now)
                remove = 1;
            else
                expiry = moved > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)moved;
        }
    }
    if (discard)
        expiry = 0;

    /* A Domain or Path too long to keep is refused, never cut to a wider scope. */
    if (domainFound < 0 || pathFound < 0 || !cookieDomainAllowed(host, domain) || strlen(name) > QVB_COOKIE_NAME_LIMIT) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBParseCookie: domain refused\n");
    } else if (remove) {
        cookieDeleteSame(ctx, name, path, domain);
    } else if ((int32_t)valueLength > ctx->longestValue) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBParseCookie: value too long\n");
    } else {
        QVBCookie* cookie = cookieCreate(domain, path, name, value);
        if (cookie) {
            cookie->flags = flags;
            cookie->expiry = expiry;
            result = cookieAdd(ctx, cookie, confirm, reqId, hClient, appData, url);
        } else
            cookieLost(ctx);
    }
    QVBalMemFree(cookieText);
    return result;
}

/* 1 when the attribute text holds a day name (an expires date written with a comma). */
static int cookieHasDayName(const char* text, size_t length)
{
    static const char* const days[] = { "mon", "tue", "wed", "thu", "fri", "sat", "sun" };
    for (size_t i = 0; i + 3 <= length; ++i) {
        for (int d = 0; d < 7; ++d) {
            if (QVBRmStartsWithNoCase(text + i, days[d]))
                return 1;
        }
    }
    return 0;
}

/* 1 when the comma at `comma` belongs to an expires date of the cookie text starting at start. */
static int cookieCommaInDate(const char* start, const char* comma)
{
    const char* attribute = comma;
    while (attribute > start && attribute[-1] != ';')
        --attribute;
    if (attribute == start)
        return 0;
    while (*attribute == ' ' || *attribute == '\t')
        ++attribute;
    if (!QVBRmStartsWithNoCase(attribute, "expires"))
        return 0;
    const char* equals = (const char*)memchr(attribute, '=', (size_t)(comma - attribute));
    if (!equals)
        return 0;
    size_t length = (size_t)(comma - equals - 1);
    return !memchr(equals + 1, ',', length) && cookieHasDayName(equals + 1, length);
}

/* Parses every cookie of one field value; the result of the last, or -1 when there was none. */
static int cookieParseField(struct QVBCookieContext* ctx, const char* value, size_t length, const char* url,
    uint32_t referenceDate, QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData)
{
    int result = -1;
    const char* start = value;
    const char* end = value + length;
    for (const char* p = value; p <= end; ++p) {
        if (p < end && (*p != ',' || cookieCommaInDate(start, p)))
            continue;
        const char* s = start;
        while (s < p && (*s == ' ' || *s == '\t'))
            ++s;
        if (s < p) {
            result = cookieParse(ctx, s, (size_t)(p - s), url, referenceDate, confirm, reqId, hClient, appData);
            if (!QVBRmFindEntity(reqId) && reqId)
                return result;
        }
        start = p + 1;
    }
    return result;
}

/* Drops the first cookie when the list is full, before a header is processed. */
static void QVBCheckMaxCookie(struct QVBCookieContext* ctx)
{
    if (ctx->count < ctx->mostCookies || !ctx->head)
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBCheckMaxCookie: Max cookie reached. removing first one. \n");
    QVBCookie* first = ctx->head;
    cookieUnlink(ctx, first);
    cookieFree(first);
}

/* Parses every Set-Cookie and then every Set-Cookie2 field of a header text. */
static int cookieProcessHeader(struct QVBCookieContext* ctx, QVBRmCookieConfirmCallback confirm, int32_t reqId,
    int32_t hClient, void* appData, const char* url, const char* header)
{
    uint32_t referenceDate = QVBalGetCurrentTime();
    int result = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const char* name = pass ? "Set-Cookie2:" : "Set-Cookie:";
        size_t nameLength = strlen(name);
        for (const char* line = header; line && *line;) {
            if (!pass && QVBRmStartsWithNoCase(line, "Date:")) {
                char date[64];
                const char* v = line + 5;
                size_t n = strcspn(v, "\r\n");
                if (n < sizeof(date)) {
                    memcpy(date, v, n);
                    date[n] = '\0';
                    uint32_t parsed = RmLTimeStringToTime(date);
                    if (parsed)
                        referenceDate = parsed;
                }
            }
            const char* next = line + strcspn(line, "\n");
            next = *next ? next + 1 : next;
            line = next;
        }
        if (!pass)
            QVBCheckMaxCookie(ctx);
        for (const char* line = header; line && *line;) {
            const char* next = line + strcspn(line, "\n");
            next = *next ? next + 1 : next;
            if (QVBRmStartsWithNoCase(line, name)) {
                const char* value = line + nameLength;
                while (*value == ' ' || *value == '\t')
                    ++value;
                size_t length = strcspn(value, "\r\n");
                if (!length)
                    QVBalDebug(QVBAL_TRACE_NET, "QVBFindSetCookie: not exist value\n");
                else {
                    int one = cookieParseField(ctx, value, length, url, referenceDate, confirm, reqId, hClient, appData);
                    if (one >= 0)
                        result = one;
                    if (reqId && !QVBRmFindEntity(reqId))
                        return result;
                }
            }
            line = next;
        }
    }
    return result;
}

/* Stores the cookies of the header's Set-Cookie fields; non-zero when the last was accepted. */
int QVBSetCookie(QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData,
    struct QVBCookieContext* handle, const char* url, const char* mainDocUrl, const char* header)
{
    (void)mainDocUrl;
    if (!handle) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBSetCookie: cookie handle is NULL \n");
        return 0;
    }
    if (!url || !header || !handle->enabled)
        return 0;
    int found = 0;
    for (const char* line = header; *line;) {
        if (QVBRmStartsWithNoCase(line, "Set-Cookie:") || QVBRmStartsWithNoCase(line, "Set-Cookie2:"))
            found = 1;
        const char* next = line + strcspn(line, "\n");
        line = *next ? next + 1 : next;
    }
    if (!found)
        return 0;
    return cookieProcessHeader(handle, confirm, reqId, hClient, appData, url, header);
}

/* Builds "name=value; ..." of the cookies sent to url, after prefix; a new text or null (with
 *failed set, when given, if memory ran out). */
static char* cookieBuildPairs(struct QVBCookieContext* ctx, const char* url, const char* prefix, int* failed)
{
    if (!ctx || !url || !ctx->enabled)
        return 0;
    char host[256];
    char path[1024];
    if (!cookieUrlHost(url, host, sizeof(host)))
        return 0;
    cookieUrlPath(url, path, sizeof(path));
    int secure = QVBRmStartsWithNoCase(url, "https://");
    cookieRemoveExpired(ctx);
    uint32_t now = QVBalGetCurrentTime();
    QVBStoreText text = { 0, 0, 0, 0 };
    int pairs = 0;
    for (QVBCookie* c = ctx->head; c; c = c->next) {
        if (!cookieDomainMatch(host, c->domain) || !cookiePathMatch(path, c->path))
            continue;
        if ((c->flags & QVB_COOKIE_FLAG_SECURE) && !secure)
            continue;
        c->lastUse = now;
        QVBStoreTextAppend(&text, pairs ? "; " : prefix);
        QVBStoreTextAppend(&text, c->name);
        QVBStoreTextAppend(&text, "=");
        QVBStoreTextAppend(&text, c->value);
        ++pairs;
    }
    if (text.failed && failed)
        *failed = 1;
    if (text.failed || !pairs) {
        QVBStoreTextFree(&text);
        return 0;
    }
    return text.data;
}

/* The "Cookie: ..." line (no CRLF) for the URL as a new text, or null. */
char* QVBGetCookie(struct QVBCookieContext* handle, const char* url)
{
    return cookieBuildPairs(handle, url, "Cookie: ", 0);
}

/* The "Cookie: ..." line like QVBGetCookie; *failed is set when memory ran out. */
char* QVBGetCookieChecked(struct QVBCookieContext* handle, const char* url, int* failed)
{
    return cookieBuildPairs(handle, url, "Cookie: ", failed);
}

/* The pairs a page script reads for the URL as a new text, or null. */
char* QVBGetJavaScriptCookie(struct QVBCookieContext* handle, const char* url)
{
    if (!url) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_1, "ASSERTION_REQUIRE", "szCurrentUrl", __FILE__, __LINE__);
        return 0;
    }
    return cookieBuildPairs(handle, url, "", 0);
}

/* Stores a cookie text set by a page script; 1 when stored or handed to the confirmation. */
int QVBSetJavaScriptCookie(QVBRmCookieConfirmCallback confirm, int32_t reqId, int32_t hClient, void* appData,
    struct QVBCookieContext* handle, const char* url, const char* cookieText)
{
    if (!handle || !url || !cookieText || !handle->enabled || strpbrk(cookieText, "\r\n"))
        return 0;
    size_t length = strlen(cookieText);
    char* header = (char*)QVBalMemAlloc(length + 16);
    if (!header)
        return 0;
    snprintf(header, length + 16, "Set-Cookie: %s\r\n", cookieText);
    int result = QVBSetCookie(confirm, reqId, hClient, appData, handle, url, url, header);
    QVBalMemFree(header);
    return result ? 1 : 0;
}

/* Takes a cookie out of the waiting list; 1 when it was waiting. */
static int cookieTakePending(QVBCookie* cookie)
{
    for (int i = 0; i < QVB_COOKIE_MAX_WAITING; ++i) {
        if (cookie && gQVBCookie.pending[i] == cookie) {
            gQVBCookie.pending[i] = 0;
            --gQVBCookie.waiting;
            return 1;
        }
    }
    return 0;
}

/* The user's decision on a waiting cookie: 1 stores it, anything else drops it. */
int QVBSetCookieUIConfirmCallback(int32_t hClient, int32_t reqId, int32_t decision, QVBCookie* cookie)
{
    (void)reqId;
    QVBalDebug(QVBAL_TRACE_NET, "QVBSetCookieUIConfirmCallback: Decision is %d\n", decision);
    if (!cookieTakePending(cookie))
        return 0;
    if (QVBRmGetRequestCount() > 0)
        QVBRmRestartLingerTimer(hClient);
    if (decision == 1)
        cookieInsert(cookie->context, cookie);
    else
        cookieFree(cookie);
    return 1;
}

/* Drops the waiting cookies of a handle that goes away. */
static void cookieDropPending(struct QVBCookieContext* ctx)
{
    for (int i = 0; i < QVB_COOKIE_MAX_WAITING; ++i) {
        if (gQVBCookie.pending[i] && gQVBCookie.pending[i]->context == ctx) {
            cookieFree(gQVBCookie.pending[i]);
            gQVBCookie.pending[i] = 0;
            --gQVBCookie.waiting;
        }
    }
}

/* Frees every cookie of the handle. */
static void cookieFreeAll(struct QVBCookieContext* ctx)
{
    while (ctx->head) {
        QVBCookie* first = ctx->head;
        cookieUnlink(ctx, first);
        cookieFree(first);
    }
}

/* Deletes every cookie of the handle, those of its file that could not be read included:
   the next save then holds none. */
void QVBDeleteAllCookie(struct QVBCookieContext* handle)
{
    if (!handle)
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBDeleteAllCookie: cookie remove all\n");
    cookieFreeAll(handle);
    handle->loadIncomplete = 0;
    handle->loadDamaged = 0;
}

/* Number of cookies the handle holds. */
int32_t QVBCookieCount(struct QVBCookieContext* handle)
{
    return handle ? handle->count : 0;
}

/* Cookies the handle could not store for want of memory. */
int32_t QVBCookieLostCount(struct QVBCookieContext* handle)
{
    return handle ? handle->lostCookies : 0;
}

/* 1 when the handle's file was read whole (or there was none), 0 when it was not. */
int QVBCookieLoadComplete(struct QVBCookieContext* handle)
{
    return handle && !handle->loadIncomplete;
}

/* Sets the enabled flag; returns 1, 0 for a null handle. */
int QVBSetCookieEnable(struct QVBCookieContext* handle, int32_t enable)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBSetCookieEnable: %d\n", (int)enable);
    if (!handle)
        return 0;
    handle->enabled = enable;
    return 1;
}

/* The enabled flag; 0 for a null handle. */
int32_t QVBGetCookieEnable(struct QVBCookieContext* handle)
{
    int32_t enabled = handle ? handle->enabled : 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBGetCookieEnable: %d\n", (int)enabled);
    return enabled;
}

/* The path of the handle's file into path; 1 when it fits. */
static int cookieFilePath(const struct QVBCookieContext* ctx, char* path, size_t size)
{
    return snprintf(path, size, "%s/%s", ctx->directory, QVB_COOKIE_FILE) < (int)size;
}

/* Reads "cookie1.bin" into the handle; the file stays until it is replaced by the next save.
   A file that cannot be read whole for want of memory (or a read error) marks the load
   incomplete; entries of a cut or damaged file after the damage are lost, the rest is kept. */
static void QVBFSReadCookie(struct QVBCookieContext* ctx)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBFSReadCookie: Start \n");
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    if (!cookieFilePath(ctx, path, sizeof(path)))
        return;
    QVBStoreCheckDirectory(ctx->directory);
    int32_t length = 0;
    char* data = 0;
    int found = QVBStoreLoadFile(path, &data, &length);
    if (found != QVB_STORE_FILE_READ) {
        ctx->loadIncomplete = found == QVB_STORE_FILE_UNREAD;
        QVBalDebug(QVBAL_TRACE_NET, "QVBFSReadCookie: Can not find cookie file. \n");
        return;
    }
    int32_t tokenSize = (ctx->longestValue > QVB_COOKIE_NAME_LIMIT ? ctx->longestValue : QVB_COOKIE_NAME_LIMIT) + 1;
    char* fields[7];
    char* buffer = (char*)QVBalMemAlloc((size_t)tokenSize * 7);
    if (!buffer) {
        ctx->loadIncomplete = 1;
        QVBalMemFree(data);
        return;
    }
    for (int i = 0; i < 7; ++i)
        fields[i] = buffer + (size_t)tokenSize * i;
    static const int32_t limits[4] = { QVB_COOKIE_DOMAIN_LIMIT, QVB_COOKIE_PATH_LIMIT, QVB_COOKIE_NAME_LIMIT, 0 };
    QVBStoreLines lines = { data, data + length };
    char countLine[32];
    int count = QVBStoreNextLine(&lines, countLine, sizeof(countLine)) == 1 ? atoi(countLine) : -1;
    if (count < 0 || count > ctx->mostCookies) {
        ctx->loadDamaged = 1;
        count = 0;
    }
    uint32_t now = QVBalGetCurrentTime();
    for (int n = 0; n < count; ++n) {
        int ok = 1;
        for (int i = 0; i < 7 && ok; ++i) {
            ok = QVBStoreNextLine(&lines, fields[i], tokenSize) == 1;
            int32_t limit = i == 3 ? ctx->longestValue : i < 3 ? limits[i]
                                                               : 20;
            if (ok && (int32_t)strlen(fields[i]) > limit)
                ok = 0;
        }
        if (!ok || !fields[0][0] || fields[1][0] != '/' || !fields[2][0]) {
            ctx->loadDamaged = 1;
            break;
        }
        QVBCookie* cookie = cookieCreate(fields[0], fields[1], fields[2], fields[3]);
        if (!cookie) {
            ctx->loadIncomplete = 1;
            break;
        }
        cookie->flags = (int32_t)strtol(fields[4], 0, 10) & (QVB_COOKIE_FLAG_VERSION | QVB_COOKIE_FLAG_SECURE);
        cookie->expiry = (uint32_t)strtoul(fields[5], 0, 10);
        cookie->lastUse = (uint32_t)strtoul(fields[6], 0, 10);
        if (!cookie->expiry || cookieExpired(cookie, now)) {
            cookieFree(cookie);
            continue;
        }
        cookieInsert(ctx, cookie);
    }
    QVBalMemFree(buffer);
    QVBalMemFree(data);
}

/* Writes the persistent cookies into "cookie1.bin" (replacing it whole); 1 when written. */
static int QVBFSWriteCookie(struct QVBCookieContext* ctx)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBFSWriteCookie: Start \n");
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    if (!cookieFilePath(ctx, path, sizeof(path)))
        return 0;
    cookieRemoveExpired(ctx);
    int persistent = 0;
    int32_t bytes = 0;
    for (QVBCookie* c = ctx->head; c; c = c->next) {
        if (!c->expiry)
            continue;
        if (bytes + c->size + 21 > ctx->largestFile)
            break;
        bytes += c->size + 21;
        ++persistent;
    }
    if (!persistent) {
        /* A damaged file is left for a later save to replace; nothing in it could be read. */
        if (!ctx->loadDamaged)
            QVBalFileRemove(path);
        return 1;
    }
    QVBStoreText text = { 0, 0, 0, 0 };
    QVBStoreTextNumber(&text, persistent);
    int written = 0;
    for (QVBCookie* c = ctx->head; c && written < persistent; c = c->next) {
        if (!c->expiry)
            continue;
        QVBStoreTextLine(&text, c->domain);
        QVBStoreTextLine(&text, c->path);
        QVBStoreTextLine(&text, c->name);
        QVBStoreTextLine(&text, c->value);
        QVBStoreTextNumber(&text, c->flags);
        QVBStoreTextNumber(&text, c->expiry);
        QVBStoreTextNumber(&text, c->lastUse);
        ++written;
    }
    int saved = !text.failed && QVBStoreCheckDirectory(ctx->directory)
        && QVBStoreWriteFile(path, text.data, text.length);
    if (!saved)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSWriteCookie: Cannot Create cookie  file %s. \n", path);
    QVBStoreTextFree(&text);
    return saved;
}

/* The handle of a cookie directory (compared in its normalised form), created and loaded on
   first use; null on failure. A load that could not read the file whole is traced and
   reported by QVBCookieLoadComplete. */
struct QVBCookieContext* QVBInitCookie(const char* directory, const QVBCookieConfig* config)
{
    char folder[QVBAL_MAX_PATH_LENGTH + 1];
    if (!QVBStoreNormaliseFolder(directory, folder, sizeof(folder)))
        return 0;
    struct QVBCookieContext* open = (struct QVBCookieContext*)QVBStoreRegistryUse(QVB_STORE_KIND_COOKIE, folder);
    if (open)
        return open;
    QVBalDebug(QVBAL_TRACE_NET, "__QVBInitContext: start\n");
    struct QVBCookieContext* ctx = (struct QVBCookieContext*)QVBalMemCalloc(1, sizeof(struct QVBCookieContext));
    if (!ctx)
        return 0;
    ctx->directory = QVBalStrDup(folder);
    if (!ctx->directory || !QVBStoreRegistryAdd(QVB_STORE_KIND_COOKIE, folder, ctx, QVB_COOKIE_MAX_CONTEXTS)) {
        QVBalMemFree(ctx->directory);
        QVBalMemFree(ctx);
        return 0;
    }
    ctx->enabled = 1;
    ctx->reserved = 1;
    ctx->mostCookies = config && config->mostCookies > 0 ? config->mostCookies : 256;
    ctx->largestFile = config && config->largestFile > 0 ? config->largestFile : 65536;
    ctx->longestValue = config && config->longestValue > 0 ? config->longestValue : 4096;
    QVBFSReadCookie(ctx);
    if (ctx->loadIncomplete)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBInitCookie: %s/%s not read whole, it stays as it is\n", ctx->directory,
            QVB_COOKIE_FILE);
    return ctx;
}

/* Releases a handle; the last user writes "cookie1.bin" and frees it. Returns 1, or 0 when
   the last user's save failed (the previous file stays) or was left out because the file
   had not been read whole. */
int QVBExitCookie(struct QVBCookieContext* handle)
{
    if (!handle) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBExitCookie: cookie handle is NULL \n");
        return 0;
    }
    int uses = QVBStoreRegistryRelease(handle);
    if (uses != 0)
        return uses > 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBExitCookie: cookie exit\n");
    cookieDropPending(handle);
    int saved = 0;
    if (handle->loadIncomplete)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBExitCookie: %s not read whole at start, not saved\n", handle->directory);
    else
        saved = QVBFSWriteCookie(handle);
    cookieFreeAll(handle);
    QVBalMemFree(handle->directory);
    QVBalMemFree(handle);
    return saved;
}

/* Index of a month name (case ignored), or -1. */
static int cookieMonth(const char* token)
{
    static const char* const months[] = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov",
        "dec" };
    for (int i = 0; i < 12; ++i) {
        if (strlen(token) >= 3 && QVBRmStartsWithNoCase(token, months[i]))
            return i;
    }
    return -1;
}

/* Platform seconds of an HTTP date in GMT; 0 when the text is not such a date. */
uint32_t RmLTimeStringToTime(const char* text)
{
    if (!text)
        return 0;
    const char* gmt = strstr(text, "GMT");
    if (!gmt) {
        QVBalDebug(QVBAL_TRACE_ERROR, "RmLTimeStringToTime: Format is not GMT \n");
        return 0;
    }
    char buffer[80];
    size_t length = (size_t)(gmt - text) + 3;
    if (length >= sizeof(buffer))
        return 0;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    char* tokens[8];
    int count = 0;
    for (char* p = strtok(buffer, " ,-\t"); p && count < 8; p = strtok(0, " ,-\t"))
        tokens[count++] = p;
    if (count != 6 || strlen(tokens[0]) >= 10 || strcmp(tokens[5], "GMT"))
        return 0;
    int month, day, year;
    const char* time;
    if (cookieMonth(tokens[1]) >= 0) {
        /* asctime: weekday month day time year */
        month = cookieMonth(tokens[1]);
        day = atoi(tokens[2]);
        time = tokens[3];
        year = atoi(tokens[4]);
    } else {
        day = atoi(tokens[1]);
        month = cookieMonth(tokens[2]);
        year = atoi(tokens[3]);
        time = tokens[4];
    }
    int hour, minute, second;
    if (month < 0 || sscanf(time, "%d:%d:%d", &hour, &minute, &second) != 3)
        return 0;
    if (year >= 0 && year < 70)
        year += 2000;
    else if (year >= 70 && year < 100)
        year += 1900;
    if (year < 1900 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 60)
        return 0;
    QVBalDateTime when = { year, month + 1, day, hour, minute, second };
    uint32_t seconds = QVBalDateTimeToSeconds(&when);
    /* A date the platform's seconds cannot hold wraps around; it is still in the future. */
    QVBalDateTime limit = { 2031, 1, 1, 0, 0, 0 };
    if (year > 2030 && seconds < QVBalDateTimeToSeconds(&limit))
        return 0xFFFFFFFFu;
    return seconds;
}
