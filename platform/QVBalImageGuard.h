/*
 * The two tests that decide whether an image may be decoded: the probe of its encoded header
 * and the memory test against the platform heap.
 */
#ifndef QVBAL_IMAGE_GUARD_H
#define QVBAL_IMAGE_GUARD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Probe type codes. */
enum {
    QVBAL_IMAGE_GIF = 0x10000,
    QVBAL_IMAGE_PNG = 0x20000,
    QVBAL_IMAGE_JPEG = 0x80000,
    QVBAL_IMAGE_BMP = 0x100000,
    QVBAL_IMAGE_TIFF = 0x200000,
    QVBAL_IMAGE_ANIMATED_GIF = 0x400000
};

/* Estimates are capped here: anything larger is more than any heap can give. */
#define QVBAL_IMAGE_ESTIMATE_MAX 0x7FFFFFFF

int isMemoryAvalaibleForDecodingBounds(int imageType, unsigned int requiredSize);
int QVBalProbeImageHeader(const unsigned char* data, int length, int* width, int* height, int* loopCount,
    int* frameFactor, int* type);

#ifdef __cplusplus
}
#endif

#endif
