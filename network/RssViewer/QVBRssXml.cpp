/*
 * The feed reader's XML scanner. It reads what feeds in the wild contain (and forgives what
 * they get wrong), never fetches anything, and bounds every run, name, value and reference.
 * Strings handed to the callbacks live in an arena that is emptied after each construct, so
 * callbacks copy what they keep.
 */
#include "network/RssViewer/QVBRssXml.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#define RSS_ARENA_BLOCK 4096
#define RSS_ARENA_MAX_BLOCKS 127
#define RSS_MAX_ATTRIBUTES 64
#define RSS_LOOKAHEAD_FOR_TAG 30

typedef struct RssArena {
    char* blocks[RSS_ARENA_MAX_BLOCKS];
    int blockSizes[RSS_ARENA_MAX_BLOCKS];
    int count;
    int used; /* bytes used in the last block */
} RssArena;

typedef struct RssReader {
    const char* data;
    int length;
    int pos;
    const QVBRssSaxHandler* handler;
    QVBRssEntityResolver resolver;
    void* user;
    RssArena arena;
    int rootSeen;
    int depth;
    int lastError;
} RssReader;

/* The encoding of the document parsed last (module state of the reader). */
static int s_rssEncoding = QVB_RSS_ENC_NONE;

/* Takes `n` bytes from the arena (rounded up to a multiple of 4, at least one byte more). */
static char* rssArenaAlloc(RssArena* arena, int n)
{
    int size = (n + 1 + 3) & ~3;
    if (arena->count > 0 && arena->used + size <= arena->blockSizes[arena->count - 1]) {
        char* p = arena->blocks[arena->count - 1] + arena->used;
        arena->used += size;
        return p;
    }
    if (arena->count >= RSS_ARENA_MAX_BLOCKS)
        return 0;
    // A request larger than a block gets a block of its own size.
    int blockSize = size > RSS_ARENA_BLOCK ? size : RSS_ARENA_BLOCK;
    char* block = (char*)QVBalMemAlloc(blockSize);
    if (!block)
        return 0;
    arena->blocks[arena->count] = block;
    arena->blockSizes[arena->count] = blockSize;
    arena->count++;
    arena->used = size;
    return block;
}

/* Frees every block of the arena. */
static void rssArenaReset(RssArena* arena)
{
    for (int i = 0; i < arena->count; ++i)
        QVBalMemFree(arena->blocks[i]);
    arena->count = 0;
    arena->used = 0;
}

struct RssEntity {
    const char* name;
    const char* decimal;
    const char* hex;
    const char* text;
};

static const struct RssEntity s_rssEntities[] = {
    { "amp", "38", "26", "&" },
    { "apos", "39", "27", "'" },
    { "apos", "039", "27", "'" },
    { "hyphen", "45", "2d", "-" },
    { "period", "46", "2e", "." },
    { "slash", "47", "2f", "/" },
    { "colon", "58", "3a", ":" },
    { "semicol", "59", "3b", ";" },
    { "nbsp", "160", "a0", " " },
    { "equili", "61", "3d", "=" },
    { "lparen", "40", "28", "(" },
    { "rparen", "41", "29", ")" },
    { "comma", "44", "2c", "," },
    { "gt", "62", "3e", ">" },
    { "lt", "60", "3c", "<" },
    { "quot", "34", "22", "\"" },
};

/* Writes code point `c` as UTF-8 into `buffer`; returns the buffer or null for an invalid one. */
static const char* rssEncodeUtf8(unsigned long c, char* buffer, int size)
{
    if (size < 5 || c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    unsigned char* out = (unsigned char*)buffer;
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        out[1] = 0;
    } else if (c < 0x800) {
        out[0] = (unsigned char)(0xC0 | (c >> 6));
        out[1] = (unsigned char)(0x80 | (c & 0x3F));
        out[2] = 0;
    } else if (c < 0x10000) {
        out[0] = (unsigned char)(0xE0 | (c >> 12));
        out[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (unsigned char)(0x80 | (c & 0x3F));
        out[3] = 0;
    } else {
        out[0] = (unsigned char)(0xF0 | (c >> 18));
        out[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
        out[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        out[3] = (unsigned char)(0x80 | (c & 0x3F));
        out[4] = 0;
    }
    return buffer;
}

/* Resolves the feed reader's references: the names and character codes of its table. */
const char* QVBRssResolveEntity(const char* name, char* buffer, int size)
{
    (void)buffer;
    (void)size;
    if (!name || !*name)
        return 0;
    if (name[0] == '#') {
        int hex = name[1] == 'x' || name[1] == 'X';
        const char* digits = name + (hex ? 2 : 1);
        for (size_t i = 0; i < sizeof(s_rssEntities) / sizeof(s_rssEntities[0]); ++i) {
            if (!strcasecmp(digits, hex ? s_rssEntities[i].hex : s_rssEntities[i].decimal))
                return s_rssEntities[i].text;
        }
        // Other character codes stay as written: the page keeps them as references, which
        // reads right whatever the document's charset.
        return 0;
    }
    for (size_t i = 0; i < sizeof(s_rssEntities) / sizeof(s_rssEntities[0]); ++i) {
        if (!strcmp(name, s_rssEntities[i].name))
            return s_rssEntities[i].text;
    }
    return 0;
}

/* Encoding code of an encoding name (without regard to case); 0 when the reader has none. */
int QVBRssEncodingCode(const char* name)
{
    static const struct {
        const char* name;
        int code;
    } names[] = {
        { "UTF-8", QVB_RSS_ENC_UTF8 },
        { "iso-8859-1", QVB_RSS_ENC_ISO_8859_1 },
        { "ISO-8859-2", QVB_RSS_ENC_ISO_8859_2 },
        { "windows-1251", QVB_RSS_ENC_WINDOWS_1251 },
        { "gb2312", QVB_RSS_ENC_GB2312 },
        { "GBK", QVB_RSS_ENC_GBK },
        { "Big5", QVB_RSS_ENC_BIG5 },
        { "windows-1258", QVB_RSS_ENC_WINDOWS_1258 },
        { "windows-874", QVB_RSS_ENC_WINDOWS_874 },
        { "TIS-620", QVB_RSS_ENC_TIS_620 },
        { "windows-1252", QVB_RSS_ENC_WINDOWS_1252 },
        { "euc-kr", QVB_RSS_ENC_EUC_KR },
    };
    if (!name)
        return QVB_RSS_ENC_NONE;
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        if (!strcasecmp(name, names[i].name))
            return names[i].code;
    }
    return QVB_RSS_ENC_NONE;
}

/* Encoding code of the document parsed last. */
int QVBRssXmlGetEncoding(void)
{
    return s_rssEncoding;
}

/* True for the white-space characters of XML. */
static int rssIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* True when `s` is found at the reader's position. */
static int rssAt(const RssReader* r, const char* s)
{
    int n = (int)strlen(s);
    return r->pos + n <= r->length && !memcmp(r->data + r->pos, s, (size_t)n);
}

/* Position of `s` at or after `from`, or -1. */
static int rssFind(const RssReader* r, int from, const char* s)
{
    int n = (int)strlen(s);
    for (int i = from; i + n <= r->length; ++i) {
        if (r->data[i] == s[0] && !memcmp(r->data + i, s, (size_t)n))
            return i;
    }
    return -1;
}

/* True when the "<" at `pos` starts a start tag: white space, "/" or ">" follows within reach. */
static int rssIsTagStart(const RssReader* r, int pos)
{
    if (pos + 1 >= r->length)
        return 0;
    char first = r->data[pos + 1];
    if (rssIsSpace(first) || first == '/' || first == '>' || first == '<' || first == '&')
        return 0;
    for (int i = pos + 1; i < r->length && i <= pos + RSS_LOOKAHEAD_FOR_TAG; ++i) {
        char c = r->data[i];
        if (rssIsSpace(c) || c == '/' || c == '>')
            return 1;
        if (c == '<')
            return 0;
    }
    return 0;
}

/* True when the "<" at `pos` begins markup rather than being a stray character of text. */
static int rssIsMarkup(const RssReader* r, int pos)
{
    if (pos + 1 >= r->length)
        return 1;
    char next = r->data[pos + 1];
    return next == '!' || next == '/' || next == '?' || next == '-' || rssIsTagStart(r, pos);
}

/*
 * Copies `n` bytes of text into the arena, resolving references and, for attribute values,
 * turning tab, LF and CR into spaces; the copy is cut at `limit` bytes. Returns it or null.
 */
static char* rssDecodeText(RssReader* r, const char* text, int n, int limit, int attribute, int* outLength)
{
    int capacity = n < limit ? n : limit;
    char* out = rssArenaAlloc(&r->arena, capacity);
    if (!out)
        return 0;
    int o = 0;
    for (int i = 0; i < n && o < capacity;) {
        char c = text[i];
        if (c == '&' && r->resolver) {
            int end = i + 1;
            while (end < n && end - i - 1 <= QVB_RSS_MAX_REFERENCE && text[end] != ';' && text[end] != '&'
                && !rssIsSpace(text[end]))
                ++end;
            if (end < n && text[end] == ';' && end - i - 1 <= QVB_RSS_MAX_REFERENCE) {
                char name[QVB_RSS_MAX_REFERENCE + 1];
                memcpy(name, text + i + 1, (size_t)(end - i - 1));
                name[end - i - 1] = '\0';
                char buffer[8];
                const char* replacement = r->resolver(name, buffer, sizeof(buffer));
                if (replacement) {
                    int m = (int)strlen(replacement);
                    if (o + m > capacity)
                        break;
                    memcpy(out + o, replacement, (size_t)m);
                    o += m;
                    i = end + 1;
                    continue;
                }
            }
        }
        if (attribute && (c == '\t' || c == '\n' || c == '\r'))
            c = ' ';
        out[o++] = c;
        ++i;
    }
    out[o] = '\0';
    if (outLength)
        *outLength = o;
    return out;
}

/* Reads character data up to the next markup; returns a step result. */
static int rssReadCharacters(RssReader* r)
{
    int start = r->pos;
    int end = start;
    while (end < r->length && !(r->data[end] == '<' && rssIsMarkup(r, end)))
        ++end;
    r->pos = end;
    int length = 0;
    char* text = rssDecodeText(r, r->data + start, end - start, QVB_RSS_MAX_TEXT_RUN, 0, &length);
    if (!text)
        return QVB_RSS_XML_NO_MEMORY;
    if (length && r->handler->characters)
        r->handler->characters(r->user, text, length);
    return QVB_RSS_XML_OK;
}

/* Reads a CDATA section and hands its content on as characters. */
static int rssReadCdata(RssReader* r)
{
    if (!rssAt(r, "<![CDATA["))
        return QVB_RSS_XML_MALFORMED;
    int start = r->pos + 9;
    int end = rssFind(r, start, "]]>");
    if (end < 0)
        return QVB_RSS_XML_TRUNCATED;
    r->pos = end + 3;
    int n = end - start;
    if (n > QVB_RSS_MAX_TEXT_RUN)
        n = QVB_RSS_MAX_TEXT_RUN;
    char* text = rssArenaAlloc(&r->arena, n);
    if (!text)
        return QVB_RSS_XML_NO_MEMORY;
    memcpy(text, r->data + start, (size_t)n);
    text[n] = '\0';
    if (n && r->handler->characters)
        r->handler->characters(r->user, text, n);
    return QVB_RSS_XML_OK;
}

/* Skips a comment up to "-->". */
static int rssSkipComment(RssReader* r)
{
    int end = rssFind(r, r->pos + 2, "-->");
    if (end < 0)
        return QVB_RSS_XML_TRUNCATED;
    r->pos = end + 3;
    return QVB_RSS_XML_OK;
}

/* Skips a document type declaration with its internal subset; nothing in it is used. */
static int rssSkipDoctype(RssReader* r)
{
    int brackets = 0;
    for (int i = r->pos + 2; i < r->length; ++i) {
        char c = r->data[i];
        if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (c == '>' && !brackets) {
            r->pos = i + 1;
            return QVB_RSS_XML_OK;
        }
    }
    return QVB_RSS_XML_TRUNCATED;
}

/* Copies the value of pseudo-attribute `name` of a declaration into `out`; 1 when found. */
static int rssDeclarationValue(const char* decl, int n, const char* name, char* out, int size)
{
    int nameLength = (int)strlen(name);
    for (int i = 0; i + nameLength < n; ++i) {
        if (memcmp(decl + i, name, (size_t)nameLength))
            continue;
        int j = i + nameLength;
        while (j < n && rssIsSpace(decl[j]))
            ++j;
        if (j >= n || decl[j] != '=')
            continue;
        ++j;
        while (j < n && rssIsSpace(decl[j]))
            ++j;
        if (j >= n || (decl[j] != '"' && decl[j] != '\''))
            continue;
        char quote = decl[j++];
        int k = 0;
        while (j < n && decl[j] != quote && k < size - 1)
            out[k++] = decl[j++];
        out[k] = '\0';
        return 1;
    }
    return 0;
}

/* Reads a processing instruction; the XML declaration sets the document encoding. */
static int rssReadProcessingInstruction(RssReader* r)
{
    int end = rssFind(r, r->pos + 2, "?>");
    if (end < 0)
        return QVB_RSS_XML_TRUNCATED;
    const char* body = r->data + r->pos + 2;
    int n = end - r->pos - 2;
    if (n >= 4 && !memcmp(body, "xml", 3) && rssIsSpace(body[3]) && s_rssEncoding != QVB_RSS_ENC_UTF16) {
        char value[64];
        if (rssDeclarationValue(body, n, "encoding", value, sizeof(value)))
            s_rssEncoding = QVBRssEncodingCode(value);
    }
    r->pos = end + 2;
    return QVB_RSS_XML_OK;
}

/* Reads an end tag and reports the end of its element. */
static int rssReadEndTag(RssReader* r)
{
    int start = r->pos + 2;
    int end = start;
    while (end < r->length && r->data[end] != '>')
        ++end;
    if (end >= r->length)
        return QVB_RSS_XML_TRUNCATED;
    int nameEnd = start;
    while (nameEnd < end && !rssIsSpace(r->data[nameEnd]))
        ++nameEnd;
    r->pos = end + 1;
    char* name = rssArenaAlloc(&r->arena, nameEnd - start);
    if (!name)
        return QVB_RSS_XML_NO_MEMORY;
    memcpy(name, r->data + start, (size_t)(nameEnd - start));
    name[nameEnd - start] = '\0';
    if (r->depth > 0)
        r->depth--;
    else
        r->lastError = QVB_RSS_XML_TAG_MISMATCH;
    if (r->handler->endElement)
        r->handler->endElement(r->user, name);
    return r->depth == 0 && r->rootSeen ? QVB_RSS_XML_END : QVB_RSS_XML_OK;
}

/* True for the root elements a feed may have. */
static int rssIsFeedRoot(const char* name)
{
    return !strcmp(name, "rdf:RDF") || !strcmp(name, "feed") || !strcmp(name, "rss") || !strcmp(name, "opml");
}

/* Reads a start tag with its attributes and reports it (and its end when it is empty). */
static int rssReadStartTag(RssReader* r)
{
    int i = r->pos + 1;
    int nameStart = i;
    while (i < r->length && !rssIsSpace(r->data[i]) && r->data[i] != '/' && r->data[i] != '>')
        ++i;
    if (i >= r->length)
        return QVB_RSS_XML_TRUNCATED;
    char* name = rssArenaAlloc(&r->arena, i - nameStart);
    if (!name)
        return QVB_RSS_XML_NO_MEMORY;
    memcpy(name, r->data + nameStart, (size_t)(i - nameStart));
    name[i - nameStart] = '\0';

    const char* attributes[2 * RSS_MAX_ATTRIBUTES + 1];
    int count = 0;
    int empty = 0;
    while (1) {
        while (i < r->length && rssIsSpace(r->data[i]))
            ++i;
        if (i >= r->length)
            return QVB_RSS_XML_TRUNCATED;
        char c = r->data[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            if (i + 1 >= r->length)
                return QVB_RSS_XML_TRUNCATED;
            if (r->data[i + 1] != '>')
                return QVB_RSS_XML_MALFORMED;
            empty = 1;
            i += 2;
            break;
        }
        int attrStart = i;
        while (i < r->length && !rssIsSpace(r->data[i]) && r->data[i] != '=' && r->data[i] != '>' && r->data[i] != '/')
            ++i;
        int attrEnd = i;
        while (i < r->length && rssIsSpace(r->data[i]))
            ++i;
        if (i >= r->length)
            return QVB_RSS_XML_TRUNCATED;
        if (r->data[i] != '=' || attrEnd == attrStart)
            return QVB_RSS_XML_MALFORMED;
        ++i;
        while (i < r->length && rssIsSpace(r->data[i]))
            ++i;
        if (i >= r->length)
            return QVB_RSS_XML_TRUNCATED;
        char quote = r->data[i];
        if (quote != '"' && quote != '\'')
            return QVB_RSS_XML_MALFORMED;
        int valueStart = ++i;
        while (i < r->length && r->data[i] != quote)
            ++i;
        if (i >= r->length)
            return QVB_RSS_XML_TRUNCATED;
        int valueEnd = i++;
        if (count >= RSS_MAX_ATTRIBUTES)
            continue;
        char* attrName = rssArenaAlloc(&r->arena, attrEnd - attrStart);
        char* value = rssDecodeText(r, r->data + valueStart, valueEnd - valueStart, QVB_RSS_MAX_ATTRIBUTE_VALUE, 1, 0);
        if (!attrName || !value)
            return QVB_RSS_XML_NO_MEMORY;
        memcpy(attrName, r->data + attrStart, (size_t)(attrEnd - attrStart));
        attrName[attrEnd - attrStart] = '\0';
        attributes[2 * count] = attrName;
        attributes[2 * count + 1] = value;
        ++count;
    }
    attributes[2 * count] = 0;
    r->pos = i;
    if (!r->rootSeen) {
        if (!rssIsFeedRoot(name))
            return QVB_RSS_XML_UNSUPPORTED;
        r->rootSeen = 1;
    }
    r->depth++;
    if (r->handler->startElement)
        r->handler->startElement(r->user, name, attributes);
    if (!empty)
        return QVB_RSS_XML_OK;
    r->depth--;
    if (r->handler->endElement)
        r->handler->endElement(r->user, name);
    return r->depth == 0 ? QVB_RSS_XML_END : QVB_RSS_XML_OK;
}

/* Reads one construct at the reader's position; returns a step result. */
static int rssStep(RssReader* r)
{
    if (r->data[r->pos] != '<' || !rssIsMarkup(r, r->pos))
        return rssReadCharacters(r);
    if (rssAt(r, "<!["))
        return rssReadCdata(r);
    if (rssAt(r, "<!-"))
        return rssSkipComment(r);
    if (rssAt(r, "<!"))
        return rssSkipDoctype(r);
    if (rssAt(r, "<-"))
        return rssSkipComment(r);
    if (rssAt(r, "</"))
        return rssReadEndTag(r);
    if (rssAt(r, "<?"))
        return rssReadProcessingInstruction(r);
    return rssReadStartTag(r);
}

/* Converts UTF-16 text (after its byte-order mark) to UTF-8 in a new buffer; null on failure. */
static char* rssUtf16ToUtf8(const unsigned char* data, int length, int bigEndian, int* outLength)
{
    char* out = (char*)QVBalMemAlloc(length * 2 + 4);
    if (!out)
        return 0;
    int o = 0;
    for (int i = 0; i + 1 < length; i += 2) {
        unsigned long c = bigEndian ? (unsigned long)(data[i] << 8 | data[i + 1]) : (unsigned long)(data[i + 1] << 8 | data[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < length) {
            unsigned long low = bigEndian ? (unsigned long)(data[i + 2] << 8 | data[i + 3])
                                          : (unsigned long)(data[i + 3] << 8 | data[i + 2]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        char buffer[8];
        const char* encoded = rssEncodeUtf8(c, buffer, sizeof(buffer));
        if (!encoded)
            encoded = "\xEF\xBF\xBD";
        int n = (int)strlen(encoded);
        memcpy(out + o, encoded, (size_t)n);
        o += n;
    }
    out[o] = '\0';
    *outLength = o;
    return out;
}

/* Copies the text with CR LF and lone CR turned into LF; null on failure. */
static char* rssNormaliseLineBreaks(const char* data, int length, int* outLength)
{
    char* out = (char*)QVBalMemAlloc(length + 1);
    if (!out)
        return 0;
    int o = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] == '\r') {
            out[o++] = '\n';
            if (i + 1 < length && data[i + 1] == '\n')
                ++i;
        } else
            out[o++] = data[i];
    }
    out[o] = '\0';
    *outLength = o;
    return out;
}

/* Parses a feed document; returns 1 when the document ended, 0 on an error (set as last error). */
int QVBRssXmlSaxParse(const char* data, int length, const QVBRssSaxHandler* handler, QVBRssEntityResolver resolver,
    void* user)
{
    s_rssEncoding = QVB_RSS_ENC_NONE;
    if (!data || length <= 0 || !handler) {
        QVBalSetLastError(QVB_RSS_XML_TRUNCATED);
        return 0;
    }
    const unsigned char* bytes = (const unsigned char*)data;
    char* converted = 0;
    int convertedLength = 0;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        data += 3;
        length -= 3;
        s_rssEncoding = QVB_RSS_ENC_UTF8;
    } else if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        converted = rssUtf16ToUtf8(bytes + 2, length - 2, bytes[0] == 0xFE, &convertedLength);
        if (!converted) {
            QVBalSetLastError(QVB_RSS_XML_NO_MEMORY);
            return 0;
        }
        data = converted;
        length = convertedLength;
        s_rssEncoding = QVB_RSS_ENC_UTF16;
    }
    int normalisedLength = 0;
    char* normalised = rssNormaliseLineBreaks(data, length, &normalisedLength);
    QVBalMemFree(converted);
    if (!normalised) {
        QVBalSetLastError(QVB_RSS_XML_NO_MEMORY);
        return 0;
    }

    RssReader reader;
    memset(&reader, 0, sizeof(reader));
    reader.data = normalised;
    reader.length = normalisedLength;
    reader.handler = handler;
    reader.resolver = resolver;
    reader.user = user;
    if (handler->startDocument)
        handler->startDocument(user);
    int result = QVB_RSS_XML_OK;
    while (reader.pos < reader.length) {
        result = rssStep(&reader);
        rssArenaReset(&reader.arena);
        if (result != QVB_RSS_XML_OK)
            break;
    }
    if (result == QVB_RSS_XML_OK)
        result = QVB_RSS_XML_TRUNCATED; // the data ended before the root element did
    QVBalMemFree(normalised);
    if (result == QVB_RSS_XML_END) {
        if (handler->endDocument)
            handler->endDocument(user);
        if (reader.lastError)
            QVBalSetLastError(reader.lastError);
        return 1;
    }
    QVBalDebug(QVBAL_TRACE_RSS, "QVBRssXmlSaxParse: error %d at %d\n", result, reader.pos);
    QVBalSetLastError(result);
    return 0;
}
