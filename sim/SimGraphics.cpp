/*
 * Draws a simulated display in memory: pixels live in bitmaps, GCs are views onto a bitmap with an
 * origin and a clip, and windows are records with a stacking order. Client GCs share the frame
 * buffer, and what they draw reaches the panel image when the GC is flushed; memory GCs own their
 * bitmap. Drawing calls turn GC coordinates into bitmap coordinates by adding the drawing corner,
 * then cut to the clip, so the pixel accessors can work without bounds checks. Callers outside
 * reach the methods through a function table that looks up the current graphics object on each
 * call.
 */
#include "sim/SimGraphics.h"

#include "sim/Platform.h"

#include <algorithm>
#include <cstring>
#include <png.h>

namespace krtsim {

namespace {

    // Takes the order x, y, width, height, the same order winGetRect writes.
    SimRect rectOf(const int32_t r[4])
    {
        return { r[0], r[1], r[2], r[3] };
    }

} // namespace

// Right and bottom edges are exclusive. {0,0,10,10} with {4,6,10,10} gives left 4, top 6, right
// 10, bottom 10, so {4,6,6,4}. Rectangles that merely touch or lie apart give a zero size in both
// directions, so loops up to right() or bottom() do not run.
SimRect SimRect::intersected(const SimRect& other) const
{
    int32_t left = std::max(x, other.x);
    int32_t top = std::max(y, other.y);
    int32_t r = std::min(right(), other.right());
    int32_t b = std::min(bottom(), other.bottom());
    if (r <= left || b <= top)
        return { left, top, 0, 0 };
    return { left, top, r - left, b - top };
}

// Repeats the high bits of each channel in the low bits, so the full range is reached: red 31
// becomes 248 | 7 = 255, where a plain shift would stop at 248. Red 16 becomes 128 | 4 = 132.
uint32_t rgb565ToArgb(uint16_t p)
{
    uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Drops alpha and keeps the top 5, 6 and 5 bits: 0xFF8040C0 becomes 0x8000 | 0x0200 | 0x0018 =
// 0x8218. A value widened by rgb565ToArgb comes back unchanged, because the repeated low bits are
// the ones cut here.
uint16_t argbToRgb565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// Negative sizes become 0, and a depth other than 32 becomes 16. The pixel buffer is sized from
// the members set before it, so they must stay declared ahead of m_pixels. 240 x 320 at 16 bits
// takes 153600 bytes, zeroed at the start.
SimBitmap::SimBitmap(int32_t width, int32_t height, int32_t bitsPerPixel)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_bitsPerPixel(bitsPerPixel == 32 ? 32 : 16)
    , m_pixels(static_cast<size_t>(m_width) * m_height * (m_bitsPerPixel / 8))
{
}

// The caller must keep x and y inside the bitmap; the drawing methods do this by clipping first.
uint32_t SimBitmap::argb(int32_t x, int32_t y) const
{
    // Rows have no padding, so in a 10 pixel wide 16-bit bitmap the pixel (3, 2) starts at byte (2
    // * 10 + 3) * 2 = 46.
    const uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * m_width + x) * bytesPerPixel();
    if (m_bitsPerPixel == 32) {
        uint32_t value;
        // The buffer is an array of bytes, so pixels are moved with memcpy instead of through a
        // cast pointer.
        std::memcpy(&value, p, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, p, 2);
    return rgb565ToArgb(value);
}

// Stores the value without blending. At 16 bits the alpha is lost, and the pixel reads back as
// opaque.
void SimBitmap::setArgb(int32_t x, int32_t y, uint32_t argb)
{
    uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * m_width + x) * bytesPerPixel();
    if (m_bitsPerPixel == 32) {
        std::memcpy(p, &argb, 4);
        return;
    }
    uint16_t value = argbToRgb565(argb);
    std::memcpy(p, &value, 2);
}

// Cuts the area to the bitmap, so callers may pass rectangles that reach outside it; an empty one
// changes nothing.
void SimBitmap::fill(const SimRect& area, uint32_t argb)
{
    SimRect r = area.intersected({ 0, 0, m_width, m_height });
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        for (int32_t x = r.x; x < r.right(); ++x)
            setArgb(x, y, argb);
    }
}

// The record borrows the pixel buffer, so it must not be used after this bitmap is gone. Writing
// through its pixels changes the bitmap itself.
KrtBitmap SimBitmap::record()
{
    KrtBitmap bitmap;
    bitmap.width = m_width;
    bitmap.height = m_height;
    bitmap.bitsPerPixel = m_bitsPerPixel;
    bitmap.bytesPerRow = bytesPerRow();
    bitmap.pixels = m_pixels.data();
    return bitmap;
}

// Returns false for a bitmap without pixels and when libpng reports a failure.
bool SimBitmap::writePng(const std::string& path) const
{
    if (!m_width || !m_height)
        return false;
    // Pixels are spread into separate bytes in the order R, G, B, A that PNG_FORMAT_RGBA expects;
    // a 16-bit bitmap comes out with alpha 255 throughout.
    std::vector<uint8_t> rgba(static_cast<size_t>(m_width) * m_height * 4);
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            uint32_t c = argb(x, y);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * m_width + x) * 4];
            out[0] = c >> 16;
            out[1] = c >> 8;
            out[2] = c;
            out[3] = c >> 24;
        }
    }
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before use.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = m_width;
    image.height = m_height;
    image.format = PNG_FORMAT_RGBA;
    // The first 0 asks for no conversion to 8 bits, and the second, the row stride, tells libpng
    // that rows are packed.
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    return ok;
}

// Builds both bitmaps at the default depth of m_depth, so the pointers are set before other
// methods use them.
SimGraphics::SimGraphics(int32_t screenWidth, int32_t screenHeight)
{
    setScreenSize(screenWidth, screenHeight);
}

SimGraphics::~SimGraphics() = default;

// Rebuilds the screen at its present size, so this also whitens it and drops client GCs, even if
// the depth stays the same. m_depth must be set first, because setScreenSize reads it.
void SimGraphics::setScreenDepth(int32_t bitsPerPixel)
{
    m_depth = bitsPerPixel == 32 ? 32 : 16;
    setScreenSize(m_frameBuffer->width(), m_frameBuffer->height());
}

// Frame buffer and panel are made with equal size and depth; gcFlushRect relies on this when it
// copies rows at one shared offset.
void SimGraphics::setScreenSize(int32_t width, int32_t height)
{
    m_frameBuffer = std::make_shared<SimBitmap>(width, height, m_depth);
    m_panel = std::make_shared<SimBitmap>(width, height, m_depth);
    m_frameBuffer->fill({ 0, 0, width, height }, 0xFFFFFFFF);
    m_panel->fill({ 0, 0, width, height }, 0xFFFFFFFF);
    // Client GCs hold a reference to the old frame buffer and a clip cut to its size, so they are
    // removed and their handles become invalid. Memory GCs own their bitmaps and stay, even when
    // their depth differs from the new screen.
    for (auto it = m_gcs.begin(); it != m_gcs.end();) {
        if (it->second.kind == KRT_GC_KIND_CLIENT)
            it = m_gcs.erase(it);
        else
            ++it;
    }
}

// Handles come from the counter that addGc also uses, so a window and a GC do not share a number.
// The parent is stored as given, without a lookup.
KrtHandle SimGraphics::createWindow(int32_t kind, const SimRect& rect, KrtHandle parent)
{
    KrtHandle handle = m_nextHandle++;
    Window& w = m_windows[handle];
    w.kind = kind;
    w.rect = rect;
    w.parent = parent;
    m_stack.push_back(handle);
    return handle;
}

// The pointer stays good while other windows come and go, since map nodes do not move, but not
// after this window is destroyed.
SimGraphics::Window* SimGraphics::window(KrtHandle handle)
{
    auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Removes the handle from both the map and the stack, which must hold the same windows because
// winGetTop looks up stack entries without checking them.
bool SimGraphics::destroyWindow(KrtHandle handle)
{
    if (!m_windows.erase(handle))
        return false;
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), handle), m_stack.end());
    // GCs of the window are detached, not deleted: their handles still work and still draw into
    // the frame buffer until gcDelete.
    for (auto& gc : m_gcs) {
        if (gc.second.window == handle)
            gc.second.window = KRT_INVALID_HANDLE;
    }
    return true;
}

// Like window(), gives null for an unknown handle; the pointer holds until that GC is erased.
SimGraphics::Gc* SimGraphics::gc(KrtHandle handle)
{
    auto it = m_gcs.find(handle);
    return it == m_gcs.end() ? nullptr : &it->second;
}

KrtHandle SimGraphics::addGc(Gc gc)
{
    KrtHandle handle = m_nextHandle++;
    m_gcs.emplace(handle, std::move(gc));
    return handle;
}

// The pointer is borrowed from the GC. For a client GC it is the whole frame buffer, not just the
// window's part.
SimBitmap* SimGraphics::gcBitmap(KrtHandle handle)
{
    Gc* g = gc(handle);
    return g ? g->bitmap.get() : nullptr;
}

bool SimGraphics::writeGcPng(KrtHandle handle, const std::string& path)
{
    SimBitmap* bitmap = gcBitmap(handle);
    return bitmap && bitmap->writePng(path);
}

// The window and position arguments are ignored. A depth of 0 means the frame buffer's current
// depth; values other than 0, 16 and 32 are refused.
KrtHandle SimGraphics::gcCreateMem(KrtHandle, int32_t, int32_t, int32_t w, int32_t h, int32_t bitsPerPixel)
{
    // A bitmap beyond 4096 x 4096 is more than any handset display could use.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || (bitsPerPixel && bitsPerPixel != 16 && bitsPerPixel != 32))
        return KRT_INVALID_HANDLE;
    Gc g;
    g.kind = KRT_GC_KIND_BITMAP;
    g.window = KRT_INVALID_HANDLE;
    g.bitmap = std::make_shared<SimBitmap>(w, h, bitsPerPixel ? bitsPerPixel : m_frameBuffer->bitsPerPixel());
    g.drawing = { 0, 0, w, h };
    g.clip = g.drawing;
    return addGc(std::move(g));
}

// The GC takes the window's position as it is now. A later winSetRect does not move GCs that
// already exist.
KrtHandle SimGraphics::gcCreateClientRect(KrtHandle windowHandle, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Window* win = window(windowHandle);
    if (!win || w <= 0 || h <= 0)
        return KRT_INVALID_HANDLE;
    Gc g;
    g.kind = KRT_GC_KIND_CLIENT;
    g.window = windowHandle;
    g.bitmap = m_frameBuffer;
    g.drawing = { win->rect.x + x, win->rect.y + y, w, h };
    // Drawing keeps its full size so that GC coordinates stay put, and the clip alone is cut. For
    // a window {10,20,100,50} and a rectangle at x 90, 30 wide and 10 high, drawing is
    // {100,20,30,10} and the clip {100,20,10,10}. A part that lies off the screen gives a valid GC
    // with an empty clip.
    g.clip = g.drawing.intersected(win->rect).intersected({ 0, 0, m_frameBuffer->width(), m_frameBuffer->height() });
    return addGc(std::move(g));
}

// A window with zero width or height gets no GC, because gcCreateClientRect refuses empty sizes.
KrtHandle SimGraphics::gcCreateClient(KrtHandle windowHandle)
{
    Window* win = window(windowHandle);
    if (!win)
        return KRT_INVALID_HANDLE;
    return gcCreateClientRect(windowHandle, 0, 0, win->rect.width, win->rect.height);
}

// The bitmap goes with the last reference to it: a memory GC's pixels are freed, while the frame
// buffer lives on in m_frameBuffer.
int32_t SimGraphics::gcDelete(KrtHandle handle)
{
    return m_gcs.erase(handle) ? 1 : 0;
}

// Positions are in bitmap coordinates, and the right and bottom clip edges are exclusive. Fields
// not set below read as 0.
int32_t SimGraphics::gcGetInfo(KrtHandle handle, KrtGCInfo* info)
{
    Gc* g = gc(handle);
    if (!g || !info)
        return 0;
    std::memset(info, 0, sizeof(*info));
    info->kind = g->kind;
    info->offsetX = g->drawing.x;
    info->offsetY = g->drawing.y;
    info->clipLeft = g->clip.x;
    info->clipTop = g->clip.y;
    info->clipRight = g->clip.right();
    info->clipBottom = g->clip.bottom();
    info->x = g->drawing.x;
    info->y = g->drawing.y;
    info->width = g->drawing.width;
    info->height = g->drawing.height;
    info->bitmapWidth = g->bitmap->width();
    info->bitmapHeight = g->bitmap->height();
    // Memory GCs draw from their bitmap's corner: nothing to add.
    info->offsetApplied = g->kind == KRT_GC_KIND_BITMAP;
    info->bitsPerPixel = g->bitmap->bitsPerPixel();
    return 1;
}

int32_t SimGraphics::gcGetKind(KrtHandle handle)
{
    Gc* g = gc(handle);
    return g ? g->kind : 0;
}

// Gives the first pixel of the bitmap, not of the drawing area, so for a client GC the caller has
// to add the offsets from gcGetInfo. Pixels written this way bypass the clip and, on the frame
// buffer, still need a flush to show.
int32_t SimGraphics::gcGetPixels(KrtHandle handle, void** pixels)
{
    Gc* g = gc(handle);
    if (!g || !pixels)
        return 0;
    *pixels = g->bitmap->pixels();
    return 1;
}

// Copies pixels as they are, alpha included and without blending, unlike gcDrawBitmap. Depths may
// differ, since pixels pass through ARGB8888. A copy that is clipped away completely counts as
// success.
int32_t SimGraphics::gcBitBlt(KrtHandle dstHandle, int32_t dx, int32_t dy, KrtHandle srcHandle, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    Gc* dst = gc(dstHandle);
    Gc* src = gc(srcHandle);
    if (!dst || !src || w <= 0 || h <= 0)
        return 0;
    // Both rectangles in bitmap coordinates, each cut to its clip; what is cut from one side
    // is cut from the other.
    SimRect from { src->drawing.x + sx, src->drawing.y + sy, w, h };
    SimRect to { dst->drawing.x + dx, dst->drawing.y + dy, w, h };
    SimRect fromClipped = from.intersected(src->clip);
    // With sx = -2, w = 6 and a source clip starting at 0, two columns are cut: a target at x 5
    // moves to 5 + 0 - (-2) = 7 and is 4 wide.
    to = { to.x + fromClipped.x - from.x, to.y + fromClipped.y - from.y, fromClipped.width, fromClipped.height };
    SimRect toClipped = to.intersected(dst->clip);
    if (toClipped.isEmpty())
        return 1;
    // The target's own cut is carried back to the source. If the target above is clipped to start
    // at 8, reading starts at 0 + 8 - 7 = column 1.
    int32_t fromX = fromClipped.x + toClipped.x - to.x;
    int32_t fromY = fromClipped.y + toClipped.y - to.y;
    // Through a copy of the source area, so overlapping areas of one bitmap come out right.
    SimBitmap copy(toClipped.width, toClipped.height, 32);
    for (int32_t y = 0; y < toClipped.height; ++y) {
        for (int32_t x = 0; x < toClipped.width; ++x)
            copy.setArgb(x, y, src->bitmap->argb(fromX + x, fromY + y));
    }
    for (int32_t y = 0; y < toClipped.height; ++y) {
        for (int32_t x = 0; x < toClipped.width; ++x)
            dst->bitmap->setArgb(toClipped.x + x, toClipped.y + y, copy.argb(x, y));
    }
    return 1;
}

// Presents part of the frame buffer by copying it to the panel. For a memory GC there is nothing
// to present, and the call still succeeds.
int32_t SimGraphics::gcFlushRect(KrtHandle handle, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Gc* g = gc(handle);
    if (!g)
        return 0;
    if (g->kind != KRT_GC_KIND_CLIENT || g->bitmap != m_frameBuffer)
        return 1;
    // The clip was cut to the frame buffer when the GC was made, so the rows copied below stay
    // inside both bitmaps.
    SimRect area = SimRect { g->drawing.x + x, g->drawing.y + y, w, h }.intersected(g->clip);
    size_t rowBytes = static_cast<size_t>(area.width) * m_panel->bytesPerPixel();
    for (int32_t row = area.y; row < area.bottom(); ++row) {
        // At 16 bits and 240 pixels a row, row 2 and column 5 give 2 * 480 + 5 * 2 = byte 970.
        size_t offset = static_cast<size_t>(row) * m_panel->bytesPerRow() + static_cast<size_t>(area.x) * m_panel->bytesPerPixel();
        std::memcpy(m_panel->pixels() + offset, m_frameBuffer->pixels() + offset, rowBytes);
    }
    return 1;
}

// Flushes the whole drawing area; coordinates are relative to the GC, hence the 0, 0.
int32_t SimGraphics::gcFlush(KrtHandle handle)
{
    Gc* g = gc(handle);
    if (!g)
        return 0;
    return gcFlushRect(handle, 0, 0, g->drawing.width, g->drawing.height);
}

// Uses the low 16 bits and keeps the colour as opaque ARGB, so gcFillRect works for both depths.
int32_t SimGraphics::gcSetForeground(KrtHandle handle, uint32_t rgb565)
{
    Gc* g = gc(handle);
    if (!g)
        return 0;
    g->foreground = rgb565ToArgb(static_cast<uint16_t>(rgb565));
    return 1;
}

// Cut twice: to the GC's clip here, and to the bitmap in fill().
int32_t SimGraphics::gcFillRect(KrtHandle handle, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Gc* g = gc(handle);
    if (!g)
        return 0;
    g->bitmap->fill(SimRect { g->drawing.x + x, g->drawing.y + y, w, h }.intersected(g->clip), g->foreground);
    return 1;
}

// Draws a caller's bitmap with its alpha. RGB565 sources count as opaque, and other depths than 16
// and 32 are refused.
int32_t SimGraphics::gcDrawBitmap(KrtHandle handle, int32_t x, int32_t y, const KrtBitmap* bitmap)
{
    Gc* g = gc(handle);
    if (!g || !bitmap || !bitmap->pixels || (bitmap->bitsPerPixel != 16 && bitmap->bitsPerPixel != 32))
        return 0;
    SimRect to = SimRect { g->drawing.x + x, g->drawing.y + y, bitmap->width, bitmap->height }.intersected(g->clip);
    int32_t bytesPerPixel = bitmap->bitsPerPixel / 8;
    for (int32_t row = to.y; row < to.bottom(); ++row) {
        // Subtracting the target position turns a clipped row back into a source row: drawn at y =
        // -3, the first visible row 0 reads source row 3. The record's own bytesPerRow is used
        // because its rows may be padded.
        const uint8_t* line = static_cast<const uint8_t*>(bitmap->pixels)
            + static_cast<size_t>(row - g->drawing.y - y) * bitmap->bytesPerRow;
        for (int32_t column = to.x; column < to.right(); ++column) {
            const uint8_t* p = line + static_cast<size_t>(column - g->drawing.x - x) * bytesPerPixel;
            uint32_t c;
            if (bytesPerPixel == 4)
                std::memcpy(&c, p, 4);
            else {
                uint16_t v;
                std::memcpy(&v, p, 2);
                c = rgb565ToArgb(v);
            }
            uint32_t alpha = c >> 24;
            // Fully transparent pixels leave the target untouched.
            if (!alpha)
                continue;
            // Colours are taken as not premultiplied. A channel of 200 with alpha 128 over 100
            // gives (200 * 128 + 100 * 127) / 255 = 150. The result is stored as opaque.
            if (alpha != 255) {
                uint32_t under = g->bitmap->argb(column, row);
                auto mix = [&](int shift) {
                    uint32_t a = (c >> shift) & 0xFF, b = (under >> shift) & 0xFF;
                    return ((a * alpha + b * (255 - alpha)) / 255) << shift;
                };
                c = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
            g->bitmap->setArgb(column, row, c);
        }
    }
    return 1;
}

// Returns the number of units written without the terminator, or -1 for bad input or a lack of
// room. After -1, dest may hold a part of the text without a terminator.
int32_t SimGraphics::utf8ToUcs2(uint16_t* dest, int32_t destBytes, const char* src)
{
    if (!dest || !src || destBytes < 2)
        return -1;
    // The size is in bytes: 6 bytes hold two units and the terminator, and an odd last byte is
    // unused.
    int32_t capacity = destBytes / 2;
    int32_t count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        // The smallest value that needs this sequence length; a smaller result is an overlong form
        // and is refused below.
        uint32_t min = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, c &= 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, c &= 0x0F, min = 0x800;
        else
            return -1; // four-byte sequences need more than UCS-2; the rest is not UTF-8
        // The string's terminator is not a continuation byte, so a sequence cut short ends here
        // without reading past it. E2 82 AC builds 0x02, then 0x82, then 0x20AC.
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return -1;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Surrogates are refused here as in ucs2ToUtf8, so a unit stands for one character in both
        // directions.
        if (c < min || (c >= 0xD800 && c <= 0xDFFF))
            return -1;
        if (count + 1 >= capacity)
            return -1;
        dest[count++] = static_cast<uint16_t>(c);
        p += extra + 1;
    }
    dest[count] = 0;
    return count;
}

// The counterpart of utf8ToUcs2: returns the bytes written without the terminator, or -1. 0x20AC
// becomes E2 82 AC and needs a buffer of 4 bytes.
int32_t SimGraphics::ucs2ToUtf8(char* dest, int32_t destBytes, const uint16_t* src)
{
    if (!dest || !src || destBytes < 1)
        return -1;
    int32_t count = 0;
    for (; *src; ++src) {
        uint32_t c = *src;
        char bytes[3];
        int n;
        if (c >= 0xD800 && c <= 0xDFFF)
            return -1;
        if (c < 0x80)
            bytes[0] = static_cast<char>(c), n = 1;
        else if (c < 0x800)
            bytes[0] = static_cast<char>(0xC0 | c >> 6), bytes[1] = static_cast<char>(0x80 | (c & 0x3F)), n = 2;
        else
            bytes[0] = static_cast<char>(0xE0 | c >> 12), bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F)), n = 3;
        // Equality fails too, which leaves one byte for the terminator.
        if (count + n >= destBytes)
            return -1;
        std::memcpy(dest + count, bytes, n);
        count += n;
    }
    dest[count] = '\0';
    return count;
}

int32_t SimGraphics::winClose(KrtHandle handle)
{
    return destroyWindow(handle) ? 1 : 0;
}

// Either pointer may be null when the caller needs just one of the sizes.
int32_t SimGraphics::winGetScreenSize(int32_t* width, int32_t* height)
{
    if (width)
        *width = m_frameBuffer->width();
    if (height)
        *height = m_frameBuffer->height();
    return 1;
}

int32_t SimGraphics::winGetRect(KrtHandle handle, int32_t rect[4])
{
    Window* w = window(handle);
    if (!w || !rect)
        return 0;
    rect[0] = w->rect.x;
    rect[1] = w->rect.y;
    rect[2] = w->rect.width;
    rect[3] = w->rect.height;
    return 1;
}

KrtHandle SimGraphics::winGetParent(KrtHandle handle)
{
    Window* w = window(handle);
    return w ? w->parent : KRT_INVALID_HANDLE;
}

int32_t SimGraphics::winIsShown(KrtHandle handle)
{
    Window* w = window(handle);
    return w && w->shown;
}

// Searches from the top of the stack down and passes over hidden windows, which keep their place
// in it.
KrtHandle SimGraphics::winGetTop()
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (m_windows[*it].shown)
            return *it;
    }
    return KRT_INVALID_HANDLE;
}

// Moves the handle to the end of the stack without leaving a second entry, and shows the window if
// it was hidden.
int32_t SimGraphics::winSetTop(KrtHandle handle)
{
    Window* w = window(handle);
    if (!w)
        return 0;
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), handle), m_stack.end());
    m_stack.push_back(handle);
    w->shown = true;
    return 1;
}

// Just marks the window; painting waits for winUpdate. A request to erase stays set until then,
// even if a later call passes 0.
int32_t SimGraphics::winInvalidate(KrtHandle handle, int32_t erase)
{
    Window* w = window(handle);
    if (!w)
        return 0;
    w->invalid = true;
    w->erase = w->erase || erase;
    return 1;
}

// Does nothing for a window that is not invalid. Erasing whitens the frame buffer, so the panel
// shows it after a flush.
int32_t SimGraphics::winUpdate(KrtHandle handle)
{
    Window* w = window(handle);
    if (!w)
        return 0;
    if (!w->invalid)
        return 1;
    if (w->erase)
        m_frameBuffer->fill(w->rect, 0xFFFFFFFF);
    // The marks are cleared before the handler runs, so an invalidation made while painting
    // survives for the next update.
    w->invalid = false;
    w->erase = false;
    w->updateCount++;
    if (w->paint) {
        // The handler is called through a copy, because it may destroy its window or replace
        // w->paint while it runs; w is not used afterwards.
        auto paint = w->paint;
        paint(handle);
    }
    return 1;
}

int32_t SimGraphics::winSetStyle(KrtHandle handle, uint32_t style)
{
    Window* w = window(handle);
    if (!w)
        return 0;
    w->style = style;
    return 1;
}

uint32_t SimGraphics::winGetStyle(KrtHandle handle)
{
    Window* w = window(handle);
    return w ? w->style : 0;
}

// Refuses negative sizes but accepts negative positions. It neither invalidates the window nor
// updates the clips of its GCs.
int32_t SimGraphics::winSetRect(KrtHandle handle, const int32_t rect[4])
{
    Window* w = window(handle);
    if (!w || !rect || rect[2] < 0 || rect[3] < 0)
        return 0;
    w->rect = rectOf(rect);
    return 1;
}

int32_t SimGraphics::winGetKind(KrtHandle handle)
{
    Window* w = window(handle);
    return w ? w->kind : 0;
}

int32_t SimGraphics::winIsValid(KrtHandle handle)
{
    return window(handle) ? 1 : 0;
}

namespace {

    // Without a live Platform the service answers as a display with no windows.
    SimGraphics& gfx()
    {
        static SimGraphics none;
        Platform* platform = Platform::current();
        SimGraphics* live = platform ? platform->find<SimGraphics>() : nullptr;
        return live ? *live : none;
    }

    // Entries start out null, and those assigned below are lambdas without captures, which convert
    // to plain function pointers.
    const KrtGraphicsService kTable = [] {
        KrtGraphicsService t {};
        t.GcCreateMem = [](KrtHandle win, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bpp) {
            return gfx().gcCreateMem(win, x, y, w, h, bpp);
        };
        t.GcCreateClient = [](KrtHandle win) { return gfx().gcCreateClient(win); };
        t.GcCreateClientRect = [](KrtHandle win, int32_t x, int32_t y, int32_t w, int32_t h) {
            return gfx().gcCreateClientRect(win, x, y, w, h);
        };
        t.GcDelete = [](KrtHandle gc) { return gfx().gcDelete(gc); };
        t.GcGetInfo = [](KrtHandle gc, KrtGCInfo* info) { return gfx().gcGetInfo(gc, info); };
        t.GcGetKind = [](KrtHandle gc) { return gfx().gcGetKind(gc); };
        t.GcGetPixels = [](KrtHandle gc, void** pixels) { return gfx().gcGetPixels(gc, pixels); };
        t.GcBitBlt = [](KrtHandle dst, int32_t dx, int32_t dy, KrtHandle src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
            return gfx().gcBitBlt(dst, dx, dy, src, sx, sy, w, h);
        };
        t.GcFlush = [](KrtHandle gc) { return gfx().gcFlush(gc); };
        t.GcFlushRect = [](KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h) { return gfx().gcFlushRect(gc, x, y, w, h); };
        t.GcSetForeground = [](KrtHandle gc, uint32_t c) { return gfx().gcSetForeground(gc, c); };
        t.GcFillRect = [](KrtHandle gc, int32_t x, int32_t y, int32_t w, int32_t h) { return gfx().gcFillRect(gc, x, y, w, h); };
        t.GcDrawBitmap = [](KrtHandle gc, int32_t x, int32_t y, const KrtBitmap* b) { return gfx().gcDrawBitmap(gc, x, y, b); };
        t.Utf8ToUcs2 = &SimGraphics::utf8ToUcs2;
        t.Ucs2ToUtf8 = &SimGraphics::ucs2ToUtf8;
        // Just the window handle matters here; the other four arguments are accepted for the
        // signature and dropped.
        t.WinClose = [](KrtHandle win, int32_t, int32_t, const char*, int32_t) { return gfx().winClose(win); };
        t.WinGetScreenSize = [](int32_t* w, int32_t* h) { return gfx().winGetScreenSize(w, h); };
        t.WinGetRect = [](KrtHandle win, int32_t r[4]) { return gfx().winGetRect(win, r); };
        t.WinGetParent = [](KrtHandle win) { return gfx().winGetParent(win); };
        t.WinIsShown = [](KrtHandle win) { return gfx().winIsShown(win); };
        t.WinGetTop = []() { return gfx().winGetTop(); };
        t.WinSetTop = [](KrtHandle win) { return gfx().winSetTop(win); };
        t.WinInvalidate = [](KrtHandle win, int32_t erase) { return gfx().winInvalidate(win, erase); };
        t.WinUpdate = [](KrtHandle win) { return gfx().winUpdate(win); };
        t.WinSetStyle = [](KrtHandle win, uint32_t s) { return gfx().winSetStyle(win, s); };
        t.WinGetStyle = [](KrtHandle win) { return gfx().winGetStyle(win); };
        t.WinSetRect = [](KrtHandle win, const int32_t r[4]) { return gfx().winSetRect(win, r); };
        t.WinGetKind = [](KrtHandle win) { return gfx().winGetKind(win); };
        t.WinIsValid = [](KrtHandle win) { return gfx().winIsValid(win); };
        return t;
    }();

} // namespace

// The table has static storage, so callers may keep the pointer.
const KrtGraphicsService* SimGraphics::serviceTable()
{
    return &kTable;
}

} // namespace krtsim
