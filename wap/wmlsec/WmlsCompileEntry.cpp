/*
 * Compile entries of the WMLScript engine: source text to UTF-16, the compiler, and the
 * bytecode handed to the caller or run at once.
 */
#include "wap/wmlsec/WmlsCompileEntry.h"

#include "platform/QVBalString.h"
#include "wap/wmlscr/WmlsCompiler.h"
#include <errno.h>
#include <iconv.h>
#include <string.h>
#include <strings.h>

/* Whether a charset name means UTF-8 (or is absent). */
static int isUtf8(const char* charset)
{
    return !charset || !*charset || !strcasecmp(charset, "utf-8") || !strcasecmp(charset, "utf8");
}

/* Converts UTF-8 source with the platform's converter; the unit count, or -6. */
static int32_t fromUtf8(const unsigned char* source, int32_t length, uint16_t* text)
{
    char* copy = (char*)WmlsMemCalloc((uint32_t)length + 1, 1);
    if (!copy)
        return -1;
    if (length)
        memcpy(copy, source, (size_t)length);
    /* A NUL byte would end the conversion early and drop the rest of the source. */
    int32_t units = length && memchr(source, 0, (size_t)length) ? -1 : QVBalUtf8ToUcs2(text, 2 * (length + 1), copy);
    WmlsMemFree(copy);
    return units < 0 ? WMLSE_ERR_CONVERSION : units;
}

/* Converts source in a named charset with iconv; the unit count, or -6. */
static int32_t fromCharset(const unsigned char* source, int32_t length, const char* charset, uint16_t* text, uint32_t capacity)
{
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == (iconv_t)-1)
        return WMLSE_ERR_CONVERSION;
    char* in = (char*)source;
    size_t inLeft = (size_t)length;
    char* out = (char*)text;
    size_t outLeft = capacity * 2;
    size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (done == (size_t)-1 || inLeft)
        return WMLSE_ERR_CONVERSION;
    uint32_t units = (uint32_t)((capacity * 2 - outLeft) / 2);
    /* iconv wrote little-endian units; make them host order. */
    for (uint32_t i = 0; i < units; ++i) {
        const uint8_t* b = (const uint8_t*)&text[i];
        text[i] = (uint16_t)(b[0] | (b[1] << 8));
    }
    return (int32_t)units;
}

/* Compiles source in a charset into `result`; 0 or a negative code. */
int WMLSE_CompileCharset(WMLSEC* context, const unsigned char* source, int32_t length, const char* charset, WMLSE_COMPILE_RESULT* result)
{
    (void)context;
    if (!result || length < 0 || (!source && length))
        return WMLSE_ERR_UNKNOWN;
    result->pBytecode = NULL;
    result->nLength = -1;
    WmlsCompiler* compiler = NULL;
    int rc = WmlsCompilerCreate(&compiler);
    if (rc)
        return rc;
    /* Every charset gives at most one UTF-16 unit a byte except surrogate pairs, which take
       four bytes or more; length + 1 units always suffice. */
    uint32_t capacity = (uint32_t)length + 1;
    uint16_t* text = (uint16_t*)WmlsMemCalloc(capacity, 2);
    if (!text) {
        WmlsCompilerFree(compiler);
        return WMLSE_ERR_MEMORY;
    }
    int32_t units = isUtf8(charset) ? fromUtf8(source, length, text) : fromCharset(source, length, charset, text, capacity);
    rc = units < 0 ? units : WmlsCompilerCompile(compiler, text, (uint32_t)units);
    if (!rc) {
        uint8_t* bytecode;
        WmlsCompilerTakeOutput(compiler, &bytecode, &result->nLength);
        result->pBytecode = bytecode;
    }
    WmlsMemFree(text);
    WmlsCompilerFree(compiler);
    return rc;
}

/* Compiles UTF-8 source into `result`; 0 or a negative code. */
int WMLSE_Compile(WMLSEC* context, const unsigned char* source, int32_t length, WMLSE_COMPILE_RESULT* result)
{
    return WMLSE_CompileCharset(context, source, length, NULL, result);
}

/* Compiles the record's source and runs its call text; a controller result. The bytecode
   is released after the run, which works on its own copy of the unit. */
int WMLSE_CompileAndRun(WMLSEC* context, const WMLSE_REQUEST* source)
{
    if (!context || !source)
        return WMLSE_ERR_UNKNOWN;
    WMLSE_COMPILE_RESULT compiled = { NULL, -1 };
    int rc = WMLSE_Compile(context, source->pData, source->nLength, &compiled);
    if (rc)
        return rc;
    context->pDeliveredData = compiled.pBytecode;
    context->nDeliveredLength = compiled.nLength;
    rc = WmlsControllerRunBytecode(context, source);
    if (context->pDeliveredData == compiled.pBytecode) {
        context->pDeliveredData = NULL;
        context->nDeliveredLength = 0;
    }
    WmlsMemFree(compiled.pBytecode);
    return rc;
}
