#pragma once

#include "engine/platform/Cursor.h"
#include "engine/platform/graphics/IntRect.h"

#include <cstdint>

namespace WebCore {

// The cursor pictures the virtual cursor is drawn with: arrow, I-beam and hand, chosen by the
// type of the current cursor (every type shows the arrow except the I-beam and the hand).
class CursorSgl {
public:
    static const int s_typeCount = 34;

    // Loads or frees the three pictures (with the browser control's creation and destruction).
    static void loadCursorImages();
    static void unloadCursorImages();
    static bool cursorImagesLoaded();

    static void setCurrentCursor(const Cursor&);
    static Cursor::Type currentCursorType();

    // Draws the current cursor's picture with its bottom right at the bottom right of
    // cursorRect on the screen's graphics context, within clip when clip is not empty, at
    // the depth of the screen. False when nothing could be drawn.
    static bool drawCursor(const IntRect& cursorRect, int32_t screenGC, const IntRect& clip);
    // Shows the window area of cursorRect on the display.
    static void refreshCursorRect(const IntRect& cursorRect, int32_t screenGC);

    static int cursorWidth() { return 24; }
    static int cursorHeight() { return 24; }
    static int cursorBottomInset() { return 8; }
    static int cursorRightInset() { return 4; }
};

} // namespace WebCore
