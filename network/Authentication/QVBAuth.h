/*
 * HTTP authentication: Basic and Digest answers to server (401) and proxy (407) challenges,
 * the module-wide table of credentials that worked, kept in "Auth.dat" with the passwords
 * sealed by a key of this installation.
 */
#ifndef QVB_AUTH_H
#define QVB_AUTH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

enum { QVB_AUTH_ERROR = 0,
    QVB_AUTH_USER_PROMPT = 1 };

/* Flags given to authCallback for a repeated challenge of the same request. */
#define QVB_AUTH_FLAG_RETRY 16

enum { QVB_AUTH_PROXY_BASIC = 1,
    QVB_AUTH_PROXY_DIGEST = 2,
    QVB_AUTH_SERVER_BASIC = 3,
    QVB_AUTH_SERVER_DIGEST = 4 };

/* Creates the table and reads "Auth.dat"; 1, or 0 when the file could not be read whole (for
   want of memory): it is then left untouched at exit and read again by the next start. */
int QVBAuthInit(void);
/* Writes "Auth.dat" and frees the table; 1, or 0 when the save failed (the previous file
   stays as it was) or was left out because the file had not been read whole. */
int QVBAuthExit(void);
/* Reads a 401/407 challenge and asks the client; QVB_AUTH_USER_PROMPT when it was asked. */
int QVBProcessUnAuthHeader(struct QVBRmEntity* entity);
/* The client's answer to authCallback: cancelled, or the user id and password. */
int QVBGetPasswdCallback(int32_t hClient, int32_t reqId, int32_t cancel, const char* userId, const char* password);
/* The authorization text for a request about to be sent (a new text), or null. */
char* QVBGenerateAuthCredentials(struct QVBRmEntity* entity);
/* Keeps the request's credentials after a response that accepted them. */
void QVBAuthProcessOkStatus(struct QVBRmEntity* entity);
/* Number of credential records in the table. */
int32_t QVBAuthRecordCount(void);

#ifdef __cplusplus
}
#endif

#endif
