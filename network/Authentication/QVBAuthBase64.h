/* Base64 encoding (RFC 4648 alphabet, no line breaks) for the Basic authorization line. */
#ifndef QVB_AUTH_BASE64_H
#define QVB_AUTH_BASE64_H

#ifdef __cplusplus
extern "C" {
#endif

/* Writes 4 characters per started block of 3 bytes and a terminating NUL into `out`. */
void QVBAuthBase64Encode(char* out, const unsigned char* data, int length);

#ifdef __cplusplus
}
#endif

#endif
