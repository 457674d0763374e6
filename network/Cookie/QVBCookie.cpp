/* Cookie store: until the store exists no cookie is kept and none is sent. */
#include "network/Cookie/QVBCookie.h"

/* Offers a response's cookies to the store; answers 0 (nothing stored). */
int QVBSetCookie(QVBRmCookieConfirmCallback, int32_t, int32_t, void*, struct QVBCookieContext*, const char*,
    const char*, const char*)
{
    return 0;
}

/* Answers the cookie line for a URL: none. */
char* QVBGetCookie(struct QVBCookieContext*, const char*)
{
    return 0;
}
