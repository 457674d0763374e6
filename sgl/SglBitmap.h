// Bitmaps: a pixel configuration, a size, a row stride and pixels that are either
// owned (shared between copies and subsets through a pixel store) or external.
#pragma once

#include "sgl/SglTypes.h"

#include <cstddef>
#include <cstdint>

// Colours of an indexed bitmap, premultiplied.
class SglColorTable : public SglRefCnt {
public:
    SglColorTable(const SglPMColor colors[], int count);
    int count() const { return m_count; }
    SglPMColor operator[](int index) const { return m_colors[index & 0xFF]; }
    const SglPMColor* colors() const { return m_colors; }
    void setIsOpaque(bool opaque) { m_opaque = opaque; }
    bool isOpaque() const { return m_opaque; }

private:
    SglPMColor m_colors[256] = {};
    int m_count;
    bool m_opaque { false };
};

// Owner of a bitmap's pixel memory. Subclasses may produce pixels only when locked
// (an image decoder decoding on demand) and give them back when unlocked.
class SglPixelRef : public SglRefCnt {
public:
    SglPixelRef() = default;
    // Pixels and colour table of the store, producing them when needed; null when unavailable.
    void* lockPixels(SglColorTable** colorTable);
    void unlockPixels();
    int lockCount() const { return m_lockCount; }
    // A name for diagnostics (an image's address, for example).
    void setURI(const char* uri);
    const char* uri() const { return m_uri; }
    ~SglPixelRef() override;

protected:
    virtual void* onLockPixels(SglColorTable** colorTable) = 0;
    virtual void onUnlockPixels() { }

private:
    int m_lockCount { 0 };
    void* m_pixels { nullptr };
    SglColorTable* m_colorTable { nullptr };
    char* m_uri { nullptr };
};

// Pixel store over heap memory of a fixed size.
class SglMallocPixelRef : public SglPixelRef {
public:
    // Takes ownership of storage (freed with free()).
    SglMallocPixelRef(void* storage, size_t size, SglColorTable*);
    ~SglMallocPixelRef() override;
    size_t size() const { return m_size; }

protected:
    void* onLockPixels(SglColorTable** colorTable) override;

private:
    void* m_storage;
    size_t m_size;
    SglColorTable* m_colorTable;
};

class SglBitmap {
public:
    enum Config { kNo_Config,
        kA8_Config,
        kIndex8_Config,
        kRGB_565_Config,
        kARGB_4444_Config,
        kARGB_8888_Config };

    SglBitmap() = default;
    SglBitmap(const SglBitmap&);
    SglBitmap& operator=(const SglBitmap&);
    ~SglBitmap();

    static int BytesPerPixel(Config);
    // Default row stride for a width: the pixels rounded up to whole 32-bit words.
    static size_t ComputeRowBytes(Config, int width);
    // Size in bytes of height rows of rowBytes, in 64 bits (never overflows).
    static uint64_t ComputeSize64(int height, size_t rowBytes) { return (uint64_t)(height > 0 ? height : 0) * rowBytes; }

    // Sets the shape and forgets the pixels. rowBytes 0 selects the default.
    void setConfig(Config, int width, int height, size_t rowBytes = 0);
    // Allocates owned pixels for the configured shape; false (no pixels) when the size does
    // not fit in memory or the allocation fails.
    bool allocPixels(SglColorTable* colorTable = nullptr);
    // Uses external pixels (not owned) with an optional colour table.
    void setPixels(void* pixels, SglColorTable* colorTable = nullptr);
    // Shares a pixel store; offset is the byte offset of this bitmap's first pixel in it.
    void setPixelRef(SglPixelRef*, size_t offset = 0);
    void reset();

    Config config() const { return m_config; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t rowBytes() const { return m_rowBytes; }
    int bytesPerPixel() const { return BytesPerPixel(m_config); }
    uint64_t getSize64() const { return ComputeSize64(m_height, m_rowBytes); }
    size_t getSize() const { return (size_t)getSize64(); }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    bool isNull() const { return !m_pixels && !m_pixelRef; }
    bool isOpaque() const;
    void setIsOpaque(bool opaque) { m_opaque = opaque; }
    SglPixelRef* pixelRef() const { return m_pixelRef; }
    size_t pixelRefOffset() const { return m_pixelRefOffset; }
    SglColorTable* getColorTable() const { return m_colorTable; }

    // Makes the pixels available (a lazily decoding store decodes here).
    void lockPixels() const;
    void unlockPixels() const;
    void* getPixels() const { return m_pixels; }
    // True when there are pixels to read and, for Index8, a colour table.
    bool readyToDraw() const { return m_pixels && (m_config != kIndex8_Config || m_colorTable); }

    uint32_t* getAddr32(int x, int y) const { return (uint32_t*)((char*)m_pixels + y * m_rowBytes + x * 4); }
    uint16_t* getAddr16(int x, int y) const { return (uint16_t*)((char*)m_pixels + y * m_rowBytes + x * 2); }
    uint8_t* getAddr8(int x, int y) const { return (uint8_t*)m_pixels + y * m_rowBytes + x; }
    // The pixel at (x, y) as a premultiplied colour (0 outside or without pixels).
    SglPMColor getPMColor(int x, int y) const;

    // Fills every pixel with the colour (premultiplied and converted for the configuration).
    void eraseARGB(unsigned a, unsigned r, unsigned g, unsigned b) const;
    void eraseColor(SglColor c) const { eraseARGB(SglColorGetA(c), SglColorGetR(c), SglColorGetG(c), SglColorGetB(c)); }

    // A bitmap sharing these pixels for the part of subset inside this bitmap; false when none.
    bool extractSubset(SglBitmap* dst, const SglIRect& subset) const;
    // A new bitmap with its own pixels in the configuration given; false when the conversion
    // is not supported or memory is short.
    bool copyTo(SglBitmap* dst, Config) const;
    bool canCopyTo(Config) const;

    void swap(SglBitmap&);

private:
    Config m_config { kNo_Config };
    int m_width { 0 };
    int m_height { 0 };
    size_t m_rowBytes { 0 };
    void* m_pixels { nullptr };
    SglPixelRef* m_pixelRef { nullptr };
    size_t m_pixelRefOffset { 0 };
    SglColorTable* m_colorTable { nullptr };
    mutable int m_lockCount { 0 };
    bool m_opaque { false };
};

// Pixel format helpers.
inline uint16_t SglPackRGB16(unsigned r, unsigned g, unsigned b) { return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
inline SglPMColor SglPixel16ToPixel32(uint16_t c)
{
    unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return SglColorSetARGB(255, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}
inline uint16_t SglPixel32ToPixel16(SglPMColor c) { return SglPackRGB16(SglColorGetR(c), SglColorGetG(c), SglColorGetB(c)); }
inline uint16_t SglPixel32ToPixel4444(SglPMColor c)
{
    return (uint16_t)(((SglColorGetA(c) >> 4) << 12) | ((SglColorGetR(c) >> 4) << 8) | ((SglColorGetG(c) >> 4) << 4) | (SglColorGetB(c) >> 4));
}
inline SglPMColor SglPixel4444ToPixel32(uint16_t c)
{
    unsigned a = c >> 12, r = (c >> 8) & 0xF, g = (c >> 4) & 0xF, b = c & 0xF;
    return SglColorSetARGB(a * 17, r * 17, g * 17, b * 17);
}
