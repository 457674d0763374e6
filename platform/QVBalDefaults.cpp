/*
 * Stand-ins for functions that other subsystems of the module define: the request manager's
 * start and stop (QVBRmInit, QVBRmFinal) and
 * the exported entries of the loader interface, the browser control and the font cache. They
 * are weak, so the real definitions replace them wherever those are linked; the owner of each
 * removes its stand-in here when adding the real one. They do nothing and answer "not
 * available".
 */
#include "platform/QVBalModule.h"

#define QVBAL_WEAK __attribute__((weak))

QVBAL_WEAK int QVBRmInit(void)
{
    return 0;
}

QVBAL_WEAK int QVBRmFinal(void)
{
    return 0;
}

QVBAL_WEAK int32_t CreateURI(const char*, void** out)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

QVBAL_WEAK int32_t CreateLoadGroup(const char*, void** out)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

QVBAL_WEAK int32_t DestroyLoadGroup(void*)
{
    return WEBKIT_NOT_AVAILABLE;
}

QVBAL_WEAK void* CreateCookieStorage(const char*)
{
    return 0;
}

QVBAL_WEAK int32_t CreateIControl(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, void** out, int32_t,
    const char*, void*)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

QVBAL_WEAK int32_t DestroyIControl(void*, int32_t)
{
    return 0;
}

QVBAL_WEAK int32_t CreateRmLoadGroup(const char*)
{
    return 0;
}

QVBAL_WEAK int32_t DestroyRmLoadGroup(int32_t)
{
    return WEBKIT_NOT_AVAILABLE;
}

QVBAL_WEAK int32_t WebkitControlCount(void)
{
    return 0;
}

QVBAL_WEAK void SetFontLanguage(int32_t)
{
}
