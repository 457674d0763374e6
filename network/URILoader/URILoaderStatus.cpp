/*
 * Status and error conversions of the loader interface.
 */
#include "network/URILoader/URILoaderStatus.h"

#include "platform/QVBalDebug.h"

/* The loader status of an HTTP status other than 200. */
int32_t __ConvertRMHTTPStatusToURIStatus(int32_t status)
{
    QVBalDebug(QVBAL_TRACE_NET, "__ConvertRMHTTPStatusToURIStatus : Error = [%d] ! \n", (int)status);
    if (status >= 400 && status <= 408)
        return 51 + (status - 400);
    if (status == 410)
        return 61;
    if (status >= 411 && status <= 415)
        return 62 + (status - 411);
    if (status >= 500 && status <= 505)
        return 67 + (status - 500);
    return 50;
}

/* The loader error of a request-manager error code; -3 when the code has no loader error. */
int32_t __ConvertToURILoaderError(int32_t code)
{
    static const struct {
        int32_t code;
        int32_t error;
    } s_errors[] = { { 17, 41 }, { 19, 2 }, { 20, 4 }, { 21, 7 }, { 22, 6 }, { 23, 5 }, { 24, 8 }, { 25, 9 },
        { 26, 10 }, { 27, 13 }, { 29, 12 }, { 31, 3 }, { 32, 11 } };

    QVBalDebug(QVBAL_TRACE_NET, "__ConvertToURILoaderError : Error = [%d] ! \n", (int)code);
    for (unsigned i = 0; i < sizeof(s_errors) / sizeof(s_errors[0]); ++i) {
        if (s_errors[i].code == code)
            return s_errors[i].error;
    }
    if (code >= 55 && code <= 74)
        return code - 34;
    return -3;
}
