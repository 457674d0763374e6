#include "engine/rendering/SmallScreenLayout.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/rendering/RenderView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace WebCore {

using namespace HTMLNames;

static bool isTablePart(const Element& element)
{
    return element.hasTagName(tbodyTag) || element.hasTagName(theadTag) || element.hasTagName(tfootTag) || element.hasTagName(trTag)
        || element.hasTagName(tdTag) || element.hasTagName(thTag) || element.hasTagName(captionTag);
}

static bool isBlockDisplay(const char* display) { return display && (!strcmp(display, "block") || !strcmp(display, "list-item")); }

// The number of a CSS length and its unit; false when the value is no number.
static bool parseLength(const char* value, double& length, const char*& unit)
{
    if (!value)
        return false;
    char* end = nullptr;
    length = strtod(value, &end);
    unit = end;
    return end != value;
}

// A length given in pixels (or without a unit), or -1.
static double pixelLength(const char* value)
{
    double length = 0;
    const char* unit = nullptr;
    if (!parseLength(value, length, unit) || (*unit && strcmp(unit, "px")))
        return -1;
    return length;
}

// Whether a horizontal margin or padding is wider than a narrow screen can give: more than
// 24 pixels (or 10 percent).
static bool isWideSpacing(const char* value)
{
    double length = 0;
    const char* unit = nullptr;
    if (!parseLength(value, length, unit))
        return false;
    return strcmp(unit, "%") ? length > 24 : length > 10;
}

static void narrowSpacing(litehtml::element& element)
{
    static const char* const sides[] = { "margin-left", "margin-right", "padding-left", "padding-right" };
    for (const char* side : sides) {
        if (isWideSpacing(element.get_style_property(side, false, nullptr)))
            element.add_style(std::string(side) + ": 0", "");
    }
}

static void applyElementStyles(RenderView& view, litehtml::element& element, bool inBlockTable)
{
    RenderObject* renderer = view.rendererFor(&element);
    Node* node = renderer ? renderer->node() : nullptr;
    if (!node || !node->isElementNode())
        return;
    auto* e = static_cast<Element*>(node);
    const char* display = element.get_style_property("display", false, "inline");
    if (e->hasTagName(tableTag)) {
        // A table given a width of the screen or more is known to be too wide before its layout.
        if (e->rememberedDisplay() == Element::RememberedDisplayNone && pixelLength(element.get_style_property("width", false, nullptr)) >= view.layoutWidth())
            e->setRememberedDisplay(Element::RememberedDisplayBlock);
        inBlockTable = e->rememberedDisplay() == Element::RememberedDisplayBlock;
    }
    bool replaced = renderer->kind() != RenderObject::Block;
    if ((inBlockTable && (e->hasTagName(tableTag) || isTablePart(*e))) || (!strcmp(display, "none") && !e->hasTagName(iframeTag)))
        element.add_style("display: block; width: auto; min-width: 0", "");
    else if (isBlockDisplay(display) && !replaced)
        element.add_style("width: auto; min-width: 0; float: none", "");
    if (!replaced)
        narrowSpacing(element);
    if (e->hasTagName(preTag))
        element.add_style("white-space: pre-wrap", "");
    for (size_t i = 0; i < element.get_children_count(); ++i)
        applyElementStyles(view, *element.get_child(static_cast<int>(i)), inBlockTable);
}

void SmallScreenLayout::applyStyles(RenderView& view, litehtml::element& root) { applyElementStyles(view, root, false); }

bool SmallScreenLayout::rememberWideTables(Document& document, int width)
{
    bool remembered = false;
    for (Node* n = document.documentElement(); n; n = n->traverseNextNode()) {
        if (!n->hasTagName(tableTag) || !n->renderer() || !n->renderer()->element())
            continue;
        auto* table = static_cast<Element*>(n);
        if (table->rememberedDisplay() != Element::RememberedDisplayNone)
            continue;
        // A table that takes all the room its container gives would be wider with more.
        litehtml::element* element = n->renderer()->element();
        litehtml::element::ptr container = element->parent();
        int room = container ? std::min(width, container->get_placement().width) : width;
        if (element->get_placement().width < room)
            continue;
        table->setRememberedDisplay(Element::RememberedDisplayBlock);
        remembered = true;
    }
    return remembered;
}

// Whether an image is a decoration too small to read on the screen: tiny, a thin rule, or a
// small icon that says nothing without its alternative text.
static bool isDecoration(const Element& element, int width, int height)
{
    if (width <= 9 && height <= 9)
        return true;
    if (width < 5 || height < 5)
        return true;
    return (width <= 28 || height <= 15) && !element.hasAttribute(altAttr);
}

void SmallScreenLayout::fitReplaced(const Element& element, RenderObject::Kind kind, litehtml::position& box, int maxWidth)
{
    if (kind != RenderObject::Image || element.hasTagName(inputTag))
        return;
    Node* parent = element.parentNode();
    bool inLink = parent && parent->hasTagName(aTag);
    if (!inLink && isDecoration(element, box.width, box.height)) {
        box.width = 0;
        box.height = 0;
        return;
    }
    if (maxWidth <= 0 || box.width <= maxWidth)
        return;
    box.height = static_cast<int>(static_cast<int64_t>(box.height) * maxWidth / box.width);
    box.width = maxWidth;
}

} // namespace WebCore
