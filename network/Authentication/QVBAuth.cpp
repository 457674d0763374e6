/* HTTP authentication: challenges, Basic and Digest lines, the credential table and its file. */
#include "network/Authentication/QVBAuth.h"

#include "network/Authentication/QVBAuthBase64.h"
#include "network/Cache/QVBStoreFile.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalString.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define QVB_AUTH_DIRECTORY "/User/Br/QVB/Auth"
#define QVB_AUTH_FILE QVB_AUTH_DIRECTORY "/Auth.dat"
#define QVB_AUTH_KEY_FILE QVB_AUTH_DIRECTORY "/Auth.key"
#define QVB_AUTH_REALM_LIMIT 126
#define QVB_AUTH_TOKEN 256
#define QVB_AUTH_SEAL_PREFIX "QVBP1:"
#define QVB_AUTH_KEY_BYTES 32
#define QVB_AUTH_IV_BYTES 12
#define QVB_AUTH_TAG_BYTES 16

enum { ALG_NAMED = 1,
    ALG_MD5 = 2,
    ALG_MD5_SESS = 4,
    /* Kept in the file's algorithm byte: the key is a Digest domain covering its subdirectories. */
    ALG_DOMAIN_SCOPE = 8 };
enum { QOP_AUTH = 1,
    QOP_AUTH_INT = 2 };

typedef struct QVBAuthRecord {
    char* userId;
    char* password;
    char* key;
    char* realm;
    char* nonce;
    char* opaque;
    uint8_t algorithm;
    uint8_t qop;
    uint32_t nonceCount;
    uint8_t type;
    /* The key covers every directory below it (a Digest domain), not only its own. */
    uint8_t prefixScope;
    /* Credentials were supplied for the request that holds this record. */
    uint8_t supplied;
    /* The challenge said the nonce had expired ("stale=true"). */
    uint8_t stale;
    /* "scheme://host:port" the credentials were given for. */
    char* origin;
} QVBAuthRecord;

/* The record a request is being answered with. */
typedef struct AuthRequestSlot {
    int32_t reqId;
    QVBAuthRecord* record;
} AuthRequestSlot;

/* Module state: the table (sorted by key) and the records of requests being answered. */
static struct {
    QVBAuthRecord** records;
    int32_t count;
    AuthRequestSlot* requests;
    int32_t requestCount;
    int initialised;
    /* "Auth.dat" was there but not read whole: it is left as it is at exit. */
    int loadIncomplete;
    /* "Auth.dat" held records that could not be read (cut or damaged). */
    int loadDamaged;
} gQVBAuth;

/* Frees a record and wipes its secrets. */
static void authFreeRecord(QVBAuthRecord* record)
{
    if (!record)
        return;
    if (record->password)
        OPENSSL_cleanse(record->password, strlen(record->password));
    QVBalMemFree(record->userId);
    QVBalMemFree(record->password);
    QVBalMemFree(record->key);
    QVBalMemFree(record->realm);
    QVBalMemFree(record->nonce);
    QVBalMemFree(record->opaque);
    QVBalMemFree(record->origin);
    QVBalMemFree(record);
}

/* A copy of text or null for null; *failed is set when memory ran out. */
static char* authDup(const char* text, int* failed)
{
    if (!text)
        return 0;
    char* copy = QVBalStrDup(text);
    if (!copy)
        *failed = 1;
    return copy;
}

/* A deep copy of a record, or null. */
static QVBAuthRecord* authCopyRecord(const QVBAuthRecord* from)
{
    QVBAuthRecord* copy = (QVBAuthRecord*)QVBalMemCalloc(1, sizeof(QVBAuthRecord));
    if (!copy)
        return 0;
    int failed = 0;
    *copy = *from;
    copy->userId = authDup(from->userId, &failed);
    copy->password = authDup(from->password, &failed);
    copy->key = authDup(from->key, &failed);
    copy->realm = authDup(from->realm, &failed);
    copy->nonce = authDup(from->nonce, &failed);
    copy->opaque = authDup(from->opaque, &failed);
    copy->origin = authDup(from->origin, &failed);
    if (failed) {
        authFreeRecord(copy);
        return 0;
    }
    return copy;
}

/* Frees the records of requests that no longer exist. */
static void authSweepRequests(void)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < gQVBAuth.requestCount; ++i) {
        if (QVBRmFindEntity(gQVBAuth.requests[i].reqId))
            gQVBAuth.requests[kept++] = gQVBAuth.requests[i];
        else
            authFreeRecord(gQVBAuth.requests[i].record);
    }
    gQVBAuth.requestCount = kept;
}

/* The record a request holds (one that this module made), or null. */
static QVBAuthRecord* authRequestRecord(QVBRmEntity* entity)
{
    for (int32_t i = 0; i < gQVBAuth.requestCount; ++i) {
        if (gQVBAuth.requests[i].reqId == entity->reqId && gQVBAuth.requests[i].record == entity->authRecord)
            return gQVBAuth.requests[i].record;
    }
    return 0;
}

/* Gives the request a record of its own (freeing its old one); 1 on success. */
static int authSetRequestRecord(QVBRmEntity* entity, QVBAuthRecord* record)
{
    authSweepRequests();
    for (int32_t i = 0; i < gQVBAuth.requestCount; ++i) {
        if (gQVBAuth.requests[i].reqId != entity->reqId)
            continue;
        if (gQVBAuth.requests[i].record != record)
            authFreeRecord(gQVBAuth.requests[i].record);
        gQVBAuth.requests[i].record = record;
        entity->authRecord = record;
        if (!record) {
            gQVBAuth.requests[i] = gQVBAuth.requests[--gQVBAuth.requestCount];
        }
        return 1;
    }
    entity->authRecord = record;
    if (!record)
        return 1;
    AuthRequestSlot* grown = (AuthRequestSlot*)QVBalMemRealloc(
        gQVBAuth.requests, (size_t)(gQVBAuth.requestCount + 1) * sizeof(AuthRequestSlot));
    if (!grown) {
        authFreeRecord(record);
        entity->authRecord = 0;
        return 0;
    }
    gQVBAuth.requests = grown;
    gQVBAuth.requests[gQVBAuth.requestCount].reqId = entity->reqId;
    gQVBAuth.requests[gQVBAuth.requestCount].record = record;
    ++gQVBAuth.requestCount;
    return 1;
}

/* The table's record under key, or null. */
static QVBAuthRecord* authFind(const char* key)
{
    for (int32_t i = 0; key && i < gQVBAuth.count; ++i) {
        if (!strcmp(gQVBAuth.records[i]->key, key))
            return gQVBAuth.records[i];
    }
    return 0;
}

/* The table's record for a request directory key: its own, else the deepest Digest domain
   that covers it. */
static QVBAuthRecord* authFindForDirectory(const char* key)
{
    QVBAuthRecord* record = authFind(key);
    if (record)
        return record;
    size_t best = 0;
    for (int32_t i = 0; key && i < gQVBAuth.count; ++i) {
        QVBAuthRecord* r = gQVBAuth.records[i];
        size_t length = strlen(r->key);
        if (r->prefixScope && length > best && !strncmp(key, r->key, length)) {
            best = length;
            record = r;
        }
    }
    return record;
}

/* Puts a record into the table under its key, replacing one already there; takes ownership.
   1 on success. */
static int authStore(QVBAuthRecord* record)
{
    for (int32_t i = 0; i < gQVBAuth.count; ++i) {
        if (!strcmp(gQVBAuth.records[i]->key, record->key)) {
            authFreeRecord(gQVBAuth.records[i]);
            gQVBAuth.records[i] = record;
            return 1;
        }
    }
    QVBAuthRecord** grown
        = (QVBAuthRecord**)QVBalMemRealloc(gQVBAuth.records, (size_t)(gQVBAuth.count + 1) * sizeof(QVBAuthRecord*));
    if (!grown) {
        authFreeRecord(record);
        return 0;
    }
    gQVBAuth.records = grown;
    int32_t at = gQVBAuth.count;
    while (at > 0 && strcmp(gQVBAuth.records[at - 1]->key, record->key) > 0) {
        gQVBAuth.records[at] = gQVBAuth.records[at - 1];
        --at;
    }
    gQVBAuth.records[at] = record;
    ++gQVBAuth.count;
    return 1;
}

/* "scheme://host[:port]" of an http or https URL, lowercased, as a new text; null when it has
   none or (with *failed set when given) when memory ran out. */
static char* authOrigin(const char* url, int* failed)
{
    size_t scheme = QVBRmHttpSchemeLength(url);
    if (!scheme)
        return 0;
    size_t length = (size_t)(QVBRmSplitUrlAuthority(url + scheme).end - url);
    if (length == scheme)
        return 0;
    char* origin = (char*)QVBalMemAlloc(length + 1);
    if (!origin) {
        if (failed)
            *failed = 1;
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        origin[i] = QVBRmLowerAscii(url[i]);
    origin[length] = '\0';
    return origin;
}

/* The directory key of a URL: lowercased, without query or fragment, cut after the last "/"
   of its path ("/" added when it has none). A new text or null. */
static char* authDirectoryKey(const char* url)
{
    size_t scheme = QVBRmHttpSchemeLength(url);
    if (!scheme)
        return 0;
    size_t end = strcspn(url, "?#");
    size_t hostEnd = (size_t)(QVBRmSplitUrlAuthority(url + scheme).end - url);
    size_t cut = hostEnd;
    for (size_t i = hostEnd; i < end; ++i) {
        if (url[i] == '/')
            cut = i + 1;
    }
    int addSlash = cut == hostEnd;
    char* key = (char*)QVBalMemAlloc(cut + 2);
    if (!key)
        return 0;
    for (size_t i = 0; i < cut; ++i)
        key[i] = QVBRmLowerAscii(url[i]);
    if (addSlash)
        key[cut++] = '/';
    key[cut] = '\0';
    return key;
}

/* The client's proxy address, or null when it has none. */
static const char* authProxyOf(int32_t hClient)
{
    QVBRmClient* client = QVBRmGetClient(hClient);
    if (!client)
        return 0;
    const char* proxy = QVBalProtoGetProxyAddress(client->hProtoClient);
    if (!proxy || !proxy[0] || proxy[0] == ':' || !strncmp(proxy, "0.0.0.0", 7))
        return 0;
    return proxy;
}

/* Lowercase hexadecimal of bytes into out (2 * count + 1 bytes). */
static void authHex(const unsigned char* bytes, size_t count, char* out)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * count] = '\0';
}

/* MD5 over the pieces (null-terminated list of texts) into raw digest; 1 on success. */
static int authMd5(unsigned char digest[16], const void* first, size_t firstLength, const char* const* pieces)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    if (!md)
        return 0;
    int ok = EVP_DigestInit_ex(md, EVP_md5(), 0) == 1;
    if (ok && first)
        ok = EVP_DigestUpdate(md, first, firstLength) == 1;
    for (int i = 0; ok && pieces && pieces[i]; ++i)
        ok = EVP_DigestUpdate(md, pieces[i], strlen(pieces[i])) == 1;
    unsigned int length = 0;
    if (ok)
        ok = EVP_DigestFinal_ex(md, digest, &length) == 1 && length == 16;
    EVP_MD_CTX_free(md);
    return ok;
}

/* Builds "<name>: <scheme> <rest>" as a new text. */
static char* authLine(const char* name, const char* scheme, const char* rest)
{
    size_t length = strlen(name) + strlen(scheme) + strlen(rest) + 4;
    char* line = (char*)QVBalMemAlloc(length);
    if (line)
        snprintf(line, length, "%s: %s %s", name, scheme, rest);
    return line;
}

/* The Basic authorization line of a record, or null. */
static char* QVBLCreateAuthHeader(const QVBAuthRecord* record)
{
    if (record->type != QVB_AUTH_PROXY_BASIC && record->type != QVB_AUTH_SERVER_BASIC) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBLCreateAuthHeader: AuthType is NONE.\n");
        return 0;
    }
    if (!record->userId || !record->password)
        return 0;
    size_t length = strlen(record->userId) + strlen(record->password) + 1;
    char* plain = (char*)QVBalMemAlloc(length + 1);
    char* encoded = (char*)QVBalMemAlloc((length + 2) / 3 * 4 + 1);
    char* line = 0;
    if (plain && encoded) {
        snprintf(plain, length + 1, "%s:%s", record->userId, record->password);
        QVBAuthBase64Encode(encoded, (const unsigned char*)plain, (int)length);
        line = authLine(record->type == QVB_AUTH_PROXY_BASIC ? "Proxy-Authorization" : "Authorization", "Basic",
            encoded);
        OPENSSL_cleanse(plain, length);
        OPENSSL_cleanse(encoded, strlen(encoded));
    }
    QVBalMemFree(plain);
    QVBalMemFree(encoded);
    return line;
}

/* The Digest authorization line of a record for the request (its nonce count rises), or null. */
static char* RmLCreateAuthHeader(QVBAuthRecord* record, const QVBRmRequestInfo* request)
{
    if (record->type != QVB_AUTH_PROXY_DIGEST && record->type != QVB_AUTH_SERVER_DIGEST) {
        QVBalDebug(QVBAL_TRACE_NET, "RmLCreateAuthHeader: AuthType is NONE.\n");
        return 0;
    }
    if (!record->userId || !record->password || !record->nonce || !request || !request->szURL)
        return 0;
    const char* url = request->szURL;
    size_t scheme = QVBRmHttpSchemeLength(url);
    const char* uri = QVBRmSplitUrlAuthority(url + scheme).end;
    char uriText[2048];
    snprintf(uriText, sizeof(uriText), "%s%.*s", *uri == '/' ? "" : "/", (int)strcspn(uri, "#"), uri);
    /* Both offered: "auth", which every server that offers it understands. */
    const char* qop = (record->qop & QOP_AUTH) ? "auth" : (record->qop & QOP_AUTH_INT) ? "auth-int"
                                                                                       : "";
    const char* algorithm = (record->algorithm & ALG_MD5_SESS) && !(record->algorithm & ALG_MD5) ? "MD5-sess" : "MD5";
    char cnonce[17] = "";
    char nc[9] = "";
    if (*qop) {
        unsigned char random[8];
        if (RAND_bytes(random, sizeof(random)) != 1)
            return 0;
        authHex(random, sizeof(random), cnonce);
        cnonce[9] = '\0';
        ++record->nonceCount;
        snprintf(nc, sizeof(nc), "%08x", (unsigned)record->nonceCount);
    }
    const char* method = request->method == QVB_RM_METHOD_POST ? "POST" : "GET";
    const char* realm = record->realm ? record->realm : "";
    unsigned char raw[16];
    char ha1[33], ha2[33], response[33], bodyHash[33];
    const char* a1[] = { record->userId, ":", realm, ":", record->password, 0 };
    if (!authMd5(raw, 0, 0, a1))
        return 0;
    if (!strcmp(algorithm, "MD5-sess")) {
        const char* sess[] = { ":", record->nonce, ":", cnonce, 0 };
        if (!authMd5(raw, raw, sizeof(raw), sess))
            return 0;
    }
    authHex(raw, 16, ha1);
    OPENSSL_cleanse(raw, sizeof(raw));
    if (!strcmp(qop, "auth-int")) {
        unsigned char body[16];
        if (!authMd5(body, request->pPostData, request->pPostData ? (size_t)request->postDataReceivedLength : 0, 0))
            return 0;
        authHex(body, 16, bodyHash);
        const char* a2[] = { method, ":", uriText, ":", bodyHash, 0 };
        if (!authMd5(raw, 0, 0, a2))
            return 0;
    } else {
        const char* a2[] = { method, ":", uriText, 0 };
        if (!authMd5(raw, 0, 0, a2))
            return 0;
    }
    authHex(raw, 16, ha2);
    if (*qop) {
        const char* parts[] = { ha1, ":", record->nonce, ":", nc, ":", cnonce, ":", qop, ":", ha2, 0 };
        if (!authMd5(raw, 0, 0, parts))
            return 0;
    } else {
        const char* parts[] = { ha1, ":", record->nonce, ":", ha2, 0 };
        if (!authMd5(raw, 0, 0, parts))
            return 0;
    }
    authHex(raw, 16, response);
    OPENSSL_cleanse(ha1, sizeof(ha1));
    QVBStoreText text = { 0, 0, 0, 0 };
    const char* pieces[] = { "username=\"", record->userId, "\", realm=\"", realm, "\", nonce=\"", record->nonce,
        "\", uri=\"", uriText, "\"", 0 };
    for (int i = 0; pieces[i]; ++i)
        QVBStoreTextAppend(&text, pieces[i]);
    if (*qop) {
        QVBStoreTextAppend(&text, ", qop=");
        QVBStoreTextAppend(&text, qop);
    }
    QVBStoreTextAppend(&text, ", algorithm=");
    QVBStoreTextAppend(&text, algorithm);
    QVBStoreTextAppend(&text, ", response=\"");
    QVBStoreTextAppend(&text, response);
    QVBStoreTextAppend(&text, "\"");
    if (record->opaque && record->opaque[0]) {
        QVBStoreTextAppend(&text, ", opaque=\"");
        QVBStoreTextAppend(&text, record->opaque);
        QVBStoreTextAppend(&text, "\"");
    }
    if (*qop) {
        QVBStoreTextAppend(&text, ", cnonce=\"");
        QVBStoreTextAppend(&text, cnonce);
        QVBStoreTextAppend(&text, "\", nc=");
        QVBStoreTextAppend(&text, nc);
    }
    char* line = text.failed
        ? 0
        : authLine(record->type == QVB_AUTH_PROXY_DIGEST ? "Proxy-Authorization" : "Authorization", "Digest", text.data);
    QVBStoreTextFree(&text);
    return line;
}

/* The authorization line of a record (Basic or Digest by its type), or null. */
static char* authBuildLine(QVBAuthRecord* record, const QVBRmRequestInfo* request)
{
    if (record->type == QVB_AUTH_PROXY_BASIC || record->type == QVB_AUTH_SERVER_BASIC)
        return QVBLCreateAuthHeader(record);
    return RmLCreateAuthHeader(record, request);
}

/* 1 when proxy lines may go with the request: plain http through the proxy (an https request
   tunnels its header lines to the origin). */
static int authProxyLinesAllowed(const QVBRmRequestInfo* request)
{
    return request && request->szURL && QVBRmStartsWithNoCase(request->szURL, "http://");
}

/* Joins the server line and the proxy line with CRLF (either may be null); takes both. */
static char* authJoin(char* server, char* proxy)
{
    if (server && proxy && strstr(server, "Proxy-Authorization")) {
        QVBalMemFree(proxy);
        proxy = 0;
    }
    if (!server || !proxy)
        return server ? server : proxy;
    size_t length = strlen(server) + strlen(proxy) + 3;
    char* joined = (char*)QVBalMemAlloc(length);
    if (joined)
        snprintf(joined, length, "%s\r\n%s", server, proxy);
    OPENSSL_cleanse(server, strlen(server));
    QVBalMemFree(server);
    QVBalMemFree(proxy);
    return joined;
}

/* The value of an attribute (quoted or not) in a challenge's attribute text: name compared
   without case; copied into value. 1 when found. */
typedef struct AuthAttr {
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
} AuthAttr;

/* Reads the next "name=value" attribute from *at; 0 at the end or at a token without "=" (the
   next scheme). */
static int authNextAttribute(const char** at, AuthAttr* attr)
{
    const char* p = *at;
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r' || *p == '\n')
        ++p;
    const char* name = p;
    while (*p && *p != '=' && *p != ' ' && *p != '\t' && *p != ',' && *p != '\r' && *p != '\n')
        ++p;
    const char* nameEnd = p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (nameEnd == name || *p != '=')
        return 0;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    attr->name = name;
    attr->nameLength = (size_t)(nameEnd - name);
    if (*p == '"') {
        ++p;
        attr->value = p;
        while (*p && *p != '"' && *p != '\r' && *p != '\n') {
            if (*p == '\\' && p[1])
                ++p;
            ++p;
        }
        attr->valueLength = (size_t)(p - attr->value);
        if (*p == '"')
            ++p;
    } else {
        attr->value = p;
        while (*p && *p != ',' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        attr->valueLength = (size_t)(p - attr->value);
    }
    *at = p;
    return 1;
}

/* 1 when the attribute is called name. */
static int authAttrIs(const AuthAttr* attr, const char* name)
{
    return attr->nameLength == strlen(name) && QVBRmStartsWithNoCase(attr->name, name);
}

/* A copy of the attribute's value, or null. */
static char* authAttrValue(const AuthAttr* attr)
{
    char* copy = (char*)QVBalMemAlloc(attr->valueLength + 1);
    if (!copy)
        return 0;
    size_t o = 0;
    for (size_t i = 0; i < attr->valueLength; ++i) {
        if (attr->value[i] == '\\' && i + 1 < attr->valueLength)
            ++i;
        copy[o++] = attr->value[i];
    }
    copy[o] = '\0';
    return copy;
}

/* Finds the challenge of scheme (a word, case ignored) in the fields called fieldName; the
   text after the scheme word, or null. */
static const char* authFindChallenge(const char* header, const char* fieldName, const char* scheme)
{
    size_t fieldLength = strlen(fieldName);
    size_t schemeLength = strlen(scheme);
    for (const char* line = header; line && *line;) {
        const char* next = strchr(line, '\n');
        if (QVBRmStartsWithNoCase(line, fieldName)) {
            const char* end = line + strcspn(line, "\r\n");
            for (const char* p = line + fieldLength; p + schemeLength <= end; ++p) {
                int boundary = p[-1] == ' ' || p[-1] == ',' || p[-1] == ':' || p[-1] == '\t';
                char after = p[schemeLength];
                if (boundary && QVBRmStartsWithNoCase(p, scheme) && (after == ' ' || after == '\t' || p + schemeLength == end))
                    return p + schemeLength;
            }
        }
        line = next ? next + 1 : 0;
    }
    return 0;
}

/* Digest attributes after the scheme word into the record; 1 when a nonce was given. */
static int authParseDigest(QVBAuthRecord* record, const char* at, char** domain)
{
    AuthAttr attr;
    record->algorithm = 0;
    while (authNextAttribute(&at, &attr)) {
        char* value = authAttrValue(&attr);
        if (!value)
            return 0;
        if (authAttrIs(&attr, "realm")) {
            QVBalMemFree(record->realm);
            record->realm = value;
        } else if (authAttrIs(&attr, "nonce")) {
            QVBalMemFree(record->nonce);
            record->nonce = value;
        } else if (authAttrIs(&attr, "opaque")) {
            QVBalMemFree(record->opaque);
            record->opaque = value;
        } else if (authAttrIs(&attr, "domain")) {
            QVBalMemFree(*domain);
            *domain = value;
        } else {
            if (authAttrIs(&attr, "algorithm")) {
                if (!QVBalStrICmp(value, "MD5"))
                    record->algorithm = ALG_NAMED | ALG_MD5;
                else if (!QVBalStrICmp(value, "MD5-sess"))
                    record->algorithm = ALG_NAMED | ALG_MD5_SESS;
                else
                    record->algorithm = ALG_NAMED;
            } else if (authAttrIs(&attr, "stale")) {
                record->stale = !QVBalStrICmp(value, "true");
            } else if (authAttrIs(&attr, "qop")) {
                for (char* token = strtok(value, ", \t"); token; token = strtok(0, ", \t")) {
                    if (!QVBalStrICmp(token, "auth"))
                        record->qop |= QOP_AUTH;
                    else if (!QVBalStrICmp(token, "auth-int"))
                        record->qop |= QOP_AUTH_INT;
                }
            }
            QVBalMemFree(value);
        }
    }
    if (!record->algorithm)
        record->algorithm = ALG_MD5;
    return record->nonce != 0 && (record->algorithm & (ALG_MD5 | ALG_MD5_SESS)) != 0;
}

/* Makes the Digest domain the record's key when it names the same origin; 1 when it did. */
static int authApplyDomain(QVBAuthRecord* record, const char* domain)
{
    if (!domain || !record->origin)
        return 0;
    char first[1024];
    size_t length = strcspn(domain, " \t");
    if (!length || length >= sizeof(first))
        return 0;
    memcpy(first, domain, length);
    first[length] = '\0';
    char* absolute = 0;
    if (first[0] == '/') {
        size_t total = strlen(record->origin) + length + 1;
        absolute = (char*)QVBalMemAlloc(total);
        if (!absolute)
            return 0;
        snprintf(absolute, total, "%s%s", record->origin, first);
    } else {
        char* origin = authOrigin(first, 0);
        int same = origin && !strcmp(origin, record->origin);
        QVBalMemFree(origin);
        /* A protection space on another host never receives these credentials. */
        if (!same)
            return 0;
        absolute = QVBalStrDup(first);
        if (!absolute)
            return 0;
    }
    char* key = authDirectoryKey(absolute);
    QVBalMemFree(absolute);
    if (!key)
        return 0;
    QVBalMemFree(record->key);
    record->key = key;
    record->prefixScope = 1;
    return 1;
}

/* Reads a 401/407 challenge and asks the client; QVB_AUTH_USER_PROMPT when it was asked. */
int QVBProcessUnAuthHeader(struct QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBProcessUnAuthHeader: Start. \n");
    if (!entity || !entity->request || !entity->response || !entity->response->szHeader)
        return QVB_AUTH_ERROR;
    authSweepRequests();
    const char* header = entity->response->szHeader;
    QVBAuthRecord* previous = authRequestRecord(entity);
    QVBAuthRecord* record = (QVBAuthRecord*)QVBalMemCalloc(1, sizeof(QVBAuthRecord));
    if (!record)
        return QVB_AUTH_ERROR;
    int proxy = entity->response->status == 407;
    const char* field = proxy ? "Proxy-Authenticate:" : "WWW-Authenticate:";
    const char* proxyAddress = authProxyOf(entity->hClient);
    if (proxy) {
        if (!proxyAddress) {
            authFreeRecord(record);
            return QVB_AUTH_ERROR;
        }
        record->key = QVBalStrDup(proxyAddress);
        size_t length = strlen(proxyAddress) + 8;
        record->origin = (char*)QVBalMemAlloc(length);
        if (record->origin)
            snprintf(record->origin, length, "proxy:%s", proxyAddress);
    } else {
        record->key = authDirectoryKey(entity->request->szURL);
        if (!record->key)
            QVBalDebug(QVBAL_TRACE_NET, "__QVBLGetChallenge: GetSchemeDomainPath Failed. \n");
        record->origin = authOrigin(entity->request->szURL, 0);
    }
    if (!record->key || !record->origin) {
        authFreeRecord(record);
        return QVB_AUTH_ERROR;
    }
    /* Digest is preferred: Basic would send the password itself. */
    const char* digest = authFindChallenge(header, field, "digest");
    const char* basic = digest ? 0 : authFindChallenge(header, field, "basic");
    char* domain = 0;
    int ok = 0;
    if (digest) {
        record->type = proxy ? QVB_AUTH_PROXY_DIGEST : QVB_AUTH_SERVER_DIGEST;
        ok = authParseDigest(record, digest, &domain);
        if (ok && !proxy)
            authApplyDomain(record, domain);
    } else if (basic) {
        record->type = proxy ? QVB_AUTH_PROXY_BASIC : QVB_AUTH_SERVER_BASIC;
        AuthAttr attr;
        const char* at = basic;
        while (authNextAttribute(&at, &attr)) {
            if (authAttrIs(&attr, "realm")) {
                record->realm = authAttrValue(&attr);
                break;
            }
        }
        ok = !record->realm || strlen(record->realm) <= QVB_AUTH_REALM_LIMIT;
    }
    QVBalMemFree(domain);
    if (!ok) {
        authFreeRecord(record);
        return QVB_AUTH_ERROR;
    }
    /* What was entered before is offered again only for the same site and realm. */
    if (previous && previous->origin && !strcmp(previous->origin, record->origin)
        && !strcmp(previous->realm ? previous->realm : "", record->realm ? record->realm : "")) {
        int failed = 0;
        record->userId = authDup(previous->userId, &failed);
        record->password = authDup(previous->password, &failed);
        record->supplied = previous->supplied;
        /* Counts belong to the nonce: a challenge with the same nonce goes on counting. */
        if (previous->nonce && record->nonce && !strcmp(previous->nonce, record->nonce))
            record->nonceCount = previous->nonceCount;
    }
    int newNonce = previous && previous->nonce && record->nonce && strcmp(previous->nonce, record->nonce);
    if (!authSetRequestRecord(entity, record))
        return QVB_AUTH_ERROR;
    /* Only the nonce expired: the same credentials go again with the new nonce, unasked. */
    if (record->stale && record->supplied && record->userId && record->password && newNonce) {
        char* user = QVBalStrDup(record->userId);
        char* pass = QVBalStrDup(record->password);
        int answered = user && pass && QVBGetPasswdCallback(entity->hClient, entity->reqId, 0, user, pass);
        if (pass)
            OPENSSL_cleanse(pass, strlen(pass));
        QVBalMemFree(user);
        QVBalMemFree(pass);
        if (answered)
            return QVB_AUTH_USER_PROMPT;
    }
    if (!entity->callbacks.authCallback)
        return QVB_AUTH_ERROR;
    int32_t flags = 0;
    if (record->supplied) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBProcessUnAuthHeader: reUseAuth. \n");
        flags = QVB_AUTH_FLAG_RETRY;
    } else
        QVBalDebug(QVBAL_TRACE_NET, "QVBProcessUnAuthHeader: Auth Dialong. \n");
    QVBAuthInfo info = { record->type == QVB_AUTH_PROXY_DIGEST || record->type == QVB_AUTH_SERVER_DIGEST,
        record->key, 0, 0, record->realm };
    int32_t hClient = entity->hClient;
    QVBRmCancelLingerTimer(hClient);
    entity->callbacks.authCallback(hClient, entity->reqId, entity->appData, flags, 0, record->userId, record->password,
        &info, QVBGetPasswdCallback);
    return QVB_AUTH_USER_PROMPT;
}

/* The client's answer to authCallback: cancelled, or the user id and password. */
int QVBGetPasswdCallback(int32_t hClient, int32_t reqId, int32_t cancel, const char* userId, const char* password)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity || entity->hClient != hClient) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBGetPasswdCallback: RmEntity does not exists. \n");
        return 0;
    }
    QVBRmRestartLingerTimer(hClient);
    QVBAuthRecord* record = authRequestRecord(entity);
    char* line = 0;
    if (!cancel && record && userId && password) {
        char* user = QVBalStrDup(userId);
        char* pass = QVBalStrDup(password);
        if (user && pass) {
            QVBalMemFree(record->userId);
            if (record->password)
                OPENSSL_cleanse(record->password, strlen(record->password));
            QVBalMemFree(record->password);
            record->userId = user;
            record->password = pass;
            line = authBuildLine(record, entity->request);
        } else {
            QVBalMemFree(user);
            QVBalMemFree(pass);
        }
    }
    if (!line) {
        /* Cancelled: the challenge response goes to the client as it came. */
        authSetRequestRecord(entity, 0);
        QVBRmAuthString(0, reqId);
        return 1;
    }
    record->supplied = 1;
    int isProxy = record->type == QVB_AUTH_PROXY_BASIC || record->type == QVB_AUTH_PROXY_DIGEST;
    const char* proxyAddress = authProxyOf(hClient);
    QVBAuthRecord* proxyRecord = proxyAddress && !isProxy ? authFind(proxyAddress) : 0;
    char* proxyLine = proxyRecord && authProxyLinesAllowed(entity->request) ? authBuildLine(proxyRecord, entity->request) : 0;
    char* text = authJoin(line, proxyLine);
    QVBRmAuthString(text, reqId);
    if (text) {
        OPENSSL_cleanse(text, strlen(text));
        QVBalMemFree(text);
    }
    return 1;
}

/* The authorization text for a request about to be sent (a new text), or null. */
char* QVBGenerateAuthCredentials(struct QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBGenerateAuthCredentials: Start. \n");
    if (!entity || !entity->request || !entity->request->szURL)
        return 0;
    const char* proxyAddress = authProxyOf(entity->hClient);
    QVBAuthRecord* proxyRecord
        = proxyAddress && authProxyLinesAllowed(entity->request) ? authFind(proxyAddress) : 0;
    char* key = authDirectoryKey(entity->request->szURL);
    QVBAuthRecord* serverRecord = key ? authFindForDirectory(key) : 0;
    char* origin = authOrigin(entity->request->szURL, 0);
    if (serverRecord && (!origin || !serverRecord->origin || strcmp(origin, serverRecord->origin)))
        serverRecord = 0;
    QVBalMemFree(origin);
    QVBalMemFree(key);
    char* proxyLine = proxyRecord ? authBuildLine(proxyRecord, entity->request) : 0;
    char* serverLine = serverRecord ? authBuildLine(serverRecord, entity->request) : 0;
    QVBAuthRecord* used = serverLine ? serverRecord : proxyLine ? proxyRecord
                                                                : 0;
    if (used) {
        QVBAuthRecord* copy = authCopyRecord(used);
        if (copy) {
            copy->supplied = 1;
            authSetRequestRecord(entity, copy);
        }
    }
    return authJoin(serverLine, proxyLine);
}

/* Keeps the request's credentials after a response that accepted them. */
void QVBAuthProcessOkStatus(struct QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBAuthProcessOkStatus: Start. \n");
    if (!entity || !entity->response)
        return;
    QVBAuthRecord* record = authRequestRecord(entity);
    if (!record || !record->key || !record->userId || !record->password || !record->supplied)
        return;
    int32_t status = entity->response->status;
    int isProxy = record->type == QVB_AUTH_PROXY_BASIC || record->type == QVB_AUTH_PROXY_DIGEST;
    /* Credentials the answer refused are not kept. */
    if ((isProxy && status == 407) || (!isProxy && (status == 401 || status == 407)))
        return;
    if (record->type == QVB_AUTH_PROXY_DIGEST || record->type == QVB_AUTH_SERVER_DIGEST) {
        const char* info = entity->response->szHeader;
        for (const char* line = info; line && *line;) {
            if (QVBRmStartsWithNoCase(line, "Authentication-Info:") || QVBRmStartsWithNoCase(line, "Proxy-Authentication-Info:")) {
                const char* at = strchr(line, ':') + 1;
                AuthAttr attr;
                while (authNextAttribute(&at, &attr)) {
                    if (authAttrIs(&attr, "nextnonce")) {
                        char* nonce = authAttrValue(&attr);
                        if (nonce) {
                            QVBalMemFree(record->nonce);
                            record->nonce = nonce;
                            record->nonceCount = 0;
                        }
                    }
                }
            }
            const char* next = strchr(line, '\n');
            line = next ? next + 1 : 0;
        }
    }
    QVBAuthRecord* kept = authFind(record->key);
    if (kept && kept->nonce && record->nonce && !strcmp(kept->nonce, record->nonce)
        && kept->nonceCount > record->nonceCount)
        record->nonceCount = kept->nonceCount;
    QVBAuthRecord* copy = authCopyRecord(record);
    if (copy) {
        copy->supplied = 0;
        authStore(copy);
    }
}

/* Number of credential records in the table. */
int32_t QVBAuthRecordCount(void)
{
    return gQVBAuth.count;
}

/* The installation's password key, created on first use; 1 on success, 0 when there is none
   (and it is not to be created), -1 when its file is there but cannot be read now. */
static int authLoadKey(unsigned char key[QVB_AUTH_KEY_BYTES], int create)
{
    int32_t length = 0;
    char* data = 0;
    int found = QVBStoreLoadFile(QVB_AUTH_KEY_FILE, &data, &length);
    if (data && length == QVB_AUTH_KEY_BYTES) {
        memcpy(key, data, QVB_AUTH_KEY_BYTES);
        OPENSSL_cleanse(data, (size_t)length);
        QVBalMemFree(data);
        return 1;
    }
    if (data) {
        OPENSSL_cleanse(data, (size_t)length);
        QVBalMemFree(data);
    }
    /* A key that cannot be read now is never replaced: the stored passwords depend on it. */
    if (found == QVB_STORE_FILE_UNREAD)
        return -1;
    if (!create || RAND_bytes(key, QVB_AUTH_KEY_BYTES) != 1)
        return 0;
    return QVBStoreWriteFile(QVB_AUTH_KEY_FILE, key, QVB_AUTH_KEY_BYTES);
}

/* Seals a password with AES-256-GCM under the installation key, bound to the record's key:
   "QVBP1:" + hex(iv | ciphertext | tag) as a new text, or null. */
static char* authSeal(const unsigned char* secret, const char* recordKey, const char* password)
{
    size_t length = strlen(password);
    unsigned char* sealed = (unsigned char*)QVBalMemAlloc(QVB_AUTH_IV_BYTES + length + QVB_AUTH_TAG_BYTES);
    char* text = (char*)QVBalMemAlloc(sizeof(QVB_AUTH_SEAL_PREFIX) + 2 * (QVB_AUTH_IV_BYTES + length + QVB_AUTH_TAG_BYTES));
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    int ok = sealed && text && cipher && RAND_bytes(sealed, QVB_AUTH_IV_BYTES) == 1
        && EVP_EncryptInit_ex(cipher, EVP_aes_256_gcm(), 0, secret, sealed) == 1;
    int out = 0;
    if (ok)
        ok = EVP_EncryptUpdate(cipher, 0, &out, (const unsigned char*)recordKey, (int)strlen(recordKey)) == 1;
    if (ok && length)
        ok = EVP_EncryptUpdate(cipher, sealed + QVB_AUTH_IV_BYTES, &out, (const unsigned char*)password, (int)length) == 1;
    if (ok)
        ok = EVP_EncryptFinal_ex(cipher, sealed + QVB_AUTH_IV_BYTES + length, &out) == 1
            && EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_GET_TAG, QVB_AUTH_TAG_BYTES, sealed + QVB_AUTH_IV_BYTES + length)
                == 1;
    if (ok) {
        strcpy(text, QVB_AUTH_SEAL_PREFIX);
        authHex(sealed, QVB_AUTH_IV_BYTES + length + QVB_AUTH_TAG_BYTES, text + strlen(QVB_AUTH_SEAL_PREFIX));
    }
    EVP_CIPHER_CTX_free(cipher);
    QVBalMemFree(sealed);
    if (!ok) {
        QVBalMemFree(text);
        return 0;
    }
    return text;
}

/* The password of a password line: unsealed, or the line itself when it is not sealed; null
   when a sealed line does not open with this installation's key, or (with *failed set) when
   memory ran out. */
static char* authUnseal(const unsigned char* secret, int haveSecret, const char* recordKey, const char* line, int* failed)
{
    size_t prefix = strlen(QVB_AUTH_SEAL_PREFIX);
    if (strncmp(line, QVB_AUTH_SEAL_PREFIX, prefix))
        return authDup(line, failed);
    const char* hex = line + prefix;
    size_t hexLength = strlen(hex);
    if (!haveSecret || hexLength % 2 || hexLength / 2 < QVB_AUTH_IV_BYTES + QVB_AUTH_TAG_BYTES)
        return 0;
    size_t total = hexLength / 2;
    unsigned char* bytes = (unsigned char*)QVBalMemAlloc(total);
    if (!bytes) {
        *failed = 1;
        return 0;
    }
    for (size_t i = 0; i < total; ++i) {
        int high = QVBalHexDigitValue((unsigned char)hex[2 * i]);
        int low = QVBalHexDigitValue((unsigned char)hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            QVBalMemFree(bytes);
            return 0;
        }
        bytes[i] = (unsigned char)(high << 4 | low);
    }
    size_t length = total - QVB_AUTH_IV_BYTES - QVB_AUTH_TAG_BYTES;
    char* password = (char*)QVBalMemAlloc(length + 1);
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    int out = 0;
    int ok = password && cipher && EVP_DecryptInit_ex(cipher, EVP_aes_256_gcm(), 0, secret, bytes) == 1
        && EVP_DecryptUpdate(cipher, 0, &out, (const unsigned char*)recordKey, (int)strlen(recordKey)) == 1;
    if (ok && length)
        ok = EVP_DecryptUpdate(cipher, (unsigned char*)password, &out, bytes + QVB_AUTH_IV_BYTES, (int)length) == 1;
    if (ok)
        ok = EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, QVB_AUTH_TAG_BYTES, bytes + QVB_AUTH_IV_BYTES + length) == 1
            && EVP_DecryptFinal_ex(cipher, (unsigned char*)password + length, &out) == 1;
    EVP_CIPHER_CTX_free(cipher);
    QVBalMemFree(bytes);
    if (!password || !cipher)
        *failed = 1;
    if (!ok) {
        if (password)
            OPENSSL_cleanse(password, length);
        QVBalMemFree(password);
        return 0;
    }
    password[length] = '\0';
    return password;
}

/* A flag byte as written in the file: the byte itself (or its digit); 0 for an empty line. */
static uint8_t authFlagByte(const char* line)
{
    if (!line[0])
        return 0;
    if (line[0] >= '0' && line[0] <= '0' + 15 && !line[1])
        return (uint8_t)(line[0] - '0');
    return (uint8_t)line[0] & 15;
}

/* Reads "Auth.dat" into the table; the file stays until the next save replaces it. A file
   that cannot be read whole for want of memory (or a read error) marks the load incomplete;
   records of a cut file after the cut are lost, the rest is kept. */
static void QVBFSReadAuth(void)
{
    int32_t length = 0;
    char* data = 0;
    int found = QVBStoreLoadFile(QVB_AUTH_FILE, &data, &length);
    if (found != QVB_STORE_FILE_READ) {
        gQVBAuth.loadIncomplete = found == QVB_STORE_FILE_UNREAD;
        QVBalDebug(QVBAL_TRACE_NET, "QVBFSReadAuth: Can not find Auth file. \n");
        return;
    }
    unsigned char secret[QVB_AUTH_KEY_BYTES];
    int haveSecret = authLoadKey(secret, 0);
    if (haveSecret < 0) {
        gQVBAuth.loadIncomplete = 1;
        OPENSSL_cleanse(data, (size_t)length);
        QVBalMemFree(data);
        return;
    }
    QVBStoreLines lines = { data, data + length };
    char fields[10][QVB_AUTH_TOKEN];
    char countLine[32];
    long count = QVBStoreNextLine(&lines, countLine, sizeof(countLine)) == 1 ? strtol(countLine, 0, 10) : -1;
    if (count < 0)
        gQVBAuth.loadDamaged = 1;
    for (long n = 0; n < count; ++n) {
        int ok = 1;
        for (int i = 0; i < 10 && ok; ++i)
            ok = QVBStoreNextLine(&lines, fields[i], QVB_AUTH_TOKEN) == 1;
        if (!ok) {
            gQVBAuth.loadDamaged = 1;
            break;
        }
        int type = atoi(fields[9]);
        if (!fields[0][0] || !fields[1][0] || type < QVB_AUTH_PROXY_BASIC || type > QVB_AUTH_SERVER_DIGEST)
            continue;
        QVBAuthRecord* record = (QVBAuthRecord*)QVBalMemCalloc(1, sizeof(QVBAuthRecord));
        if (!record) {
            gQVBAuth.loadIncomplete = 1;
            break;
        }
        int failed = 0;
        record->key = authDup(fields[0], &failed);
        record->userId = authDup(fields[1], &failed);
        record->password = authUnseal(secret, haveSecret, fields[0], fields[2], &failed);
        record->realm = fields[3][0] ? authDup(fields[3], &failed) : 0;
        record->nonce = fields[4][0] ? authDup(fields[4], &failed) : 0;
        record->nonceCount = (uint32_t)strtoul(fields[5], 0, 10);
        record->opaque = fields[6][0] ? authDup(fields[6], &failed) : 0;
        record->algorithm = authFlagByte(fields[7]) & (ALG_NAMED | ALG_MD5 | ALG_MD5_SESS);
        record->prefixScope = (authFlagByte(fields[7]) & ALG_DOMAIN_SCOPE) != 0;
        record->qop = authFlagByte(fields[8]);
        record->type = (uint8_t)type;
        int isProxy = type == QVB_AUTH_PROXY_BASIC || type == QVB_AUTH_PROXY_DIGEST;
        if (isProxy) {
            size_t total = strlen(fields[0]) + 8;
            record->origin = (char*)QVBalMemAlloc(total);
            if (record->origin)
                snprintf(record->origin, total, "proxy:%s", fields[0]);
            else
                failed = 1;
        } else
            record->origin = authOrigin(fields[0], &failed);
        if (failed) {
            authFreeRecord(record);
            gQVBAuth.loadIncomplete = 1;
            break;
        }
        if (!record->password || !record->origin || !record->key) {
            /* A password sealed with another installation's key is asked for again. */
            authFreeRecord(record);
            continue;
        }
        if (!authStore(record)) {
            gQVBAuth.loadIncomplete = 1;
            break;
        }
    }
    OPENSSL_cleanse(fields, sizeof(fields));
    OPENSSL_cleanse(secret, sizeof(secret));
    OPENSSL_cleanse(data, (size_t)length);
    QVBalMemFree(data);
}

/* 1 when every line of the record fits the file's 256-byte lines (the password sealed). */
static int authFitsFile(const QVBAuthRecord* r)
{
    size_t sealed = sizeof(QVB_AUTH_SEAL_PREFIX) + 2 * (QVB_AUTH_IV_BYTES + strlen(r->password) + QVB_AUTH_TAG_BYTES);
    return strlen(r->key) < QVB_AUTH_TOKEN && strlen(r->userId) < QVB_AUTH_TOKEN
        && (!r->realm || strlen(r->realm) < QVB_AUTH_TOKEN) && (!r->nonce || strlen(r->nonce) < QVB_AUTH_TOKEN)
        && (!r->opaque || strlen(r->opaque) < QVB_AUTH_TOKEN) && sealed < QVB_AUTH_TOKEN;
}

/* Writes the table into "Auth.dat" (replacing it whole) with sealed passwords; 1 when written. */
static int QVBFSWriteAuth(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBFSWriteAuth: Start \n");
    if (!QVBStoreCheckDirectory(QVB_AUTH_DIRECTORY))
        return 0;
    if (!gQVBAuth.count) {
        /* A damaged file is left for a later save to replace; nothing in it could be read. */
        if (!gQVBAuth.loadDamaged)
            QVBalFileRemove(QVB_AUTH_FILE);
        return 1;
    }
    unsigned char secret[QVB_AUTH_KEY_BYTES];
    if (authLoadKey(secret, 1) != 1) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSWriteAuth: Cannot Create Auth file %s. \n", QVB_AUTH_FILE);
        return 0;
    }
    QVBStoreText text = { 0, 0, 0, 0 };
    int32_t written = 0;
    for (int32_t i = 0; i < gQVBAuth.count; ++i) {
        QVBAuthRecord* r = gQVBAuth.records[i];
        if (!authFitsFile(r))
            continue;
        ++written;
    }
    QVBStoreTextNumber(&text, written);
    for (int32_t i = 0; i < gQVBAuth.count; ++i) {
        QVBAuthRecord* r = gQVBAuth.records[i];
        if (!authFitsFile(r))
            continue;
        char* sealed = authSeal(secret, r->key, r->password);
        if (!sealed) {
            text.failed = 1;
            break;
        }
        char flag[2] = { 0, 0 };
        QVBStoreTextLine(&text, r->key);
        QVBStoreTextLine(&text, r->userId);
        QVBStoreTextLine(&text, sealed);
        QVBStoreTextLine(&text, r->realm);
        QVBStoreTextLine(&text, r->nonce);
        QVBStoreTextNumber(&text, r->nonceCount);
        QVBStoreTextLine(&text, r->opaque);
        uint8_t algorithm = (uint8_t)(r->algorithm | (r->prefixScope ? ALG_DOMAIN_SCOPE : 0));
        flag[0] = algorithm ? (char)('0' + algorithm) : 0;
        QVBStoreTextLine(&text, flag);
        flag[0] = r->qop ? (char)('0' + r->qop) : 0;
        QVBStoreTextLine(&text, flag);
        QVBStoreTextNumber(&text, r->type);
        QVBalMemFree(sealed);
    }
    OPENSSL_cleanse(secret, sizeof(secret));
    int ok = !text.failed && QVBStoreWriteFile(QVB_AUTH_FILE, text.data, text.length);
    if (!ok)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSWriteAuth: Cannot Create Auth file %s. \n", QVB_AUTH_FILE);
    QVBStoreTextFree(&text);
    return ok;
}

/* Creates the table and reads "Auth.dat"; 1, or 0 when the file could not be read whole (for
   want of memory): it is then left untouched at exit and read again by the next start. */
int QVBAuthInit(void)
{
    QVBalDebug(QVBAL_TRACE_NET, "__QVBInitAuthContext: start\n");
    if (gQVBAuth.initialised)
        return !gQVBAuth.loadIncomplete;
    gQVBAuth.initialised = 1;
    QVBalDebug(QVBAL_TRACE_NET, "__QVBCheckAuthDirectory: Start.\n");
    if (!QVBStoreCheckDirectory(QVB_AUTH_DIRECTORY))
        QVBalDebug(QVBAL_TRACE_NET, "__QVBCheckAuthDirectory: directory [%s] creation failed.\n", QVB_AUTH_DIRECTORY);
    QVBFSReadAuth();
    if (gQVBAuth.loadIncomplete)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBAuthInit: %s not read whole, it stays as it is\n", QVB_AUTH_FILE);
    return !gQVBAuth.loadIncomplete;
}

/* Writes "Auth.dat" and frees the table; 1, or 0 when the save failed (the previous file
   stays) or was left out because the file had not been read whole. */
int QVBAuthExit(void)
{
    if (!gQVBAuth.initialised)
        return 1;
    int saved = 0;
    if (gQVBAuth.loadIncomplete)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBAuthExit: %s not read whole at start, not saved\n", QVB_AUTH_FILE);
    else
        saved = QVBFSWriteAuth();
    for (int32_t i = 0; i < gQVBAuth.count; ++i)
        authFreeRecord(gQVBAuth.records[i]);
    QVBalMemFree(gQVBAuth.records);
    for (int32_t i = 0; i < gQVBAuth.requestCount; ++i)
        authFreeRecord(gQVBAuth.requests[i].record);
    QVBalMemFree(gQVBAuth.requests);
    memset(&gQVBAuth, 0, sizeof(gQVBAuth));
    return saved;
}
