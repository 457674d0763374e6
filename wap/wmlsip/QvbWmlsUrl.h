/*
 * URL splitting, validity and resolution of the WMLScript engine (URL library, CALL_URL
 * targets and access control). URLs are byte strings.
 */
#ifndef QVB_WMLS_URL_H
#define QVB_WMLS_URL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvbWmlsUrlPart {
    int32_t start;
    int32_t length; /* -1 when the component is absent */
} QvbWmlsUrlPart;

typedef struct QvbWmlsUrlParts {
    QvbWmlsUrlPart scheme;
    QvbWmlsUrlPart authority;
    QvbWmlsUrlPart host;
    QvbWmlsUrlPart port;
    QvbWmlsUrlPart path; /* without the parameters of the last segment */
    QvbWmlsUrlPart fullPath; /* with them */
    QvbWmlsUrlPart parameters;
    QvbWmlsUrlPart query;
    QvbWmlsUrlPart fragment;
} QvbWmlsUrlParts;

/* Splits a URL into its components; always succeeds. */
void QvbWmlsUrlSplit(const char* url, QvbWmlsUrlParts* parts);

/* Whether a URL is valid by the generic URI syntax. */
int QvbWmlsUrlIsValid(const char* url);

/* Whether a URL has a scheme. */
int QvbWmlsUrlIsAbsolute(const char* url);

/* A new copy (engine memory) of one component, "" when absent; null when memory is short. */
char* QvbWmlsUrlComponent(const char* url, const QvbWmlsUrlPart* part);

/* Resolves `relative` against `base` and simplifies the result; null when memory is short. */
char* QvbWmlsUrlResolve(const char* base, const char* relative);

/* `url` relative to the directory of `unitUrl` when it lies in it, else a copy of `url`. */
char* QvbWmlsUrlRelativeToUnit(const char* url, const char* unitUrl);

#ifdef __cplusplus
}
#endif

#endif
