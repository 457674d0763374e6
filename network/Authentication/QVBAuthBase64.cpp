/* Base64 encoding for the Basic authorization line. */
#include "network/Authentication/QVBAuthBase64.h"

static const char s_base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* Encodes `length` bytes; a final block of 1 or 2 bytes is padded with "==" or "=". */
void QVBAuthBase64Encode(char* out, const unsigned char* data, int length)
{
    int o = 0;
    for (int i = 0; i < length; i += 3) {
        unsigned int block = (unsigned int)data[i] << 16;
        if (i + 1 < length)
            block |= (unsigned int)data[i + 1] << 8;
        if (i + 2 < length)
            block |= data[i + 2];
        out[o++] = s_base64Alphabet[(block >> 18) & 63];
        out[o++] = s_base64Alphabet[(block >> 12) & 63];
        out[o++] = i + 1 < length ? s_base64Alphabet[(block >> 6) & 63] : '=';
        out[o++] = i + 2 < length ? s_base64Alphabet[block & 63] : '=';
    }
    out[o] = '\0';
}
