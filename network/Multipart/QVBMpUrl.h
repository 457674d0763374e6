/*
 * URL splitting and resolution, "cid:" URLs and the Base64 and quoted-printable transfer
 * decodings used by the multipart handling, the feed reader and authentication.
 * Every text is NUL-terminated; every allocated result belongs to the caller, who frees it
 * with QVBalMemFree.
 */
#ifndef QVB_MP_URL_H
#define QVB_MP_URL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Components of a split URL; each points into the split text or is null when absent. */
typedef struct QVBMpParsedUrl {
    char* scheme; /* without ":" */
    char* authority; /* after "//", without the following "/" */
    char* path; /* after the first "/" of an absolute path, without that "/"; keeps the query */
    char* relativePath; /* a path that does not start with "/"; keeps the query */
    char* fragment; /* after "#" */
} QVBMpParsedUrl;

char* QVBMpRemoveDotSegments(char* text);
void QVBMpSplitUrl(char* text, QVBMpParsedUrl* parts);
int QVBMpIsAbsoluteUrl(const char* text);
int QVBMpMakeHostUrl(const char* url, char* out);
char* QVBMpMakeAbsURL(const char* reference, const char* base);
char* QVBMpMakeCidUrl(const char* contentId);
unsigned char* QVBMpBase64Decode(const char* text, int length, int* outLength);
unsigned char* QVBMpQPDecode(const char* text, int length, int* outLength);

#ifdef __cplusplus
}
#endif

#endif
