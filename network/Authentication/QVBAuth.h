/* HTTP authentication as the request manager uses it. */
#ifndef QVB_AUTH_H
#define QVB_AUTH_H

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

enum { QVB_AUTH_ERROR = 0,
    QVB_AUTH_USER_PROMPT = 1 };

void QVBAuthInit(void);
void QVBAuthExit(void);
/* Reads a 401/407 challenge and asks the client; QVB_AUTH_USER_PROMPT when it was asked. */
int QVBProcessUnAuthHeader(struct QVBRmEntity* entity);
/* The authorization text for a request about to be sent (a new text), or null. */
char* QVBGenerateAuthCredentials(struct QVBRmEntity* entity);
/* Keeps the request's credentials after a response. */
void QVBAuthProcessOkStatus(struct QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
