/*
 * Text multipart responses (multipart/mixed, related and alternative): the body is collected
 * until the last chunk, split into parts, one part is delivered as the response and the other
 * addressable parts go to the client's cache under their Content-Location and "cid:" URLs.
 * Whatever cannot be split is delivered unchanged.
 */
#include "network/Multipart/QVBMp.h"

#include "network/Cache/QVBCache.h"
#include "network/Multipart/QVBMpMimeTable.h"
#include "network/Multipart/QVBMpUrl.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <string.h>

/* The body collected so far for one request. */
typedef struct QVBMpBody {
    // Key of the record: mpAppend creates a record only when mpFindBody finds none, so a request
    // has one at most.
    int32_t reqId;
    // Owned by the record and null until the first non-empty chunk. After that it holds length
    // bytes and a terminating NUL that length does not count.
    unsigned char* data;
    int32_t length;
    struct QVBMpBody* next;
} QVBMpBody;

/* One located part of a multipart level. */
typedef struct MpPartSpan {
    // header and body point into the buffer given to mpLocateParts and own nothing, so that buffer
    // must outlive the spans. Neither text ends in a NUL; use the lengths.
    const unsigned char* header;
    int32_t headerLength;
    const unsigned char* body;
    int32_t bodyLength;
} MpPartSpan;

/* State of one split. */
typedef struct MpSplit {
    const char* requestUrl;
    const char* responseHeader;
    QVBMpStorePart store;
    // Passed unchanged to the store hook as its first argument.
    void* context;
    QVBMpMainBody* main;
    // 1 until a leaf part has been taken as the main body. The one MpSplit is shared by all
    // nesting levels, so a leaf found deep inside also ends the search for the outer levels.
    int mainWanted;
    int failed;
} MpSplit;

// Head of the list of collected bodies, newest first. A record lives from the first mpAppend for
// its request until QVBMpReleaseRequest, which has to be called on failure paths too, or the bytes
// stay allocated.
static QVBMpBody* sMpBodies;

/* The collected record of a request, or null. */
static QVBMpBody* mpFindBody(int32_t reqId)
{
    for (QVBMpBody* b = sMpBodies; b; b = b->next) {
        if (b->reqId == reqId)
            return b;
    }
    return 0;
}

/* Unlinks and frees the collected record of a request. */
void QVBMpReleaseRequest(int32_t reqId)
{
    // link points at the pointer that leads to the current record, so removing the head and
    // removing a later record are the same assignment. An unknown id leaves the list as it is.
    QVBMpBody** link = &sMpBodies;
    while (*link && (*link)->reqId != reqId)
        link = &(*link)->next;
    QVBMpBody* body = *link;
    if (!body)
        return;
    *link = body->next;
    QVBalMemFree(body->data);
    QVBalMemFree(body);
}

/* How many requests have a body being collected. */
int32_t QVBMpCollectingCount(void)
{
    int32_t n = 0;
    for (QVBMpBody* b = sMpBodies; b; b = b->next)
        ++n;
    return n;
}

/* Appends bytes to the request's record (created on first use); 0 on a memory refusal or when
   the body would pass the size cap. */
static int mpAppend(int32_t reqId, const unsigned char* data, int32_t length)
{
    QVBMpBody* body = mpFindBody(reqId);
    if (!body) {
        body = (QVBMpBody*)QVBalMemCalloc(1, sizeof(QVBMpBody));
        if (!body)
            return 0;
        body->reqId = reqId;
        body->next = sMpBodies;
        sMpBodies = body;
    }
    // An empty chunk still counts as success, and the record exists by now. QVBMpReceiveBodyData
    // relies on this: after a successful append it uses the result of mpFindBody without a null
    // test, even when a response had no body at all.
    if (length <= 0)
        return 1;
    // Written as a subtraction because the sum of both lengths could overflow int32_t. The stored
    // length never passes the cap, so the right side cannot become negative.
    if (length > QVB_MP_MAX_BODY - body->length)
        return 0;
    // One byte more than the data is requested for the NUL. The record keeps its old pointer and
    // length until the new block is filled, so after a refusal it can still be released normally.
    unsigned char* grown = (unsigned char*)QVBalMemRealloc(body->data, (size_t)body->length + (size_t)length + 1);
    if (!grown)
        return 0;
    memcpy(grown + body->length, data, (size_t)length);
    body->length += length;
    grown[body->length] = '\0';
    body->data = grown;
    return 1;
}

/* The first position at or after `from` where `pattern` starts a line, or -1. Bytes of value 0
   do not stop the search. */
static int32_t mpFindLineStart(const unsigned char* data, int32_t length, int32_t from, const char* pattern,
    int32_t patternLength)
{
    // The loop condition keeps room for a whole pattern, so the count given to memchr is at least
    // 1. With length 10 and a pattern of 4 bytes, a search from 0 covers 7 positions, 0 to 6, and
    // 6 is the last place where the pattern fits.
    for (int32_t at = from; at >= 0 && at + patternLength <= length; ++at) {
        const unsigned char* hit
            = (const unsigned char*)memchr(data + at, (unsigned char)pattern[0], (size_t)(length - patternLength - at + 1));
        if (!hit)
            return -1;
        at = (int32_t)(hit - data);
        // Testing only for the line feed accepts both CRLF and bare LF line ends. The byte before
        // `from` may be looked at too, which lets a delimiter directly at the start of a part's
        // body match and yields an empty body.
        if ((at == 0 || data[at - 1] == '\n') && !memcmp(data + at, pattern, (size_t)patternLength))
            return at;
    }
    return -1;
}

/* The boundary guessed from a body: the text of its first delimiter line. Null when none. */
static char* mpGuessBoundary(const unsigned char* data, int32_t length)
{
    // A "--" after a CRLF is preferred, since it is more likely to be a delimiter than dashes
    // inside text. In a body that opens with its first delimiter this pass finds the second one,
    // which carries the same boundary. Only when there is none does the next loop accept the first
    // "--" anywhere.
    int32_t start = -1;
    for (int32_t i = 0; i + 3 < length; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '-' && data[i + 3] == '-') {
            start = i + 4;
            break;
        }
    }
    if (start < 0) {
        for (int32_t i = 0; i + 1 < length; ++i) {
            if (data[i] == '-' && data[i + 1] == '-') {
                start = i + 2;
                break;
            }
        }
    }
    if (start < 0)
        return 0;
    int32_t end = start;
    // A MIME boundary has at most 70 characters, so the text is cut there even if the line goes
    // on.
    while (end < length && data[end] != '\r' && data[end] != '\n' && data[end] != 0 && end - start < 70)
        ++end;
    int32_t n = end - start;
    // Removes the closing mark when the line found was the final delimiter: for "--abc--" the text
    // is "abc--", n is 5 and becomes 3. If the scan stopped at the 70 byte limit with another dash
    // following, the last two dashes may belong to the boundary itself and are kept.
    if (n >= 2 && data[end - 1] == '-' && data[end - 2] == '-' && (end >= length || data[end] != '-'))
        n -= 2;
    // Blanks after the boundary are transport padding and would keep mpFindLineStart from matching
    // delimiter lines without them.
    while (n > 0 && (data[start + n - 1] == ' ' || data[start + n - 1] == '\t'))
        --n;
    if (n <= 0)
        return 0;
    char* boundary = (char*)QVBalMemAlloc((size_t)n + 1);
    if (!boundary)
        return 0;
    memcpy(boundary, data + start, (size_t)n);
    boundary[n] = '\0';
    return boundary;
}

/* Locates the parts of one multipart level; returns how many (at most max), -1 when the
   first delimiter is missing. */
static int mpLocateParts(const unsigned char* data, int32_t length, const char* boundary, MpPartSpan* parts, int max)
{
    size_t boundaryLength = strlen(boundary);
    // Keeps the text within the 204 byte array below: two dashes and at most 200 boundary bytes
    // use 202. It is compared by length, so no NUL is added.
    if (boundaryLength > 200)
        return -1;
    char delimiter[204];
    delimiter[0] = '-';
    delimiter[1] = '-';
    memcpy(delimiter + 2, boundary, boundaryLength);
    int32_t delimiterLength = (int32_t)boundaryLength + 2;
    int32_t at = mpFindLineStart(data, length, 0, delimiter, delimiterLength);
    if (at < 0)
        return -1;
    int count = 0;
    while (at >= 0 && count < max) {
        // Each turn starts with `at` on a delimiter line and ends with it on the next one. A
        // delimiter followed by "--" closes the level, and whatever comes after it is ignored.
        int32_t p = at + delimiterLength;
        if (p + 1 < length && data[p] == '-' && data[p + 1] == '-')
            break;
        /* Transport padding, then the line end of the delimiter line. */
        while (p < length && (data[p] == ' ' || data[p] == '\t'))
            ++p;
        if (p < length && data[p] == '\r')
            ++p;
        if (p < length && data[p] == '\n')
            ++p;
        else if (p < length)
            break; /* the boundary text was only the start of a longer line */
        int32_t headerStart = p;
        int32_t bodyStart = -1;
        int32_t headerEnd = p;
        // A blank line directly after the delimiter means a part without header lines: headerEnd
        // stays equal to headerStart and the header length is 0.
        if (p + 1 < length && data[p] == '\r' && data[p + 1] == '\n')
            bodyStart = p + 2;
        else if (p < length && data[p] == '\n')
            bodyStart = p + 1;
        // Looks for the blank line that ends the header, with LF or CRLF line ends. headerEnd
        // keeps the last header line's own line end. For "A: b", CRLF, CRLF, "X" counted from 0,
        // the line feed at 5 is followed by CRLF, so the header is 6 bytes long and the body
        // starts at 8.
        for (int32_t i = p; bodyStart < 0 && i < length; ++i) {
            if (data[i] != '\n')
                continue;
            if (i + 1 < length && data[i + 1] == '\n') {
                headerEnd = i + 1;
                bodyStart = i + 2;
            } else if (i + 2 < length && data[i + 1] == '\r' && data[i + 2] == '\n') {
                headerEnd = i + 1;
                bodyStart = i + 3;
            }
        }
        // A part whose header never ends is dropped together with the rest of the data, while the
        // parts located before it stay usable.
        if (bodyStart < 0)
            break;
        int32_t next = mpFindLineStart(data, length, bodyStart, delimiter, delimiterLength);
        // Without a further delimiter the last part runs to the end of the data, so a body that
        // lacks its closing delimiter is still split.
        int32_t bodyEnd = next < 0 ? length : next;
        // The line end before a delimiter belongs to the delimiter and not to the part, so one LF
        // or CRLF is cut off. Further line ends before it are content and remain.
        if (next >= 0 && bodyEnd > bodyStart && data[bodyEnd - 1] == '\n') {
            --bodyEnd;
            if (bodyEnd > bodyStart && data[bodyEnd - 1] == '\r')
                --bodyEnd;
        }
        parts[count].header = data + headerStart;
        parts[count].headerLength = headerEnd - headerStart;
        parts[count].body = data + bodyStart;
        parts[count].bodyLength = bodyEnd > bodyStart ? bodyEnd - bodyStart : 0;
        ++count;
        at = next;
    }
    // Can be 0 when the first delimiter found is already the closing one. mpParse treats 0 and -1
    // alike, as a failed split.
    return count;
}

/* 1 for the multipart types this parser splits. */
static int mpIsTextMultipart(unsigned short code)
{
    // A code of 0, which a part without a type has, is outside the range, so such a part is
    // handled as a leaf.
    return code >= 0x5000 && code <= 0x5006;
}

/* Replaces the value of a header text's Content-Transfer-Encoding line by "binary"; returns a
   new text or null. */
static char* mpMarkBinary(const char* header)
{
    const char* name = "Content-Transfer-Encoding";
    size_t nameLength = strlen(name);
    size_t length = strlen(header);
    /* Every line may be such a field, each value growing to " binary" and its line end. */
    size_t lines = 1;
    // Counting starts at 1 for a last line without a line end. The longest replacement value, "
    // binary" with CRLF, has 9 characters, so 10 bytes for each line cover the growth even if
    // every line is replaced.
    for (const char* p = header; *p; ++p)
        lines += *p == '\n';
    char* text = (char*)QVBalMemAlloc(length + lines * 10 + 1);
    if (!text)
        return 0;
    size_t out = 0;
    const char* line = header;
    while (*line) {
        const char* end = strchr(line, '\n');
        size_t lineLength = end ? (size_t)(end - line + 1) : strlen(line);
        // The length test comes first so that the character after the name is still inside this
        // line. A blank is allowed there for headers written with a space before the colon; a line
        // that then has no colon is copied unchanged.
        if (lineLength > nameLength && !QVBalStrNICmp(line, name, nameLength)
            && (line[nameLength] == ':' || line[nameLength] == ' ')) {
            const char* colon = (const char*)memchr(line, ':', lineLength);
            if (colon) {
                size_t keep = (size_t)(colon - line) + 1;
                memcpy(text + out, line, keep);
                out += keep;
                // The line keeps its own kind of line end, and a last line without one gets none.
                int crlf = lineLength >= 2 && line[lineLength - 2] == '\r';
                const char* value = end ? (crlf ? " binary\r\n" : " binary\n") : " binary";
                memcpy(text + out, value, strlen(value));
                out += strlen(value);
                line += lineLength;
                continue;
            }
        }
        memcpy(text + out, line, lineLength);
        out += lineLength;
        line += lineLength;
    }
    text[out] = '\0';
    return text;
}

/* Copies the response's caching lines that a stored part lacks into its header text, so the
   cache judges the part by the response's own freshness rules. Returns a new text or null. */
char* QVBMpAddCachingLines(const char* partHeader, const char* responseHeader)
{
    // Ends with a null entry, which stops both loops. The part's own line wins: a name is taken
    // from the response only if the part has none.
    static const char* const names[] = { "Date:", "Expires:", "Cache-Control:", "Pragma:", "Last-Modified:", 0 };
    size_t length = strlen(partHeader);
    size_t extra = 0;
    for (int i = 0; responseHeader && names[i]; ++i) {
        // This loop only measures. Its condition must stay the same as that of the copying loop
        // below, or the buffer would no longer fit the lines written into it.
        const char* line = QVBRmFindHeaderLine(responseHeader, names[i]);
        if (line && !QVBRmFindHeaderLine(partHeader, names[i]))
            extra += strcspn(line, "\r\n") + 2;
    }
    char* text = (char*)QVBalMemAlloc(length + extra + 3);
    if (!text)
        return 0;
    memcpy(text, partHeader, length + 1);
    // All trailing line ends go first, so that exactly one CRLF joins the old lines to the new
    // ones; a blank line between them would end the header early. An empty part header gets no
    // CRLF for the same reason.
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
    if (length) {
        // The count of 3 includes the NUL, so the text is terminated after every step while length
        // stays on the NUL, where the next line is written.
        memcpy(text + length, "\r\n", 3);
        length += 2;
    }
    for (int i = 0; responseHeader && names[i]; ++i) {
        const char* line = QVBRmFindHeaderLine(responseHeader, names[i]);
        if (!line || QVBRmFindHeaderLine(partHeader, names[i]))
            continue;
        size_t n = strcspn(line, "\r\n");
        memcpy(text + length, line, n);
        memcpy(text + length + n, "\r\n", 3);
        length += n + 2;
    }
    return text;
}

/* Stores a part under url through the split's store hook. */
static void mpStore(MpSplit* split, const char* url, const char* header, const unsigned char* body, int32_t length)
{
    // Storing is best effort: a missing hook, a missing URL or a memory refusal here skips the
    // part without failing the split.
    if (!split->store || !url)
        return;
    int32_t headerLength = -1;
    char* withCaching = QVBMpAddCachingLines(header, split->responseHeader);
    // When the caching lines could not be added, the part is stored with its own header alone.
    char* text = QVBMpRewriteHeader(withCaching ? withCaching : header, &headerLength, length, 0, 0, 0);
    QVBalMemFree(withCaching);
    if (!text)
        return;
    QVBMpPart part;
    part.szURL = url;
    part.szHeader = text;
    part.headerLength = headerLength;
    part.body = body;
    part.bodyLength = length;
    // The header text is freed right after this call and the body belongs to the caller, so the
    // hook has to copy whatever it wants to keep.
    split->store(split->context, &part);
    QVBalMemFree(text);
}

/* Takes a leaf part as the main body when none was chosen yet; 0 on a memory refusal. */
static int mpTakeMainBody(MpSplit* split, const QVBMpPartHeader* header, const unsigned char* body, int32_t length)
{
    // Later leaves are no error; they succeed without touching the body already chosen. This is
    // why the order in which mpParse visits the parts decides which one is delivered.
    if (!split->mainWanted)
        return 1;
    QVBMpMainBody* main = split->main;
    // The extra byte holds a NUL and also makes the request non-zero for an empty leaf, so a null
    // pointer here means a refusal.
    main->body = (unsigned char*)QVBalMemAlloc((size_t)length + 1);
    if (!main->body)
        return 0;
    memcpy(main->body, body, (size_t)length);
    main->body[length] = '\0';
    main->length = length;
    main->type = header->contentType ? header->contentType : QVBMpGetMimeCode("text/plain");
    const char* name = QVBMpGetMimeName(main->type);
    // For a type the table does not know, the name from the part's own header is passed on, so the
    // client still sees what was sent.
    if (!name || main->type == QVB_MIME_UNKNOWN)
        name = header->contentTypeName && *header->contentTypeName ? header->contentTypeName : "text/plain";
    main->typeName = QVBalStrDup(name);
    // A charset that could not be copied is left null, which looks the same as a part without one.
    // A missing type name, however, fails the split, and QVBMpSplitBody then frees what was set
    // here.
    main->charset = header->charset ? QVBalStrDup(header->charset) : 0;
    split->mainWanted = 0;
    return main->typeName != 0;
}

// Declared ahead because mpHandlePart and mpParse call each other for nested levels.
static int mpParse(MpSplit* split, const QVBMpPartHeader* container, const unsigned char* data, int32_t length,
    int depth, const char* base);

/* Stores a part under its URLs (location only when it is of the response's own origin), then
   splits it further or takes it as the main body. 0 on failure. */
static int mpHandlePart(MpSplit* split, const QVBMpPartHeader* header, const char* headerText,
    const unsigned char* body, int32_t length, int depth, const char* base)
{
    char* cid = header->contentId && *header->contentId ? QVBMpMakeCidUrl(header->contentId) : 0;
    // Content-Location is preferred, and the file name serves as a relative reference when it is
    // missing or empty.
    const char* reference = header->contentLocation && *header->contentLocation ? header->contentLocation
        : header->filename && *header->filename                                 ? header->filename
                                                                                : 0;
    char* location = reference ? QVBMpMakeAbsURL(reference, base) : 0;
    // A part that resolves to the base itself is not stored under that URL. When the base is the
    // request URL, this leaves that cache entry to the main body, which mpDeliverMain may store
    // there.
    if (location && strcmp(location, base) && QVBMpIsSameOrigin(location, split->requestUrl))
        mpStore(split, location, headerText, body, length);
    else if (location && strcmp(location, base))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBMpParse: part of another site not stored\n");
    // "cid:" alone has 4 characters, so a longer text is needed for the URL to name a part.
    if (cid && strlen(cid) > 4)
        mpStore(split, cid, headerText, body, length);
    QVBalMemFree(cid);
    QVBalMemFree(location);
    // The part is stored before this call, so a nested multipart is kept whole under its own URLs
    // as well as being split. A leaf may become the main body here.
    return mpParse(split, header, body, length, depth + 1, base);
}

/* One part of a level, parsed and transfer-decoded. */
typedef struct MpPart {
    QVBMpPartHeader header;
    char* headerText;
    // Owned, and null unless the body was transfer-decoded. body then points to it; otherwise body
    // points into the level's data and must not be freed.
    unsigned char* decoded;
    const unsigned char* body;
    int32_t bodyLength;
} MpPart;

static void mpFreePart(MpPart* part)
{
    QVBMpFreeHeader(&part->header);
    QVBalMemFree(part->headerText);
    QVBalMemFree(part->decoded);
    memset(part, 0, sizeof(*part));
}

/* Parses a located part's header and decodes base64 and quoted-printable bodies; 0 on failure. */
static int mpLoadPart(const MpPartSpan* span, MpPart* part)
{
    // Cleared before anything can fail, so callers may run mpFreePart after a failed load as well
    // as after a successful one.
    memset(part, 0, sizeof(*part));
    part->headerText = (char*)QVBalMemAlloc((size_t)span->headerLength + 1);
    if (!part->headerText)
        return 0;
    memcpy(part->headerText, span->header, (size_t)span->headerLength);
    part->headerText[span->headerLength] = '\0';
    if (!QVBMpParseHeaderBlock(part->headerText, span->headerLength, &part->header)) {
        /* A part without header lines is plain text. */
        QVBMpFreeHeader(&part->header);
        memset(&part->header, 0, sizeof(part->header));
    }
    part->body = span->body;
    part->bodyLength = span->bodyLength;
    // The parsed field keeps the encoding the part arrived with, even after decoding; only
    // headerText is changed to say "binary".
    const char* encoding = part->header.transferEncoding;
    if (!encoding || part->bodyLength <= 0)
        return 1;
    int base64 = !QVBalStrICmp(encoding, "base64");
    int qp = !QVBalStrICmp(encoding, "quoted-printable");
    if (!base64 && !qp)
        return 1;
    /* The decoders read NUL-terminated text. */
    char* source = (char*)QVBalMemAlloc((size_t)part->bodyLength + 1);
    if (!source)
        return 0;
    memcpy(source, part->body, (size_t)part->bodyLength);
    source[part->bodyLength] = '\0';
    int decodedLength = 0;
    unsigned char* decoded = base64 ? QVBMpBase64Decode(source, part->bodyLength, &decodedLength)
                                    : QVBMpQPDecode(source, part->bodyLength, &decodedLength);
    QVBalMemFree(source);
    if (!decoded)
        return 0;
    // If decoding gives nothing, the part keeps its encoded bytes and its original header, so the
    // two still agree.
    if (decodedLength <= 0) {
        QVBalMemFree(decoded);
        return 1;
    }
    // The header is rewritten before the body is exchanged, so decoded bytes are never paired with
    // a header that still names base64 or quoted-printable and would have a reader decode them
    // again.
    char* marked = mpMarkBinary(part->headerText);
    if (!marked) {
        QVBalMemFree(decoded);
        return 0;
    }
    QVBalMemFree(part->headerText);
    part->headerText = marked;
    part->decoded = decoded;
    part->body = decoded;
    part->bodyLength = decodedLength;
    return 1;
}

/* 1 when the Content-ID names the given start value (with or without angle brackets). */
static int mpIsStart(const char* contentId, const char* start)
{
    if (!contentId || !start)
        return 0;
    // Brackets are removed from each side separately, so "<a@b>" with length 5 becomes 3 and
    // equals "a@b". Two empty names do not match, and the comparison is case sensitive.
    size_t a = strlen(contentId), b = strlen(start);
    if (a >= 2 && contentId[0] == '<' && contentId[a - 1] == '>') {
        ++contentId;
        a -= 2;
    }
    if (b >= 2 && start[0] == '<' && start[b - 1] == '>') {
        ++start;
        b -= 2;
    }
    return a == b && a && !strncmp(contentId, start, a);
}

/* Splits one multipart level (recursively), or takes a leaf as the main body. 0 on failure. */
static int mpParse(MpSplit* split, const QVBMpPartHeader* container, const unsigned char* data, int32_t length,
    int depth, const char* base)
{
    if (!mpIsTextMultipart(container->contentType))
        return mpTakeMainBody(split, container, data, length);
    // The response itself is depth 0 and each nested part adds 1. Going too deep fails the whole
    // split, not just this part, because every caller passes the 0 on.
    if (depth > QVB_MP_MAX_DEPTH) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBMpParse: nested too deep\n");
        return 0;
    }
    char* guessed = 0;
    const char* boundary = container->boundary && *container->boundary ? container->boundary : 0;
    if (!boundary)
        boundary = guessed = mpGuessBoundary(data, length);
    if (!boundary)
        return 0;
    MpPartSpan* spans = (MpPartSpan*)QVBalMemCalloc(QVB_MP_MAX_PARTS, sizeof(MpPartSpan));
    int count = spans ? mpLocateParts(data, length, boundary, spans, QVB_MP_MAX_PARTS) : -1;
    // The spans point into data and not into the boundary text, so a guessed boundary can go at
    // once.
    QVBalMemFree(guessed);
    if (count <= 0) {
        QVBalMemFree(spans);
        return 0;
    }
    // An absolute Content-Location of the container becomes the base for its parts; a relative one
    // is ignored and the inherited base stays. A copy is made because the root part may replace it
    // further down.
    char* baseCopy = QVBalStrDup(container->contentLocation && *container->contentLocation
            ? (QVBMpIsAbsoluteUrl(container->contentLocation) ? container->contentLocation : base)
            : base);
    if (!baseCopy) {
        QVBalMemFree(spans);
        return 0;
    }
    int ok = 1;
    unsigned short alternative = QVBMpGetMimeCode("multipart/alternative");
    unsigned short related = QVBMpGetMimeCode("multipart/related");
    if (container->contentType == alternative) {
        /* Only the last displayable part is used. */
        int chosen = -1;
        // Multipart/alternative lists its versions from plainest to richest, so the last match is
        // the best one the client can show. Only headers are parsed in this pass; the bodies are
        // decoded later for the chosen part alone. The other versions are neither stored nor
        // delivered.
        for (int i = 0; i < count; ++i) {
            if (spans[i].bodyLength <= 0)
                continue;
            QVBMpPartHeader probe;
            char* copy = (char*)QVBalMemAlloc((size_t)spans[i].headerLength + 1);
            if (!copy) {
                ok = 0;
                break;
            }
            memcpy(copy, spans[i].header, (size_t)spans[i].headerLength);
            int lines = QVBMpParseHeaderBlock(copy, spans[i].headerLength, &probe);
            // A part without a header or a type counts as plain text, as in mpTakeMainBody.
            unsigned short type = lines && probe.contentType ? probe.contentType : QVBMpGetMimeCode("text/plain");
            if (QVBMpIsDisplayableType(type))
                chosen = i;
            QVBMpFreeHeader(&probe);
            QVBalMemFree(copy);
        }
        if (ok && chosen < 0)
            ok = 0;
        if (ok) {
            MpPart part;
            ok = mpLoadPart(&spans[chosen], &part)
                && mpHandlePart(split, &part.header, part.headerText, part.body, part.bodyLength, depth, baseCopy);
            mpFreePart(&part);
        }
    } else {
        // In multipart/related the root is the first part unless the start parameter names
        // another. Other types have no root, so -1 lets the loop below handle all parts in order
        // and the first leaf becomes the main body.
        int root = container->contentType == related ? 0 : -1;
        if (root == 0 && container->start) {
            for (int i = 0; i < count; ++i) {
                MpPart probe;
                // A refusal only ends the search and leaves the first part as root.
                if (!mpLoadPart(&spans[i], &probe))
                    break;
                int match = mpIsStart(probe.header.contentId, container->start);
                mpFreePart(&probe);
                if (match) {
                    root = i;
                    break;
                }
            }
        }
        // The root goes first, wherever it stands, so that it becomes the main body and its
        // location can serve as base for the others. With an empty root, the first leaf among the
        // remaining non-empty parts takes its place.
        if (root >= 0 && spans[root].bodyLength > 0) {
            MpPart part;
            ok = mpLoadPart(&spans[root], &part);
            // A root of a known content class is taken directly and is not stored under its own
            // URLs. Another root goes through mpParse, which splits it if it is a multipart and
            // otherwise takes it as a leaf.
            if (ok && QVBMpGetContentClass(part.header.contentType) != QVB_MIME_CLASS_OTHER) {
                ok = mpTakeMainBody(split, &part.header, part.body, part.bodyLength);
                const char* rootLocation = part.header.contentLocation;
                // The other parts are usually named relative to the root document: with a root at
                // "doc/index.html" on some host, "a.gif" then resolves inside "doc". If the copy
                // is refused, the old base stays in use.
                if (ok && rootLocation && QVBMpIsAbsoluteUrl(rootLocation)) {
                    char* copy = QVBalStrDup(rootLocation);
                    if (copy) {
                        QVBalMemFree(baseCopy);
                        baseCopy = copy;
                    }
                }
            } else if (ok)
                ok = mpParse(split, &part.header, part.body, part.bodyLength, depth + 1, baseCopy);
            mpFreePart(&part);
        }
        // The first failing part ends the loop and fails the level, though parts already handed to
        // the store hook stay stored.
        for (int i = 0; ok && i < count; ++i) {
            if (i == root || spans[i].bodyLength <= 0)
                continue;
            MpPart part;
            ok = mpLoadPart(&spans[i], &part)
                && mpHandlePart(split, &part.header, part.headerText, part.body, part.bodyLength, depth, baseCopy);
            mpFreePart(&part);
        }
    }
    QVBalMemFree(baseCopy);
    QVBalMemFree(spans);
    return ok;
}

/* Frees what a split selected. */
void QVBMpFreeMainBody(QVBMpMainBody* main)
{
    if (!main)
        return;
    QVBalMemFree(main->body);
    QVBalMemFree(main->typeName);
    QVBalMemFree(main->charset);
    // Clearing the pointers makes a second call harmless.
    memset(main, 0, sizeof(*main));
}

/* Splits a text multipart body; 1 with a main body in *out, else 0. */
int QVBMpSplitBody(const char* responseHeader, const unsigned char* body, int32_t length, const char* requestUrl,
    QVBMpStorePart store, void* context, QVBMpMainBody* out)
{
    // Done before any test, so the caller may free *out whatever this function returns.
    memset(out, 0, sizeof(*out));
    if (!responseHeader || !body || length <= 0 || !requestUrl)
        return 0;
    QVBMpPartHeader header;
    if (!QVBMpParseHeaderBlock(responseHeader, (int32_t)strlen(responseHeader), &header))
        return 0;
    MpSplit split;
    memset(&split, 0, sizeof(split));
    split.requestUrl = requestUrl;
    split.responseHeader = responseHeader;
    split.store = store;
    split.context = context;
    split.main = out;
    split.mainWanted = 1;
    int ok = 0;
    if (mpIsTextMultipart(header.contentType)) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Parsing: Enter\n");
        ok = mpParse(&split, &header, body, length, 0, requestUrl);
    }
    QVBMpFreeHeader(&header);
    // A split can succeed without a main body, for instance when every part is empty and was
    // skipped. That counts as a failure, so the response is delivered unchanged.
    if (ok && !out->body) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpParse: MainBody Not Found: Exit\n");
        ok = 0;
    }
    if (!ok) {
        QVBMpFreeMainBody(out);
        return 0;
    }
    // Markup, and types whose code has 6 in its top four bits, lose leading blanks and line ends;
    // tabs stay. CRLF, a space and "<x" have length 5: skip is 3, the move takes 3 bytes with the
    // NUL, and the length becomes 2. A body of nothing but blanks ends with length 0.
    if (QVBMpGetContentClass(out->type) == QVB_MIME_CLASS_MARKUP || (out->type >> 12) == 6) {
        int32_t skip = 0;
        while (skip < out->length && (out->body[skip] == ' ' || out->body[skip] == '\r' || out->body[skip] == '\n'))
            ++skip;
        memmove(out->body, out->body + skip, (size_t)(out->length - skip) + 1);
        out->length -= skip;
    }
    return 1;
}

/* Delivers header and body through the request's callbacks with its last-chunk flag. */
void QVBMpSendToRm(int32_t reqId, int32_t status, const char* header, const unsigned char* body, int32_t length)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpSendToRm: Called\n");
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    // The header goes out once for a request. If its delivery reports failure, the content is not
    // sent.
    if (!entity->headerDelivered && !QVBRmDeliverHeader(entity, status, header))
        return;
    // Looked up again by id because delivering the header runs client code, after which the old
    // pointer may no longer be valid.
    entity = QVBRmFindEntity(reqId);
    if (!entity)
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpSendToRm ContentCallBack: Called \n");
    // Without a response record nothing more can follow, so the content is marked as the last.
    int32_t last = entity->response ? entity->response->lastChunk : 1;
    QVBRmDeliverContent(entity, body, length, last);
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpSendToRm ContentCallBack: Exit \n");
}

/* The cache hook of the request manager: stores a part in the client's cache. */
static void mpStoreInClientCache(void* context, const QVBMpPart* part)
{
    // The context is the client's cache handle and may be null. The parts are then dropped, but
    // the main body is still found and delivered.
    struct QVBCacheContext* cache = (struct QVBCacheContext*)context;
    if (cache)
        QVBCacheAddMultipartCache(cache, (QVBMpPart*)part);
}

/* Replaces the response record's header text by a copy of text. */
static void mpSetResponseHeader(QVBRmEntity* entity, const char* text)
{
    // Copied before the old text is freed, so a refusal keeps the old header. Pointers to the
    // previous szHeader are dead after a successful call.
    char* copy = QVBalStrDup(text);
    if (!copy || !entity->response)
        return;
    QVBalMemFree(entity->response->szHeader);
    entity->response->szHeader = copy;
}

/* Delivers the main body with its rewritten header, storing it for history navigation. */
static void mpDeliverMain(QVBRmEntity* entity, const QVBMpMainBody* main)
{
    int32_t reqId = entity->reqId;
    int32_t headerLength = -1;
    // The rewritten header describes the chosen part, with its length, type and charset, in place
    // of the multipart container.
    char* header = QVBMpRewriteHeader(entity->response->szHeader, &headerLength, main->length, 1, main->typeName,
        main->charset);
    if (!header) {
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_NO_MEMORY);
        return;
    }
    mpSetResponseHeader(entity, header);
    struct QVBCacheContext* cache = QVBRmGetCacheHandle(entity->hClient);
    // The test uses the rewritten header, and the entry goes under the request URL, so going back
    // in the history finds the main body and not the raw multipart.
    if (cache && QVBCacheIsHistoryCacheable(entity->request->szURL, header)) {
        QVBMpPart part;
        part.szURL = entity->request->szURL;
        part.szHeader = header;
        part.headerLength = headerLength;
        part.body = main->body;
        part.bodyLength = main->length;
        QVBCacheAddMultipartCache(cache, &part);
    }
    // Comes last because the callbacks may end the request; entity is not used after it.
    QVBMpSendToRm(reqId, entity->response->status, header, main->body, main->length);
    QVBalMemFree(header);
}

/* Takes a multipart indication (see QVBMp.h). */
int QVBMpReceiveBodyData(QVBRmEntity* entity)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Enter\n");
    if (!entity || !entity->response)
        return 0;
    QVBRmResponseInfo* response = entity->response;
    int32_t reqId = entity->reqId;
    int appended = mpAppend(reqId, response->responseBody, response->bodyLength);
    // mpAppend made its own copy, so the chunk is freed and the fields are cleared whether or not
    // the append succeeded. The next chunk then starts from an empty response record.
    QVBalMemFree(response->responseBody);
    response->responseBody = 0;
    response->bodyLength = 0;
    if (!appended) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBMpReceiveBodyData: body not collected\n");
        // The record is released before the error callback, so no partial body is left behind for
        // this id.
        QVBMpReleaseRequest(reqId);
        QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_NO_MEMORY);
        return 0;
    }
    if (!response->lastChunk) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Exit\n");
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Last Chunk: Enter\n");
    QVBMpBody* collected = mpFindBody(reqId);
    const char* header = response->szHeader ? response->szHeader : "";
    QVBMpPartHeader parsed;
    int lines = QVBMpParseHeaderBlock(header, (int32_t)strlen(header), &parsed);
    // Only the numeric code is needed, so the parsed header can be freed at once.
    unsigned short type = parsed.contentType;
    QVBMpFreeHeader(&parsed);
    if (lines
        && (type == QVBMpGetMimeCode("application/vnd.wap.multipart.mixed")
            || type == QVBMpGetMimeCode("application/vnd.wap.multipart.related")
            || type == QVBMpGetMimeCode("application/vnd.wap.multipart.alternative"))) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: WspMultipart: Enter\n");
        // Ownership of the collected bytes moves to the response. The record's pointer must be
        // cleared before the release, which would otherwise free the bytes QVBMpWspMultipart is
        // about to read.
        response->responseBody = collected->data;
        response->bodyLength = collected->length;
        collected->data = 0;
        QVBMpReleaseRequest(reqId);
        int delivered = QVBMpWspMultipart(entity);
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: WspMultipart: Exit\n");
        if (!delivered) {
            // Looked up again because entity may be gone after the call; an error is reported only
            // if the request still exists.
            entity = QVBRmFindEntity(reqId);
            if (entity)
                QVBRmMakeErrorCallBack(entity, QVB_RM_ERR_WSP_MULTIPART);
        }
        return delivered;
    }
    QVBMpMainBody main;
    memset(&main, 0, sizeof(main));
    int split = lines && collected->length > 0
        && QVBMpSplitBody(header, collected->data, collected->length, entity->request->szURL, mpStoreInClientCache,
            QVBRmGetCacheHandle(entity->hClient), &main);
    if (split) {
        // The main body is a separate copy and the stored parts have been handed over, so the
        // collected bytes are no longer needed. From mpDeliverMain on, header may point to freed
        // text and must not be used.
        QVBMpReleaseRequest(reqId);
        mpDeliverMain(entity, &main);
        QVBMpFreeMainBody(&main);
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Parsing: Exit\n");
        QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Last Chunk :Exit\n");
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_NET, "QVBMpReceiveBodyData: Parsing: Failed\n");
    /* Delivered as it came. */
    unsigned char* data = collected->data;
    int32_t length = collected->length;
    // Detached so that the release frees only the record. The bytes stay valid during delivery and
    // are freed here afterwards.
    collected->data = 0;
    QVBMpReleaseRequest(reqId);
    QVBMpSendToRm(reqId, response->status, header, data, length);
    QVBalMemFree(data);
    // Means that the body was not split, although it has been passed on for delivery by then.
    return 0;
}
