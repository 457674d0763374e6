/*
 * Compile entry of the WMLScript engine for source in a named character set. WMLSE_Compile
 * and WMLSE_CompileAndRun (declared in WmlsController.h) take UTF-8 source.
 */
#ifndef WMLS_COMPILE_ENTRY_H
#define WMLS_COMPILE_ENTRY_H

#include "wap/wmlsec/WmlsController.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Compiles source in the character set `charset` (the response's charset name, such as
   "ISO-8859-1"; null or empty means UTF-8); returns 0 or a negative code as WMLSE_Compile,
   -6 when the charset is unknown or the text is not in it. */
int WMLSE_CompileCharset(WMLSEC* context, const unsigned char* source, int32_t length, const char* charset, WMLSE_COMPILE_RESULT* result);

#ifdef __cplusplus
}
#endif

#endif
