/*
 * Inflation of gzip and deflate response bodies through the platform's inflate service.
 */
#ifndef QVBAL_UNCOMPRESS_H
#define QVBAL_UNCOMPRESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds: 2 deflate (raw or zlib-wrapped, told apart by the stream's first bytes); any other gzip. */
#define QVBAL_UNCOMPRESS_DEFLATE 2

/* States kept by the caller per body. */
enum {
    QVBAL_UNCOMPRESS_NOT_STARTED = 0,
    QVBAL_UNCOMPRESS_INFLATING = 1,
    QVBAL_UNCOMPRESS_FINISHED = 2,
    QVBAL_UNCOMPRESS_FAILED = 3
};

/*
 * Inflates the next piece of a body. *stream is the caller's stream pointer (null at first); it
 * is set up in state 0 and released by this function when the stream ends or fails. On 0 *out
 * holds a new block of the platform heap with *outLength inflated bytes (null and 0 when the
 * piece produced nothing); the caller frees it. Returns 0, 12 (bad arguments), 118 (no memory
 * or output beyond 1 MB) or 129 (bad data).
 */
int32_t QVBalUnCompress(const uint8_t* input, int32_t inputLength, int32_t kind, uint8_t** out, int32_t* outLength,
    uint8_t* state, void** stream);
/* Ends and frees a stream that is still open (a body given up before its end). */
void QVBalUnCompressRelease(uint8_t* state, void** stream);

#ifdef __cplusplus
}
#endif

#endif
