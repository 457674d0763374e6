/*
 * MIME multipart responses as the request manager uses them: the collected body of each
 * multipart response, its split into parts, the main body delivered to the client, and the
 * other addressable parts stored in the client's response cache under their own URLs.
 */
#ifndef QVB_MP_H
#define QVB_MP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;
struct QVBCacheContext;

/* Nested multiparts deeper than this are not split (the body is delivered unchanged). */
#define QVB_MP_MAX_DEPTH 8
/* A multipart body larger than this is not collected: the request fails with error 68. */
#define QVB_MP_MAX_BODY (4 * 1024 * 1024)
/* Parts of one multipart level beyond this are ignored. */
#define QVB_MP_MAX_PARTS 256

#ifndef QVB_MP_PART_DEFINED
#define QVB_MP_PART_DEFINED
/* One part handed to the response cache as its own entry. */
typedef struct QVBMpPart {
    const char* szURL;
    const char* szHeader;
    int32_t headerLength;
    const unsigned char* body;
    int32_t bodyLength;
} QVBMpPart;
#endif

/* A parsed header block; text values point into the block's working copy `text`. */
typedef struct QVBMpPartHeader {
    unsigned short contentType; /* MIME code, 0xFFFF for a type not in the table, 0 when absent */
    const char* contentTypeName;
    const char* contentId;
    const char* contentDescription;
    const char* contentLocation;
    const char* transferEncoding;
    const char* disposition;
    const char* filename;
    const char* start;
    const char* startInfo;
    const char* charset;
    unsigned short type;
    int32_t size;
    const char* boundary;
    char* text; /* owned */
} QVBMpPartHeader;

/* What a split selected as the main body (owned copies). */
typedef struct QVBMpMainBody {
    unsigned char* body;
    int32_t length;
    unsigned short type;
    char* typeName;
    char* charset;
} QVBMpMainBody;

/* Stores one part; the part's texts and bytes are valid during the call only. */
typedef void (*QVBMpStorePart)(void* context, const QVBMpPart* part);

/* 1 when the response header names a multipart type the module splits, else 0. */
int QVBMpIsMultipartResponse(const char* header);
/* Takes one header or body indication of a multipart response; 1 when taken or delivered
   split, 0 when the body was delivered unchanged or the request failed. */
int QVBMpReceiveBodyData(struct QVBRmEntity* entity);
/* Frees the collected body of a request that ends before its last chunk. */
void QVBMpReleaseRequest(int32_t reqId);
/* How many requests have a body being collected. */
int32_t QVBMpCollectingCount(void);

/* Parses a header block of `length` bytes; 1 when at least one line was read, else 0. */
int QVBMpParseHeaderBlock(const char* block, int32_t length, QVBMpPartHeader* out);
void QVBMpFreeHeader(QVBMpPartHeader* header);
/* A new header text for a part or a main body: with remove 1 the Content-Length and
   Content-Type lines go; the marker line, Content-Length (bodyLength) and, with remove 1 and a
   type name, Content-Type (with the charset when given) are appended. *length receives the
   new length. The old text stays the caller's. */
char* QVBMpRewriteHeader(const char* header, int32_t* length, int32_t bodyLength, int remove, const char* typeName,
    const char* charset);
/* A new part header text with the response's caching lines (Date, Expires, Cache-Control,
   Pragma, Last-Modified) that the part lacks, so the cache judges the part by them. */
char* QVBMpAddCachingLines(const char* partHeader, const char* responseHeader);
/* 1 when the two URLs have the same scheme, host and port. */
int QVBMpIsSameOrigin(const char* url, const char* other);

/* Splits a text multipart body (response header, body) for a request URL: the parts with a
   URL go to `store`, the main body to `out`. 1 when a main body was found; 0 when the body
   must be delivered unchanged. */
int QVBMpSplitBody(const char* responseHeader, const unsigned char* body, int32_t length, const char* requestUrl,
    QVBMpStorePart store, void* context, QVBMpMainBody* out);
void QVBMpFreeMainBody(QVBMpMainBody* main);

/* Reduces a WSP-encoded multipart body (header text with its Content-Type, body) in the same
   way; 1 when a part was selected, 0 when nothing could be taken. */
int QVBMpReduceWspBody(const char* responseHeader, const unsigned char* body, int32_t length, const char* requestUrl,
    QVBMpStorePart store, void* context, QVBMpMainBody* out);
/* The request manager's side of the WSP reduction: 1 delivered, 0 nothing could be taken. */
int QVBMpWspMultipart(struct QVBRmEntity* entity);

/* Delivers a response header and body through the request's callbacks (the request's
   last-chunk flag goes with the body). */
void QVBMpSendToRm(int32_t reqId, int32_t status, const char* header, const unsigned char* body, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
