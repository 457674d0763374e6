/*
 * Keeps three cursor pictures and the current cursor type in static state and paints the matching
 * picture onto a screen graphics context. Loading fills a table from type to picture that
 * drawCursor reads; before loading and after unloading its entries are null and nothing is drawn.
 * Drawing and refreshing are separate steps: refreshCursorRect flushes the given area of the
 * screen context.
 */
#include "port/platform/graphics/Sgl/CursorSgl.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "platform/QVBalGraphics.h"
#include "port/platform/sgl/PlatformGraphicsContext.h"
#include "port/platform/sgl/PlatformImageSgl.h"
#include "sgl/SglBitmap.h"
#include "sgl/SglCanvas.h"

#include <memory>

namespace WebCore {

struct CursorImages {
    SglBitmap arrow;
    SglBitmap iBeam;
    SglBitmap hand;
    // Points into the three bitmaps of this same struct and owns nothing.
    const SglBitmap* byType[CursorSgl::s_typeCount] {};
    bool loaded { false };
};

static CursorImages& images()
{
    // Allocated once and never deleted, so it stays usable during static destruction.
    static CursorImages* s_images = new CursorImages;
    return *s_images;
}

static Cursor::Type s_currentType = Cursor::Pointer;

void CursorSgl::loadCursorImages()
{
    CursorImages& cursors = images();
    loadResourceImage("qvb_arrow_cursor.png", &cursors.arrow);
    loadResourceImage("qvb_ibeam_cursor.png", &cursors.iBeam);
    loadResourceImage("qvb_hand_cursor.png", &cursors.hand);
    // Every type gets the arrow first; the two exceptions must be set after this loop or it would
    // overwrite them.
    for (const SglBitmap*& entry : cursors.byType)
        entry = &cursors.arrow;
    cursors.byType[Cursor::IBeam] = &cursors.iBeam;
    cursors.byType[Cursor::Hand] = &cursors.hand;
    cursors.loaded = true;
}

void CursorSgl::unloadCursorImages()
{
    CursorImages& cursors = images();
    for (const SglBitmap*& entry : cursors.byType)
        entry = nullptr;
    cursors.arrow.reset();
    cursors.iBeam.reset();
    cursors.hand.reset();
    cursors.loaded = false;
}

bool CursorSgl::cursorImagesLoaded() { return images().loaded; }

void CursorSgl::setCurrentCursor(const Cursor& cursor) { s_currentType = static_cast<Cursor::Type>(cursor.type()); }

Cursor::Type CursorSgl::currentCursorType() { return s_currentType; }

bool CursorSgl::drawCursor(const IntRect& cursorRect, int32_t screenGC, const IntRect& clip)
{
    CursorImages& cursors = images();
    // The bound keeps a type beyond the table from indexing past its end.
    const SglBitmap* picture = s_currentType < s_typeCount ? cursors.byType[s_currentType] : nullptr;
    if (!picture || picture->empty())
        return false;
    // The screen may be 16 or 32 bits deep: the context takes the screen's own format.
    int bitsPerPixel = 0;
    if (!QVBalGetGCBitsPerPixel(screenGC, &bitsPerPixel))
        return false;
    // Any depth other than 32 is treated as RGB565.
    int format = bitsPerPixel == 32 ? PlatformGraphicsContext::ARGB8888 : PlatformGraphicsContext::RGB565;
    PlatformGraphicsContext* platformContext = PlatformGraphicsContext::createForPlatformGC(screenGC, true, format);
    if (!platformContext)
        return false;
    bool drawn = false;
    {
        // This inner scope ends the GraphicsContext before the platform context it draws through
        // is destroyed.
        GraphicsContext context(platformContext);
        if (!context.paintingDisabled()) {
            context.save();
            if (!clip.isEmpty())
                context.clip(FloatRect(clip));
            SglPaint paint;
            // With the rectangle's right at 130 and bottom at 90, the 24 by 24 picture starts at
            // 106, 66.
            context.canvas()->drawBitmap(*picture, cursorRect.right() - cursorWidth(), cursorRect.bottom() - cursorHeight(), &paint);
            context.restore();
            drawn = true;
        }
    }
    PlatformGraphicsContext::destroy(platformContext);
    return drawn;
}

void CursorSgl::refreshCursorRect(const IntRect& cursorRect, int32_t screenGC)
{
    QVBalFlushGCRect(screenGC, cursorRect.x(), cursorRect.y(), cursorRect.width(), cursorRect.height());
}

} // namespace WebCore
