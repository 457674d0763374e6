/*
 * Text helpers of the request manager: URL normalisation and redirect resolution, header
 * block lookups and edits, and the classes of response statuses.
 */
#ifndef QVB_RM_UTIL_H
#define QVB_RM_UTIL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QVB_RM_STATUS_OK = 1,
    QVB_RM_STATUS_DELIVER,
    QVB_RM_STATUS_REDIRECT,
    QVB_RM_STATUS_NOT_MODIFIED,
    QVB_RM_STATUS_CHALLENGE,
    QVB_RM_STATUS_REFUSED
};

/* The class of an HTTP status (QVB_RM_STATUS_...). */
int QVBRmStatusClass(int32_t status);
/* The error code reported for a refused status. */
uint8_t QVBRmRefusedStatusError(int32_t status);
/* 1 when the status is a redirect or a challenge, whose bodies the manager discards. */
int QVBRmIsRedirectOrChallenge(int32_t status);

/* The ASCII lower case of one character; other characters are returned as they are. */
char QVBRmLowerAscii(char c);
/* 1 when the text starts with prefix, compared without case. */
int QVBRmStartsWithNoCase(const char* text, const char* prefix);
/* Length of "http://" or "https://" at the start of url (any case), else 0. */
size_t QVBRmHttpSchemeLength(const char* url);

/* The authority of a URL: from just after its "//" to the first "/", "?" or "#" (or the end of
   the text). host skips any user information, up to the last "@" before end. */
typedef struct QVBRmUrlAuthority {
    const char* host;
    const char* end;
} QVBRmUrlAuthority;

/* Splits the authority that starts at start, just after a URL's "//". */
QVBRmUrlAuthority QVBRmSplitUrlAuthority(const char* start);

/* A new copy of url as a request record keeps it: fragment cut, a "/" after the host. */
char* QVBRmNormaliseUrl(const char* url);
/* 1 when an http or https URL names a host. */
int QVBRmUrlHasHost(const char* url);
/* The lowercased host (with port, without user information) of an http or https URL as a new
   text; null when the URL is not http or https or the host is empty. */
char* QVBRmGetHost(const char* url);
/* The URL a Location value leads to from url, canonicalised, as a new text; *isRelative is
   set for a relative Location. Null when no memory. */
char* QVBRmResolveLocation(const char* url, const char* location, int* isRelative);
/* A new copy of url with its scheme and host lowercased, dot segments removed, characters
   outside the URL classes percent-escaped and tab, CR and LF dropped. */
char* QVBRmCanonicaliseUrl(const char* url);
/* Decodes "%" followed by two hex digits in place; other "%" stay. */
void QVBRmPercentDecode(char* text);

/* The first line of a CRLF header block starting with name (any case), or null. */
const char* QVBRmFindHeaderLine(const char* header, const char* name);
/* Removes, in place, every whole line starting with name (any case); returns the new length. */
size_t QVBRmRemoveHeaderLines(char* header, const char* name);
/* 1 when the Transfer-Encoding field (within its first 50 characters) says chunked. */
int QVBRmIsChunkedResponse(const char* header);
/* The content encoding named by the Content-Encoding field (QVB_RM_ENCODING_...). */
uint8_t QVBRmContentEncoding(const char* header);

#ifdef __cplusplus
}
#endif

#endif
