/*
 * WSP-encoded multipart bodies (application/vnd.wap.multipart.mixed, related, alternative):
 * the WSP stack decodes the parts; one part is selected and delivered as the response, and
 * the other parts of mixed and related bodies go to the client's cache.
 */
#include "network/Multipart/QVBMp.h"

#include "network/Cache/QVBCache.h"
#include "network/Multipart/QVBMpMimeTable.h"
#include "network/Multipart/QVBMpUrl.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "platform/QVBalWsp.h"

#include <string.h>

enum { WSP_RULE_MIXED,
    WSP_RULE_RELATED,
    WSP_RULE_ALTERNATIVE };

/* A selected part (owned copies). */
typedef struct WspSelection {
    char* header;
    unsigned char* body;
    int32_t length;
} WspSelection;

typedef struct WspReduce {
    const char* requestUrl;
    const char* responseHeader;
    QVBMpStorePart store;
    void* context;
} WspReduce;

static void wspFreeSelection(WspSelection* s)
{
    QVBalMemFree(s->header);
    QVBalMemFree(s->body);
    memset(s, 0, sizeof(*s));
}

/* Copies a part into a selection; 0 on a memory refusal. */
static int wspSelect(const char* header, const unsigned char* body, int32_t length, WspSelection* out)
{
    out->header = QVBalStrDup(header ? header : "");
    out->body = (unsigned char*)QVBalMemAlloc((size_t)length + 1);
    if (!out->header || !out->body) {
        wspFreeSelection(out);
        return 0;
    }
    if (length > 0)
        memcpy(out->body, body, (size_t)length);
    out->body[length] = '\0';
    out->length = length;
    return 1;
}

/* The rule a WAP multipart Content-Type value asks for, or -1 when the part is not one. */
static int wspNestedRule(const QVBMpPartHeader* header)
{
    const char* type = header->contentTypeName;
    if (!type)
        return -1;
    if (!QVBalStrNICmp(type, "application/vnd.wap.multipart.alternative", 41))
        return WSP_RULE_ALTERNATIVE;
    if (!QVBalStrNICmp(type, "application/vnd.wap.multipart.related", 37))
        return WSP_RULE_RELATED;
    if (!QVBalStrNICmp(type, "application/vnd.wap.multipart.mixed", 35))
        return WSP_RULE_MIXED;
    return -1;
}

/* The Content-ID without a leading character before "<" (as some encoders write it). */
static const char* wspContentId(const char* contentId)
{
    if (contentId && contentId[0] && contentId[1] == '<')
        return contentId + 1;
    return contentId;
}

static int wspReduce(WspReduce* r, int rule, const char* start, const unsigned char* body, int32_t length, int depth,
    WspSelection* out);

/* Stores a part under its "cid:" URL and, when it is of the request's own site and differs
   from the request URL, under its location. */
static void wspStorePart(WspReduce* r, const QVBMpPartHeader* header, const WspSelection* part)
{
    if (!r->store)
        return;
    const char* contentId = wspContentId(header->contentId);
    char* cid = contentId && strlen(contentId) > 2 ? QVBMpMakeCidUrl(contentId) : 0;
    const char* reference = header->contentLocation && *header->contentLocation ? header->contentLocation
        : header->filename && *header->filename                                 ? header->filename
                                                                                : 0;
    char* location = reference ? QVBMpMakeAbsURL(reference, r->requestUrl) : 0;
    int32_t headerLength = -1;
    char* withCaching = (cid || location) ? QVBMpAddCachingLines(part->header, r->responseHeader) : 0;
    char* text = withCaching ? QVBMpRewriteHeader(withCaching, &headerLength, part->length, 0, 0, 0) : 0;
    QVBalMemFree(withCaching);
    if (text) {
        QVBMpPart record;
        record.szHeader = text;
        record.headerLength = headerLength;
        record.body = part->body;
        record.bodyLength = part->length;
        if (location && strcmp(location, r->requestUrl) && QVBMpIsSameOrigin(location, r->requestUrl)) {
            record.szURL = location;
            r->store(r->context, &record);
        }
        if (cid) {
            record.szURL = cid;
            r->store(r->context, &record);
        }
    }
    QVBalMemFree(text);
    QVBalMemFree(cid);
    QVBalMemFree(location);
}

/* Takes one decoded part as it stands, or reduces it when it is WAP multipart itself (with
   the rule nestedRule gives for it). 1 with a selection, 0 when nothing came of it, -1 on a
   memory refusal. */
static int wspResolvePart(WspReduce* r, const QVBalWspPart* part, const QVBMpPartHeader* header, int depth,
    int (*nestedRule)(const QVBMpPartHeader*), WspSelection* out)
{
    memset(out, 0, sizeof(*out));
    if (wspNestedRule(header) < 0)
        return wspSelect(part->header, part->body, part->bodyLength, out) ? 1 : -1;
    int rule = nestedRule(header);
    return wspReduce(r, rule, header->start, part->body, part->bodyLength, depth + 1, out) ? 1 : 0;
}

/* Nested rules: inside mixed, a related part uses the related rule, others alternative. */
static int wspInMixed(const QVBMpPartHeader* h)
{
    return wspNestedRule(h) == WSP_RULE_RELATED ? WSP_RULE_RELATED : WSP_RULE_ALTERNATIVE;
}

/* Inside related: a mixed part uses the mixed rule, others alternative. */
static int wspInRelated(const QVBMpPartHeader* h)
{
    return wspNestedRule(h) == WSP_RULE_MIXED ? WSP_RULE_MIXED : WSP_RULE_ALTERNATIVE;
}

/* Inside alternative: the related rule when the part has a start parameter, else mixed. */
static int wspInAlternative(const QVBMpPartHeader* h)
{
    return h->start ? WSP_RULE_RELATED : WSP_RULE_MIXED;
}

/* Reduces a WAP multipart body by a rule; 1 with a selection in *out, else 0. */
static int wspReduce(WspReduce* r, int rule, const char* start, const unsigned char* body, int32_t length, int depth,
    WspSelection* out)
{
    memset(out, 0, sizeof(*out));
    if (depth > QVB_MP_MAX_DEPTH || !body || length <= 0)
        return 0;
    if (rule == WSP_RULE_RELATED && !start)
        rule = WSP_RULE_MIXED;
    QVBalWspPart* parts = 0;
    QVBalWspDecodeMultipart(body, length, &parts);
    if (!parts)
        return 0;
    int ok = 1;
    int selected = 0;
    int index = 0;
    for (QVBalWspPart* part = parts; ok && part; part = part->next, ++index) {
        QVBMpPartHeader header;
        const char* text = part->header ? part->header : "";
        QVBMpParseHeaderBlock(text, (int32_t)strlen(text), &header);
        WspSelection candidate;
        memset(&candidate, 0, sizeof(candidate));
        if (rule == WSP_RULE_ALTERNATIVE) {
            if (part->bodyLength > 0) {
                int got = wspResolvePart(r, part, &header, depth, wspInAlternative, &candidate);
                if (got < 0)
                    ok = 0;
                QVBMpPartHeader chosen;
                int displayable = 0;
                if (got > 0) {
                    QVBMpParseHeaderBlock(candidate.header, (int32_t)strlen(candidate.header), &chosen);
                    displayable = QVBMpIsDisplayableType(chosen.contentType);
                    QVBMpFreeHeader(&chosen);
                }
                if (displayable) {
                    wspFreeSelection(out);
                    *out = candidate;
                    selected = 1;
                } else
                    wspFreeSelection(&candidate);
            }
        } else {
            int isSelected = rule == WSP_RULE_MIXED ? index == 0 : !selected && header.contentId && !strcmp(wspContentId(header.contentId), start);
            if (part->bodyLength <= 0) {
                if (isSelected)
                    ok = 0;
            } else {
                int got = wspResolvePart(r, part, &header, depth, rule == WSP_RULE_MIXED ? wspInMixed : wspInRelated,
                    &candidate);
                if (got < 0 || (got == 0 && isSelected))
                    ok = 0;
                else if (got > 0 && isSelected) {
                    *out = candidate;
                    selected = 1;
                } else if (got > 0) {
                    QVBMpPartHeader stored;
                    QVBMpParseHeaderBlock(candidate.header, (int32_t)strlen(candidate.header), &stored);
                    wspStorePart(r, wspNestedRule(&header) < 0 ? &header : &stored, &candidate);
                    QVBMpFreeHeader(&stored);
                    wspFreeSelection(&candidate);
                }
            }
        }
        QVBMpFreeHeader(&header);
    }
    QVBalWspFreeParts(parts);
    if (!ok || !selected) {
        wspFreeSelection(out);
        return 0;
    }
    return 1;
}

/* Reduces a WSP multipart body (see QVBMp.h). */
int QVBMpReduceWspBody(const char* responseHeader, const unsigned char* body, int32_t length, const char* requestUrl,
    QVBMpStorePart store, void* context, QVBMpMainBody* out)
{
    memset(out, 0, sizeof(*out));
    if (!responseHeader || !requestUrl)
        return 0;
    QVBMpPartHeader header;
    QVBMpParseHeaderBlock(responseHeader, (int32_t)strlen(responseHeader), &header);
    int rule = wspNestedRule(&header);
    if (rule == WSP_RULE_RELATED && !header.start)
        rule = WSP_RULE_MIXED;
    WspReduce r;
    r.requestUrl = requestUrl;
    r.responseHeader = responseHeader;
    r.store = store;
    r.context = context;
    WspSelection selection;
    memset(&selection, 0, sizeof(selection));
    int ok = rule >= 0 && wspReduce(&r, rule, header.start, body, length, 0, &selection);
    QVBMpFreeHeader(&header);
    if (!ok)
        return 0;
    QVBMpPartHeader chosen;
    QVBMpParseHeaderBlock(selection.header, (int32_t)strlen(selection.header), &chosen);
    out->type = chosen.contentType;
    out->typeName = QVBalStrDup(chosen.contentTypeName ? chosen.contentTypeName : "application/octet-stream");
    QVBMpFreeHeader(&chosen);
    out->body = selection.body;
    out->length = selection.length;
    selection.body = 0;
    wspFreeSelection(&selection);
    if (!out->typeName) {
        QVBMpFreeMainBody(out);
        return 0;
    }
    return 1;
}

/* Stores a part in the client's cache. */
static void wspStoreInClientCache(void* context, const QVBMpPart* part)
{
    if (context)
        QVBCacheAddMultipartCache((struct QVBCacheContext*)context, (QVBMpPart*)part);
}

/* Reduces the response of a request and delivers the selected part; 1 delivered, 0 not. */
int QVBMpWspMultipart(QVBRmEntity* entity)
{
    if (!entity || !entity->response)
        return 0;
    QVBRmResponseInfo* response = entity->response;
    struct QVBCacheContext* cache = QVBRmGetCacheHandle(entity->hClient);
    QVBMpMainBody main;
    int ok = QVBMpReduceWspBody(response->szHeader ? response->szHeader : "", response->responseBody,
        response->bodyLength, entity->request->szURL, wspStoreInClientCache, cache, &main);
    QVBalMemFree(response->responseBody);
    response->responseBody = 0;
    response->bodyLength = 0;
    if (!ok)
        return 0;
    int32_t headerLength = -1;
    char* header = QVBMpRewriteHeader(response->szHeader, &headerLength, main.length, 1, main.typeName, 0);
    if (!header) {
        QVBMpFreeMainBody(&main);
        return 0;
    }
    if (cache && QVBCacheIsHistoryCacheable(entity->request->szURL, header)) {
        QVBMpPart part;
        part.szURL = entity->request->szURL;
        part.szHeader = header;
        part.headerLength = headerLength;
        part.body = main.body;
        part.bodyLength = main.length;
        QVBCacheAddMultipartCache(cache, &part);
    }
    QVBalMemFree(response->szHeader);
    response->szHeader = header;
    char* delivered = QVBalStrDup(header);
    if (delivered) {
        QVBMpSendToRm(entity->reqId, response->status, delivered, main.body, main.length);
        QVBalMemFree(delivered);
    }
    QVBMpFreeMainBody(&main);
    return delivered != 0;
}
