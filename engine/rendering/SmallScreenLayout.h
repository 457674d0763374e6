#pragma once

#include "engine/rendering/RenderObject.h"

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
    // Sizes a replaced box for the screen: small decorations disappear, wide images shrink.
    static void fitReplaced(const Element&, RenderObject::Kind, litehtml::position& box, int maxWidth);
};

} // namespace WebCore
