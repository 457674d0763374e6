/*
 * The loader entries of the module's exported interface table: URIs, load groups and cookie
 * storage for other modules.
 */
#include "network/URILoader/URILoaderEntries.h"

#include "network/URILoader/CookieStorage.h"
#include "network/URILoader/LoadGroup.h"
#include "network/URILoader/URI.h"
#include "platform/QVBalDebug.h"

#include <new>

using namespace URILoader;

/* A URI object for the URL through *out; 1, -2 without memory, -4 for a bad argument. */
int32_t CreateURI(const char* url, void** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    if (!url)
        return URILOADER_BAD_ARGUMENT;
    URI* uri = new (std::nothrow) URI(url);
    if (!uri)
        return URILOADER_NO_MEMORY;
    *out = static_cast<IURI*>(uri);
    return URILOADER_OK;
}

/* A load group for the application through *out; 1 or the failure code. */
int32_t CreateLoadGroup(const char* appName, void** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    LoadGroup* group = 0;
    int32_t result = LoadGroup::New(appName, &group);
    if (result != URILOADER_OK) {
        *out = 0;
        QVBalDebug(QVBAL_TRACE_ERROR, "CreateLoadGroup Fail [%d] \n", (int)result);
        return result;
    }
    *out = static_cast<ILoadGroup*>(group);
    QVBalDebug(QVBAL_TRACE_NET, "CreateLoadGroup Success !! \n");
    return URILOADER_OK;
}

/* Deletes a live load group; 1, or -4 for anything else. */
int32_t DestroyLoadGroup(void* group)
{
    LoadGroup* loadGroup = LoadGroup::live(group);
    if (!loadGroup || !loadGroup->created())
        return URILOADER_BAD_ARGUMENT;
    delete loadGroup;
    QVBalDebug(QVBAL_TRACE_NET, "DestroyLoadGroup Success !! \n");
    return URILOADER_OK;
}

/* A cookie storage over the cookie store of the directory, or null without memory. */
void* CreateCookieStorage(const char* directory)
{
    CookieStorage* storage = new (std::nothrow) CookieStorage(directory);
    return storage ? static_cast<ICookieStorage*>(storage) : 0;
}
