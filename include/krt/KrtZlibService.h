/*
 * Inflate service (group 153): the zlib inflate interface. Streams are zlib's own z_stream,
 * set up with the version text and structure size of the library the platform carries.
 */
#ifndef KRT_ZLIB_SERVICE_H
#define KRT_ZLIB_SERVICE_H

#include "krt/KrtServiceTable.h"
#include <zlib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtZlibService {
    const char* (*ZlibVersion)(void); /* slot 0 */
    int (*ZlibInflateInit2)(z_stream* stream, int windowBits, const char* version, int streamSize); /* slot 4 */
    int (*ZlibInflate)(z_stream* stream, int flush); /* slot 8 */
    int (*ZlibInflateEnd)(z_stream* stream); /* slot 12 */
} KrtZlibService;

#ifdef __cplusplus
}
#endif

#endif
