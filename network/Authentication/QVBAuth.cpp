/* HTTP authentication: until the credential store exists no challenge is answered. */
#include "network/Authentication/QVBAuth.h"

/* Creates the credential table. */
void QVBAuthInit(void) { }

/* Frees the credential table. */
void QVBAuthExit(void) { }

/* Answers a challenge: nothing can be asked, the challenge is delivered as it came. */
int QVBProcessUnAuthHeader(struct QVBRmEntity*)
{
    return QVB_AUTH_ERROR;
}

/* Answers the stored credentials for a request: none. */
char* QVBGenerateAuthCredentials(struct QVBRmEntity*)
{
    return 0;
}

/* Keeps a request's credentials after a response. */
void QVBAuthProcessOkStatus(struct QVBRmEntity*) { }
