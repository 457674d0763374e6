/*
 * Represents a mouse cursor as one small number and declares shared cursor objects for the common
 * shapes. Callers take a shared object by reference, or build a Cursor from a number, and drawing
 * code reads that number back through type().
 */
#pragma once

#include <cstdint>

namespace WebCore {

// A mouse cursor by its type; the graphics port decides how each type is drawn.
class Cursor {
public:
    // The numbers are explicit and leave gaps after 20 and 26, so a value below the highest is not
    // necessarily a listed type.
    enum Type : uint8_t {
        Pointer = 0,
        Cross = 1,
        Hand = 2,
        Move = 3,
        IBeam = 4,
        Wait = 5,
        Help = 6,
        EastResize = 7,
        NorthResize = 8,
        NorthEastResize = 9,
        NorthWestResize = 10,
        SouthResize = 11,
        SouthEastResize = 12,
        SouthWestResize = 13,
        WestResize = 14,
        NorthSouthResize = 15,
        EastWestResize = 16,
        NorthEastSouthWestResize = 17,
        NorthWestSouthEastResize = 18,
        ColumnResize = 19,
        RowResize = 20,
        VerticalText = 24,
        Cell = 25,
        // Inside this class the name means the enumerator and hides the ContextMenu class.
        ContextMenu = 26,
        Progress = 31,
        NotAllowed = 32,
    };

    // Any 8-bit value is stored unchecked, listed or not. A larger integer is cut to 8 bits first:
    // 300 becomes 44. Being explicit, it keeps a plain number from turning into a cursor
    // unnoticed.
    explicit Cursor(uint8_t type = Pointer)
        : m_type(type)
    {
    }
    // Returns the raw number instead of Type, so a switch over it needs a default case for
    // unlisted values.
    uint8_t type() const { return m_type; }

private:
    uint8_t m_type;
};

// Each answers the same object on every call (port).
const Cursor& pointerCursor();
const Cursor& crossCursor();
const Cursor& handCursor();
const Cursor& moveCursor();
const Cursor& iBeamCursor();
const Cursor& waitCursor();
const Cursor& helpCursor();
const Cursor& eastResizeCursor();
const Cursor& northResizeCursor();
const Cursor& northEastResizeCursor();
const Cursor& northWestResizeCursor();
const Cursor& southResizeCursor();
const Cursor& southEastResizeCursor();
const Cursor& southWestResizeCursor();
const Cursor& westResizeCursor();
const Cursor& northSouthResizeCursor();
const Cursor& eastWestResizeCursor();
const Cursor& northEastSouthWestResizeCursor();
const Cursor& northWestSouthEastResizeCursor();
const Cursor& columnResizeCursor();
const Cursor& rowResizeCursor();
// The panning cursors have no enumerator in Cursor::Type.
const Cursor& middlePanningCursor();
const Cursor& eastPanningCursor();
const Cursor& northPanningCursor();
const Cursor& northEastPanningCursor();
const Cursor& northWestPanningCursor();
const Cursor& southPanningCursor();
const Cursor& southEastPanningCursor();
const Cursor& southWestPanningCursor();
const Cursor& westPanningCursor();
const Cursor& verticalTextCursor();
const Cursor& cellCursor();
const Cursor& contextMenuCursor();
const Cursor& progressCursor();
const Cursor& notAllowedCursor();
// From here to the end, too, the cursors have no matching enumerator.
const Cursor& aliasCursor();
const Cursor& copyCursor();
const Cursor& noneCursor();
const Cursor& noDropCursor();
const Cursor& zoomInCursor();
const Cursor& zoomOutCursor();
const Cursor& grabCursor();
const Cursor& grabbingCursor();

} // namespace WebCore
