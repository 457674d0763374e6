/*
 * Cookie storage of the loader interface: the cookie store of one cookie directory.
 */
#ifndef URILOADER_COOKIE_STORAGE_H
#define URILOADER_COOKIE_STORAGE_H

#include "qvb/URILoader.h"

struct QVBCookieContext;

namespace URILoader {

class CookieStorage : public ICookieStorage {
public:
    /* Opens the cookie store of the directory; a store that cannot be opened leaves no handle. */
    explicit CookieStorage(const char* directory);
    ~CookieStorage() override;

    int32_t GetCookie(IURI* uri, char** out) override;
    int32_t SetCookie(IURI* uri, const char* value) override;

private:
    QVBCookieContext* m_handle;
};

} // namespace URILoader

#endif
