/*
 * The backing store's pixel copy between GCs (and inside one GC, for scrolling). It stays
 * inside both bitmaps, honours each GC's own depth (RGB565 or ARGB8888) and copies
 * overlapping areas of one bitmap in the order that reads every pixel before it is written.
 */
#include "platform/QVBalGraphics.h"

#include "platform/QVBalDebug.h"

#include <stdint.h>
#include <string.h>

/* Returns an RGB565 pixel widened to opaque ARGB8888. */
static uint32_t qvbalRgb565ToArgb(uint16_t p)
{
    uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

/* Returns an ARGB8888 pixel narrowed to RGB565. */
static uint16_t qvbalArgbToRgb565(uint32_t c)
{
    return (uint16_t)(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

/* Copies one row of n pixels between bitmaps of the given bytes per pixel. */
static void qvbalCopyRow(uint8_t* dst, int dstBytes, const uint8_t* src, int srcBytes, int n)
{
    int i;
    if (dstBytes == srcBytes) {
        memmove(dst, src, (size_t)n * (size_t)dstBytes);
        return;
    }
    for (i = 0; i < n; i++) {
        if (srcBytes == 2) {
            uint16_t in;
            uint32_t out;
            memcpy(&in, src + (size_t)i * 2, 2);
            out = qvbalRgb565ToArgb(in);
            memcpy(dst + (size_t)i * 4, &out, 4);
        } else {
            uint32_t in;
            uint16_t out;
            memcpy(&in, src + (size_t)i * 4, 4);
            out = qvbalArgbToRgb565(in);
            memcpy(dst + (size_t)i * 2, &out, 2);
        }
    }
}

/* Returns the bytes per pixel of a GC record's bitmap, 0 for a depth the copy cannot handle. */
static int qvbalBytesPerPixel(const KrtGCInfo* info)
{
    if (info->bitsPerPixel == 16 || info->bitsPerPixel == 32)
        return info->bitsPerPixel / 8;
    return 0;
}

/* Copies a w x h rectangle from (sx, sy) of src to (dx, dy) of dst; returns 1 when pixels were
 * copied. With usePlatform 1 the graphics service copies instead. */
int QVBalCopyGC(QVBalGCHandle dst, int dx, int dy, QVBalGCHandle src, int sx, int sy, int w, int h, int usePlatform)
{
    KrtGCInfo srcInfo, dstInfo;
    uint8_t* srcPixels;
    uint8_t* dstPixels;
    void* pixels = 0;
    int srcBytes, dstBytes;
    int64_t srcPitch, dstPitch, x, y, width, height, toX, toY;
    int64_t i, rows;
    int bottomUp;

    if (w <= 0 || h <= 0)
        return 0;
    if (usePlatform == 1)
        return QVBalBitBlt(dst, dx, dy, src, sx, sy, w, h);
    if (dx < 0 || dy < 0 || sx < 0 || sy < 0)
        return 0;
    if (!QVBalGetGCInfo(src, &srcInfo) || !QVBalGetGCInfo(dst, &dstInfo))
        return 0;
    if (!QVBalGetGCPixels(src, &pixels))
        return 0;
    srcPixels = (uint8_t*)pixels;
    if (!QVBalGetGCPixels(dst, &pixels))
        return 0;
    dstPixels = (uint8_t*)pixels;
    srcBytes = qvbalBytesPerPixel(&srcInfo);
    dstBytes = qvbalBytesPerPixel(&dstInfo);
    if (!srcBytes || !dstBytes || srcInfo.bitmapWidth <= 0 || dstInfo.bitmapWidth <= 0)
        return 0;

    x = sx;
    y = sy;
    toX = dx;
    toY = dy;
    width = w;
    height = h;
    if (x < srcInfo.clipLeft || y < srcInfo.clipTop || x + width > srcInfo.clipRight || y + height > srcInfo.clipBottom) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebBackingStore::CopyGC : srcX(%d), srcY(%d), srcW(%d), srcH(%d)  \n", sx, sy, w, h);
        QVBalDebug(QVBAL_TRACE_ERROR, "WebBackingStore::CopyGC : srcClipX(%d), srcClipY(%d), srcClipW(%d), srcClipH(%d)  \n",
            srcInfo.clipLeft, srcInfo.clipTop, srcInfo.clipRight - srcInfo.clipLeft, srcInfo.clipBottom - srcInfo.clipTop);
        if (x < srcInfo.clipLeft) {
            int64_t k = srcInfo.clipLeft - x;
            x += k;
            toX += k;
            width -= k;
        }
        if (y < srcInfo.clipTop) {
            int64_t k = srcInfo.clipTop - y;
            y += k;
            toY += k;
            height -= k;
        }
        if (x + width > srcInfo.clipRight)
            width = srcInfo.clipRight - x;
        if (y + height > srcInfo.clipBottom)
            height = srcInfo.clipBottom - y;
    }
    /* The clip rectangle may reach beyond the bitmap itself; the bitmap is the hard limit. */
    if (x + width > srcInfo.bitmapWidth)
        width = srcInfo.bitmapWidth - x;
    if (y + height > srcInfo.bitmapHeight)
        height = srcInfo.bitmapHeight - y;
    if (width <= 0 || height <= 0)
        return 0;

    /* Drawing offsets first: the fit test is about where the pixels really go. */
    if (!dstInfo.offsetApplied) {
        toX += dstInfo.offsetX;
        toY += dstInfo.offsetY;
    }
    if (toX < 0 || toY < 0 || toX + width > dstInfo.bitmapWidth || toY + height > dstInfo.bitmapHeight)
        return 0;

    srcPitch = (int64_t)srcInfo.bitmapWidth * srcBytes;
    dstPitch = (int64_t)dstInfo.bitmapWidth * dstBytes;
    if (srcPixels == dstPixels && srcBytes != dstBytes)
        return 0;
    /* Scrolling down inside one bitmap: copy from the bottom so no source row is overwritten
     * before it is read. memmove keeps each row right when it overlaps itself. */
    bottomUp = srcPixels == dstPixels && y < toY;
    rows = height;
    for (i = 0; i < rows; i++) {
        int64_t row = bottomUp ? rows - 1 - i : i;
        const uint8_t* from = srcPixels + (y + row) * srcPitch + x * srcBytes;
        uint8_t* to = dstPixels + (toY + row) * dstPitch + toX * dstBytes;
        qvbalCopyRow(to, dstBytes, from, srcBytes, (int)width);
    }
    return 1;
}
