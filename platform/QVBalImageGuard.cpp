/*
 * Image-decoding guards: the header probe estimates the memory a decoded image takes, and the
 * memory test refuses a decode the platform heap cannot hold. Every read of the probe is
 * bounded by the data it was given, and every estimate is computed in 64 bits and capped, so
 * a huge image cannot slip past the memory test by wrapping around.
 */
#include "platform/QVBalImageGuard.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <stdint.h>
#include <string.h>

/* Headroom the decoders need beyond the pixels. */
static const uint64_t kQVBalGifPngHeadroom = 61440;
static const uint64_t kQVBalJpegHeadroom = 102400;
/* An animated GIF bigger than this (pixels x 2) is reported as 5001 x 5001 so it is refused. */
static const uint64_t kQVBalAnimatedGifLimit = 614400;
static const int kQVBalHugeImageSide = 5001;
static const int kQVBalHugeImageFrameFactor = 1024;

typedef struct QVBalProbe {
    const unsigned char* data;
    size_t length;
} QVBalProbe;

/* Returns 1 when n bytes from offset lie inside the data. */
static int qvbalHas(const QVBalProbe* probe, uint64_t offset, uint64_t n)
{
    return offset <= probe->length && n <= probe->length - offset;
}

static unsigned qvbalBe16(const unsigned char* p)
{
    return (unsigned)p[0] << 8 | p[1];
}

static unsigned qvbalLe16(const unsigned char* p)
{
    return (unsigned)p[1] << 8 | p[0];
}

static uint32_t qvbalRead32(const unsigned char* p, int bigEndian)
{
    if (bigEndian)
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

static unsigned qvbalRead16(const unsigned char* p, int bigEndian)
{
    return bigEndian ? qvbalBe16(p) : qvbalLe16(p);
}

/* Returns a product of estimates capped at QVBAL_IMAGE_ESTIMATE_MAX. */
static uint64_t qvbalMulCapped(uint64_t a, uint64_t b)
{
    if (a && b > QVBAL_IMAGE_ESTIMATE_MAX / a)
        return QVBAL_IMAGE_ESTIMATE_MAX;
    return a * b > QVBAL_IMAGE_ESTIMATE_MAX ? QVBAL_IMAGE_ESTIMATE_MAX : a * b;
}

/* Returns 1 when the platform heap can take a decode of `requiredSize` bytes of an image of the
 * given type, else 0 after a trace saying why. */
int isMemoryAvalaibleForDecodingBounds(int imageType, unsigned int requiredSize)
{
    uint64_t required = requiredSize;
    uint64_t largest, used, total;

    if (!requiredSize) {
        QVBalDebug(QVBAL_TRACE_ERROR, "isMemoryAvalaibleForDecodingBounds returned FALSE as requiredSize is 0\n");
        return 0;
    }
    if (imageType == QVBAL_IMAGE_GIF || imageType == QVBAL_IMAGE_PNG)
        required += kQVBalGifPngHeadroom;
    else if (imageType == QVBAL_IMAGE_JPEG)
        required += kQVBalJpegHeadroom;

    largest = (uint64_t)QVBalMemGetLargestFreeBlock();
    if (largest < required) {
        QVBalDebug(QVBAL_TRACE_ERROR, "isMemoryAvalaibleForDecodingBounds returned FALSE as availableSingleChunk < requiredMem \n");
        return 0;
    }
    used = (uint64_t)QVBalMemGetUsedSize();
    total = (uint64_t)QVBalMemGetTotalSize();
    /* used + required below 0.81 of the heap, in integers. */
    if ((used + required) * 100 < total * 81)
        return 1;
    QVBalDebug(QVBAL_TRACE_ERROR, "isMemoryAvalaibleForDecodingBounds returned FALSE  is 0\n");
    return 0;
}

/* TIFF: width and height from the tags 256 and 257 of the first directory. */
static uint64_t qvbalProbeTiff(const QVBalProbe* probe, int bigEndian, unsigned* width, unsigned* height)
{
    uint64_t directory, entry;
    unsigned count, i;
    int haveWidth = 0, haveHeight = 0;

    if (!qvbalHas(probe, 4, 4))
        return 0;
    directory = qvbalRead32(probe->data + 4, bigEndian);
    if (!qvbalHas(probe, directory, 2))
        return 0;
    count = qvbalRead16(probe->data + directory, bigEndian);
    for (i = 0, entry = directory + 2; i < count && !(haveWidth && haveHeight); i++, entry += 12) {
        const unsigned char* p;
        unsigned tag, fieldType;
        uint32_t value;
        if (!qvbalHas(probe, entry, 12))
            return 0;
        p = probe->data + entry;
        tag = qvbalRead16(p, bigEndian);
        fieldType = qvbalRead16(p + 2, bigEndian);
        /* A LONG value fills the whole field; a SHORT one its first two bytes. */
        value = fieldType == 4 ? qvbalRead32(p + 8, bigEndian) : qvbalRead16(p + 8, bigEndian);
        if (tag == 256) {
            *width = value;
            haveWidth = 1;
        } else if (tag == 257) {
            *height = value;
            haveHeight = 1;
        }
    }
    if (!haveWidth || !haveHeight)
        return 0;
    return qvbalMulCapped(qvbalMulCapped(*width, *height), 2);
}

/* JPEG: the last baseline or progressive frame header gives the size and the decode factor. */
static uint64_t qvbalProbeJpeg(const QVBalProbe* probe, unsigned* width, unsigned* height)
{
    uint64_t factor = 0;
    size_t i;
    for (i = 0; i + 1 < probe->length; i++) {
        const unsigned char* p = probe->data + i;
        if (p[0] != 0xFF || (p[1] != 0xC0 && p[1] != 0xC2))
            continue;
        if (!qvbalHas(probe, i + 5, 4))
            break;
        *height = qvbalBe16(p + 5);
        *width = qvbalBe16(p + 7);
        if (p[1] == 0xC0)
            factor = 1;
        else
            factor = (uint64_t)*width * *height * 8 > 0x300000 ? 1000 : 4;
    }
    if (!factor)
        return 0;
    return qvbalMulCapped(qvbalMulCapped(qvbalMulCapped(*width, *height), factor), 2);
}

/* GIF: the screen size, the frame count and the loop count of a NETSCAPE2.0 extension. */
static uint64_t qvbalProbeGif(const QVBalProbe* probe, unsigned* width, unsigned* height, int* loopCount,
    int* frameFactor, int* type)
{
    static const unsigned char kNetscape[] = { 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
    uint64_t frames = 0;
    uint64_t position;
    size_t i;

    if (probe->length <= 10)
        return 0;
    *width = qvbalLe16(probe->data + 6);
    *height = qvbalLe16(probe->data + 8);
    for (i = 11; i < probe->length; i++) {
        const unsigned char* p = probe->data + i;
        if (p[0] != 0x2C || !qvbalHas(probe, i + 1, 8))
            continue;
        if ((uint64_t)qvbalLe16(p + 1) + qvbalLe16(p + 5) <= *width
            && (uint64_t)qvbalLe16(p + 3) + qvbalLe16(p + 7) <= *height)
            frames++;
    }

    position = 13;
    if (probe->data[10] & 0x80)
        position += 3u << ((probe->data[10] & 7) + 1);
    if (qvbalHas(probe, position, 2) && probe->data[position] == 0x21 && probe->data[position + 1] == 0xF9)
        position += 8;
    if (qvbalHas(probe, position, sizeof(kNetscape) + 4)
        && !memcmp(probe->data + position, kNetscape, sizeof(kNetscape))
        && probe->data[position + sizeof(kNetscape)] == 3)
        *loopCount = (int)qvbalLe16(probe->data + position + sizeof(kNetscape) + 2);

    *frameFactor = frames > 1 ? (int)(frames > 0x7FFFFFFF ? 0x7FFFFFFF : frames) : 1;
    if (frames > 1) {
        *type = QVBAL_IMAGE_ANIMATED_GIF;
        if ((uint64_t)*width * *height * 2 > kQVBalAnimatedGifLimit) {
            *width = kQVBalHugeImageSide;
            *height = kQVBalHugeImageSide;
            *frameFactor = kQVBalHugeImageFrameFactor;
        }
    }
    return qvbalMulCapped(qvbalMulCapped(qvbalMulCapped(*width, *height), frames), 2);
}

/* Reads a WBMP multi-byte integer (7 bits a byte, high bit = more); 0 when it runs past the
 * data or beyond 28 bits. */
static int qvbalReadWbmpInt(const QVBalProbe* probe, size_t* position, unsigned* value)
{
    unsigned result = 0;
    int bytes;
    for (bytes = 0; bytes < 4; bytes++) {
        unsigned char c;
        if (*position >= probe->length)
            return 0;
        c = probe->data[(*position)++];
        result = result << 7 | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = result;
            return 1;
        }
    }
    return 0;
}

/* Recognises the type of image data (at least 4 bytes) and reads its dimensions, loop count and
 * frame factor; returns the estimated decoding memory in bytes, 0 when there is none to give. */
static uint64_t qvbalProbeData(const unsigned char* data, size_t length, unsigned* w, unsigned* h, int* loops,
    int* factor, int* kind)
{
    static const unsigned char kPngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    QVBalProbe probe;
    uint64_t estimate = 0;

    probe.data = data;
    probe.length = length;
    if (!memcmp(data, "\x49\x49\x2A\x00", 4) || !memcmp(data, "\x4D\x4D\x00\x2A", 4)) {
        *kind = QVBAL_IMAGE_TIFF;
        estimate = qvbalProbeTiff(&probe, data[0] == 0x4D, w, h);
    } else if (qvbalHas(&probe, 0, 8) && !memcmp(data, kPngSignature, 8)) {
        *kind = QVBAL_IMAGE_PNG;
        /* Width and height at 16 and 20, the interlace method at 28. */
        if (qvbalHas(&probe, 0, 29)) {
            *w = qvbalRead32(data + 16, 1);
            *h = qvbalRead32(data + 20, 1);
            estimate = qvbalMulCapped(qvbalMulCapped(*w, *h), data[28] ? 8 : 4);
        }
    } else if (data[0] == 0xFF && data[1] == 0xD8) {
        *kind = QVBAL_IMAGE_JPEG;
        estimate = qvbalProbeJpeg(&probe, w, h);
    } else if (!memcmp(data, "GIF", 3)) {
        *kind = QVBAL_IMAGE_GIF;
        estimate = qvbalProbeGif(&probe, w, h, loops, factor, kind);
    } else if (data[0] == 0 && data[1] == 0) {
        size_t position = 2;
        if (qvbalReadWbmpInt(&probe, &position, w) && qvbalReadWbmpInt(&probe, &position, h))
            estimate = ((uint64_t)*w * *h + *w + 7) / 8;
        else
            *w = *h = 0;
    } else if (data[0] == 'B' && data[1] == 'M') {
        *kind = QVBAL_IMAGE_BMP;
        if (qvbalHas(&probe, 18, 8)) {
            int32_t bw = (int32_t)qvbalRead32(data + 18, 0);
            int32_t bh = (int32_t)qvbalRead32(data + 22, 0);
            /* A negative height marks a top-down bitmap; the size is the same. */
            *w = bw < 0 ? 0 : (unsigned)bw;
            *h = bh < 0 ? (unsigned)(-(int64_t)bh) : (unsigned)bh;
            estimate = qvbalMulCapped(qvbalMulCapped(*w, *h), 2);
        }
    }
    return estimate;
}

/* Probes encoded image data: stores width, height, loop count, frame factor and type, and
 * returns the estimated decoding memory in bytes (0 for data that cannot be decoded). */
int QVBalProbeImageHeader(const unsigned char* data, int length, int* width, int* height, int* loopCount,
    int* frameFactor, int* type)
{
    unsigned w = 0, h = 0;
    int loops = 1, factor = 1, kind = 0;
    uint64_t estimate = data && length >= 4 ? qvbalProbeData(data, (size_t)length, &w, &h, &loops, &factor, &kind) : 0;

    if (width)
        *width = w > 0x7FFFFFFF ? 0x7FFFFFFF : (int)w;
    if (height)
        *height = h > 0x7FFFFFFF ? 0x7FFFFFFF : (int)h;
    if (loopCount)
        *loopCount = loops;
    if (frameFactor)
        *frameFactor = factor;
    if (type)
        *type = kind;
    return (int)(estimate > QVBAL_IMAGE_ESTIMATE_MAX ? QVBAL_IMAGE_ESTIMATE_MAX : estimate);
}
