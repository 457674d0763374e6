/*
 * Request-header settings: the Accept and extra header lines (built in, or read at attach from
 * the configuration file "BrRmConfig.ini"), the Accept-Language tag, and the user-agent and
 * application texts.
 */
#ifndef QVBAL_RM_CONFIG_H
#define QVBAL_RM_CONFIG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t QVBalRmInitHeaderConfig(void);
void QVBalRmExitHeaderConfig(void);
const char* QVBalRmGetAcceptHeader(void);
const char* QVBalRmGetExtraHeaders(void);
const char* QVBalRmGetWspAcceptHeader(void);
const char* QVBBalRmGetCurrentLocaleString(void);
const char* QVBalRmGetLocaleString(void);
/* New zeroed blocks of the platform heap (512, 64 and 64 bytes); the caller frees them. */
char* QVBalGetUserAgent(void);
char* QVBalGetAppName(void);
char* QVBalGetAppVersion(void);

#ifdef __cplusplus
}
#endif

#endif
