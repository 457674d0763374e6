/*
 * Status and error conversions of the loader interface: HTTP statuses other than 200 become
 * loader statuses, request-manager error codes become loader error codes.
 */
#ifndef URILOADER_STATUS_H
#define URILOADER_STATUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The loader status of an HTTP status other than 200 (400-408 51-59, 410 61, 411-415 62-66,
 * 500-505 67-72, any other 50). */
int32_t __ConvertRMHTTPStatusToURIStatus(int32_t status);
/* The loader error of a request-manager error code; -3 for codes outside the table. */
int32_t __ConvertToURILoaderError(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
