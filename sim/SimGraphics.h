// The simulated graphics service (group 57): a display with a frame buffer that client GCs draw
// into and a panel image that flushing presents, off-screen GCs with bitmaps of their own
// (RGB565 or ARGB8888), windows with a stacking order, rectangles, validity, invalidation and
// update, and the UTF-8 / UCS-2 converters. Any bitmap can be written as a PNG file.
#pragma once

#include "krt/KrtGraphicsService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace krtsim {

struct SimRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    SimRect intersected(const SimRect&) const;
};

// A bitmap of 16-bit RGB565 or 32-bit ARGB8888 pixels, rows packed.
class SimBitmap {
public:
    SimBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t bitsPerPixel() const { return m_bitsPerPixel; }
    int32_t bytesPerPixel() const { return m_bitsPerPixel / 8; }
    int32_t bytesPerRow() const { return m_width * bytesPerPixel(); }
    uint8_t* pixels() { return m_pixels.data(); }
    const uint8_t* pixels() const { return m_pixels.data(); }
    // A pixel as ARGB8888 (RGB565 pixels are widened, fully opaque), and stored from ARGB8888.
    uint32_t argb(int32_t x, int32_t y) const;
    void setArgb(int32_t x, int32_t y, uint32_t argb);
    void fill(const SimRect&, uint32_t argb);
    // The platform record of this bitmap.
    KrtBitmap record();
    bool writePng(const std::string& path) const;

private:
    int32_t m_width, m_height, m_bitsPerPixel;
    std::vector<uint8_t> m_pixels;
};

uint32_t rgb565ToArgb(uint16_t);
uint16_t argbToRgb565(uint32_t);

class SimGraphics {
public:
    struct Window {
        int32_t kind = KRT_WINDOW_KIND_APP;
        SimRect rect;
        KrtHandle parent = KRT_INVALID_HANDLE;
        uint32_t style = 0;
        bool shown = true;
        bool invalid = false;
        bool erase = false;
        int updateCount = 0;
        // Runs when an invalidated window is updated (the window's paint handler).
        std::function<void(KrtHandle)> paint;
    };

    explicit SimGraphics(int32_t screenWidth = 240, int32_t screenHeight = 320);
    ~SimGraphics();
    SimGraphics(const SimGraphics&) = delete;
    SimGraphics& operator=(const SimGraphics&) = delete;

    // The screen; resizing drops the display's content (and GCs drawing into it). The depth
    // is 16 (RGB565) or 32 (ARGB8888) bits per pixel, kept across resizes.
    void setScreenSize(int32_t width, int32_t height);
    void setScreenDepth(int32_t bitsPerPixel);
    const SimBitmap& frameBuffer() const { return *m_frameBuffer; }
    // What the display shows: the frame buffer as of the last flush of each area.
    const SimBitmap& panel() const { return *m_panel; }
    bool writeScreenPng(const std::string& path) const { return m_panel->writePng(path); }

    // Windows, made by the host, tests and the native-window services. Windows are shown and
    // put on top when made.
    KrtHandle createWindow(int32_t kind, const SimRect&, KrtHandle parent = KRT_INVALID_HANDLE);
    Window* window(KrtHandle);
    bool destroyWindow(KrtHandle);

    // The pixels of a GC (null for an invalid one), for tests and screenshots.
    SimBitmap* gcBitmap(KrtHandle gc);
    bool writeGcPng(KrtHandle gc, const std::string& path);
    size_t gcCount() const { return m_gcs.size(); }

    // The service group's calls (see KrtGraphicsService.h).
    KrtHandle gcCreateMem(KrtHandle window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bitsPerPixel);
    KrtHandle gcCreateClient(KrtHandle window);
    KrtHandle gcCreateClientRect(KrtHandle window, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t gcDelete(KrtHandle gc);
    int32_t gcGetInfo(KrtHandle gc, KrtGCInfo* info);
    int32_t gcGetKind(KrtHandle gc);
    int32_t gcGetPixels(KrtHandle gc, void** pixels);
    int32_t gcBitBlt(KrtHandle dst, int32_t dx, int32_t dy, KrtHandle src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    int32_t gcFlush(KrtHandle gc);
    int32_t gcFlushRect(KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t gcSetForeground(KrtHandle gc, uint32_t rgb565);
    int32_t gcFillRect(KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t gcDrawBitmap(KrtHandle gc, int32_t x, int32_t y, const KrtBitmap* bitmap);
    static int32_t utf8ToUcs2(uint16_t* dest, int32_t destBytes, const char* src);
    static int32_t ucs2ToUtf8(char* dest, int32_t destBytes, const uint16_t* src);
    int32_t winClose(KrtHandle window);
    int32_t winGetScreenSize(int32_t* width, int32_t* height);
    int32_t winGetRect(KrtHandle window, int32_t rect[4]);
    KrtHandle winGetParent(KrtHandle window);
    int32_t winIsShown(KrtHandle window);
    KrtHandle winGetTop();
    int32_t winSetTop(KrtHandle window);
    int32_t winInvalidate(KrtHandle window, int32_t erase);
    int32_t winUpdate(KrtHandle window);
    int32_t winSetStyle(KrtHandle window, uint32_t style);
    uint32_t winGetStyle(KrtHandle window);
    int32_t winSetRect(KrtHandle window, const int32_t rect[4]);
    int32_t winGetKind(KrtHandle window);
    int32_t winIsValid(KrtHandle window);

    // The function table of the group, calling the live Platform's graphics.
    static const KrtGraphicsService* serviceTable();

private:
    struct Gc {
        int32_t kind;
        KrtHandle window;
        std::shared_ptr<SimBitmap> bitmap;
        SimRect drawing; // in bitmap coordinates; GC coordinates start at its corner
        SimRect clip; // in bitmap coordinates
        uint32_t foreground = 0xFF000000;
    };
    Gc* gc(KrtHandle);
    KrtHandle addGc(Gc);

    int32_t m_depth = 16;
    std::shared_ptr<SimBitmap> m_frameBuffer;
    std::shared_ptr<SimBitmap> m_panel;
    std::map<KrtHandle, Window> m_windows;
    std::vector<KrtHandle> m_stack; // bottom to top
    std::map<KrtHandle, Gc> m_gcs;
    KrtHandle m_nextHandle = 0x100;
};

} // namespace krtsim
