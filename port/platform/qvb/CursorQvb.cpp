/*
 * Gives the engine its named cursors as shared constant objects. A macro writes one function for
 * each cursor that has a type of its own here, and that function keeps its object in a
 * function-local static. The functions after those hold no object and forward to pointerCursor(),
 * so their result is the very same object as the pointer.
 */
#include "engine/platform/Cursor.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// Each cursor is made once, on first use.
#define DEFINE_CURSOR(function, type)     \
    const Cursor& function()              \
    {                                     \
        static const Cursor cursor(type); \
        return cursor;                    \
    }

// The reference stays good after the call because the static lives until the program ends. Two
// functions given the same type still hold separate objects: eastResizeCursor() and
// eastPanningCursor() both use Cursor::EastResize but return different addresses.
DEFINE_CURSOR(pointerCursor, Cursor::Pointer)
DEFINE_CURSOR(crossCursor, Cursor::Cross)
DEFINE_CURSOR(handCursor, Cursor::Hand)
DEFINE_CURSOR(moveCursor, Cursor::Move)
DEFINE_CURSOR(iBeamCursor, Cursor::IBeam)
DEFINE_CURSOR(waitCursor, Cursor::Wait)
DEFINE_CURSOR(helpCursor, Cursor::Help)
DEFINE_CURSOR(eastResizeCursor, Cursor::EastResize)
DEFINE_CURSOR(northResizeCursor, Cursor::NorthResize)
DEFINE_CURSOR(northEastResizeCursor, Cursor::NorthEastResize)
DEFINE_CURSOR(northWestResizeCursor, Cursor::NorthWestResize)
DEFINE_CURSOR(southResizeCursor, Cursor::SouthResize)
DEFINE_CURSOR(southEastResizeCursor, Cursor::SouthEastResize)
DEFINE_CURSOR(southWestResizeCursor, Cursor::SouthWestResize)
DEFINE_CURSOR(westResizeCursor, Cursor::WestResize)
DEFINE_CURSOR(northSouthResizeCursor, Cursor::NorthSouthResize)
DEFINE_CURSOR(eastWestResizeCursor, Cursor::EastWestResize)
DEFINE_CURSOR(northEastSouthWestResizeCursor, Cursor::NorthEastSouthWestResize)
DEFINE_CURSOR(northWestSouthEastResizeCursor, Cursor::NorthWestSouthEastResize)
DEFINE_CURSOR(columnResizeCursor, Cursor::ColumnResize)
DEFINE_CURSOR(rowResizeCursor, Cursor::RowResize)
DEFINE_CURSOR(middlePanningCursor, Cursor::RowResize)
DEFINE_CURSOR(eastPanningCursor, Cursor::EastResize)
DEFINE_CURSOR(northPanningCursor, Cursor::NorthResize)
DEFINE_CURSOR(northEastPanningCursor, Cursor::NorthEastResize)
DEFINE_CURSOR(northWestPanningCursor, Cursor::NorthWestResize)
DEFINE_CURSOR(southPanningCursor, Cursor::SouthResize)
DEFINE_CURSOR(southEastPanningCursor, Cursor::SouthEastResize)
DEFINE_CURSOR(southWestPanningCursor, Cursor::SouthWestResize)
DEFINE_CURSOR(westPanningCursor, Cursor::WestResize)
DEFINE_CURSOR(verticalTextCursor, Cursor::VerticalText)
DEFINE_CURSOR(cellCursor, Cursor::Cell)
DEFINE_CURSOR(contextMenuCursor, Cursor::ContextMenu)
DEFINE_CURSOR(progressCursor, Cursor::Progress)
DEFINE_CURSOR(notAllowedCursor, Cursor::NotAllowed)

// Kinds the handset has no cursor for show the pointer.
const Cursor& aliasCursor() { return pointerCursor(); }

// Forwarding keeps one pointer object, so comparing addresses cannot tell this cursor from
// pointerCursor().
const Cursor& copyCursor() { return pointerCursor(); }

// A request for no cursor also yields the pointer, so callers cannot hide it this way.
const Cursor& noneCursor() { return pointerCursor(); }

const Cursor& noDropCursor() { return pointerCursor(); }

const Cursor& zoomInCursor() { return pointerCursor(); }

const Cursor& zoomOutCursor() { return pointerCursor(); }

// Unlike the plain forwards above, this fallback also reports itself through notImplemented().
const Cursor& grabCursor()
{
    notImplemented();
    return pointerCursor();
}

// The once-flag here is separate from the one in grabCursor(), so each of the two can be logged.
const Cursor& grabbingCursor()
{
    notImplemented();
    return pointerCursor();
}

} // namespace WebCore
