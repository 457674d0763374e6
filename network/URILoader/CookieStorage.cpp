/*
 * Cookie storage of the loader interface.
 */
#include "network/URILoader/CookieStorage.h"

#include "network/Cookie/QVBCookie.h"
#include "platform/QVBalMemory.h"

#include <string.h>

#include <string>

namespace URILoader {

CookieStorage::CookieStorage(const char* directory)
    : m_handle(directory && *directory ? QVBInitCookie(directory, 0) : 0)
{
}

/* Releases the cookie store; its last user writes the persistent cookies. */
CookieStorage::~CookieStorage()
{
    if (m_handle)
        QVBExitCookie(m_handle);
}

/* The URI's spec, or null. */
static const char* specOf(IURI* uri)
{
    const char* spec = 0;
    if (!uri || uri->GetSpec(&spec) != URILOADER_OK)
        return 0;
    return spec;
}

/* The Cookie line the store sends to the URI, as a copy in *out; 1, or 0 without a store,
 * a URI or cookies. */
int32_t CookieStorage::GetCookie(IURI* uri, char** out)
{
    if (out)
        *out = 0;
    const char* spec = specOf(uri);
    if (!m_handle || !spec || !out)
        return 0;
    char* line = QVBGetCookie(m_handle, spec);
    if (!line)
        return 0;
    size_t length = strlen(line);
    *out = static_cast<char*>(QVBalMemAlloc(length + 1));
    if (*out)
        memcpy(*out, line, length + 1);
    QVBalMemFree(line);
    return *out ? URILOADER_OK : 0;
}

/* Stores a Set-Cookie value for the URI without asking anyone; 1 when stored, else 0. */
int32_t CookieStorage::SetCookie(IURI* uri, const char* value)
{
    const char* spec = specOf(uri);
    if (!m_handle || !spec || !value || strpbrk(value, "\r\n"))
        return 0;
    std::string header = std::string("Set-Cookie: ") + value + "\r\n";
    return QVBSetCookie(0, 0, -1, 0, m_handle, spec, spec, header.c_str()) ? URILOADER_OK : 0;
}

} // namespace URILoader
