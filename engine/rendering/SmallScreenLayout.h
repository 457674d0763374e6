#pragma once

#include "engine/rendering/RenderObject.h"

#include "engine/wtf/String.h"

#include <litehtml.h>

namespace WebCore {

class Document;
class Element;
class RenderView;

// The small-screen layout: the rules that fit a page to the width of a narrow screen, applied by
// the render step while the document's small-screen mode is on.
class SmallScreenLayout {
public:
    // Words longer than this are cut into pieces of wordPiece characters, so that a line can
    // break inside them.
    static constexpr unsigned longWord = 16;
    static constexpr unsigned wordPiece = 8;

    // Applies the rules to the styles of a built tree, after the author styles and before the
    // styles are parsed.
    static void applyStyles(RenderView&, litehtml::element& root);
    // Makes every table laid out as wide as the screen or its container remember the block
    // display; true when one did (the tree must be built again).
    static bool rememberWideTables(Document&, int width);
    // Sizes a replaced box for the screen: an image given a tiny width takes its picture's,
    // small decorations disappear, wide images shrink. picture is the decoded size (0 unknown).
    static void fitReplaced(const Element&, RenderObject::Kind, litehtml::position& box, int maxWidth, const litehtml::size& picture);
    // Sizes a frame or iframe box to the contents of its document: frames of a frame set stand
    // in one column as tall as their contents, an iframe of another site collapses.
    static void fitFrame(const Element&, litehtml::position& box, int maxWidth, int viewportHeight);
    // Text made only of spaces and no-break spaces takes no room, as white space.
    static bool isWhiteSpaceOnly(const UChar*, unsigned length);
    // The text colour moved away from a background it would hardly show on.
    static litehtml::web_color correctedTextColor(litehtml::web_color text, litehtml::web_color background);
    // The width of the html box of a page in a messenger control: the control's width at its
    // zoom less a margin; 0 for other controls, frames inside the page and unknown widths.
    static int messengerRootWidth(const Document&);
    // The main frame's zoom factor (1 without a frame).
    static float zoomFactor(const Document&);
};

} // namespace WebCore
