#include "engine/rendering/SmallScreenLayout.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLFrameSetElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/graphics/Color.h"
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

// Whether an iframe's source, as written, names another site than the document holding it.
static bool isForeignFrame(const Element& frame)
{
    std::string src = frame.getAttribute(srcAttr).string().utf8String();
    if (src.find("http://") == std::string::npos)
        return false;
    std::string domain = frame.document()->domain().utf8String();
    return src.find(domain) == std::string::npos;
}

// The colours a text inherits: its own and the background it is drawn on.
struct TextColors {
    litehtml::web_color text;
    litehtml::web_color background;
};

// A property declared on the element itself (its style attribute first, which litehtml applies
// only when it parses the styles), or null.
static std::string declaredValue(litehtml::element& element, const char* property)
{
    litehtml::style inlineStyle;
    if (const char* attribute = element.get_attr("style"))
        inlineStyle.add(attribute, nullptr, &element);
    const char* value = inlineStyle.get_property(property);
    if (!value)
        value = element.get_style_property(property, false, nullptr);
    return value ? value : "";
}

// A colour declared on the element itself, or fallback.
static litehtml::web_color declaredColor(litehtml::element& element, const char* property, litehtml::web_color fallback, litehtml::document_container* container)
{
    std::string declared = declaredValue(element, property);
    const char* value = declared.c_str();
    if (!*value || !strcmp(value, "inherit"))
        return fallback;
    litehtml::web_color color = litehtml::web_color::from_string(value, container);
    return color.alpha ? color : fallback;
}

// Text that would hardly show on its background is given a readable colour.
static TextColors correctTextColor(RenderView& view, litehtml::element& element, const TextColors& inherited)
{
    TextColors colors;
    colors.text = declaredColor(element, "color", inherited.text, &view.container());
    colors.background = declaredColor(element, "background-color", inherited.background, &view.container());
    litehtml::web_color corrected = SmallScreenLayout::correctedTextColor(colors.text, colors.background);
    if (corrected.red == colors.text.red && corrected.green == colors.text.green && corrected.blue == colors.text.blue)
        return colors;
    char declaration[32];
    // Important, so that the style attribute parsed later does not undo it.
    snprintf(declaration, sizeof(declaration), "color: #%02x%02x%02x !important", corrected.red, corrected.green, corrected.blue);
    element.add_style(declaration, "");
    colors.text = corrected;
    return colors;
}

// Frames of a frame set stand one under another, a border of the frame set's thickness
// between two of them.
static void stackFrame(litehtml::element& element, const Element& frame)
{
    Node* parent = frame.parentNode();
    if (!parent || !parent->hasTagName(framesetTag))
        return;
    element.add_style("display: block; float: none", "");
    int border = static_cast<const HTMLFrameSetElement*>(parent)->border();
    bool last = true;
    for (Node* n = frame.nextSibling(); n && last; n = n->nextSibling())
        last = !n->hasTagName(frameTag) && !n->hasTagName(framesetTag);
    if (last || border <= 0)
        return;
    element.add_style("border-bottom: " + std::to_string(border) + "px solid #808080", "");
}

// A hidden element shows as a block and remembers it, so that a later change of its display
// alone (a script hiding it again, say) leaves it where it stands. Tables keep their own rule,
// iframes stay hidden.
static bool showsAsRememberedBlock(litehtml::element& element, Element& e)
{
    if (e.hasTagName(tableTag) || isTablePart(e) || e.hasTagName(iframeTag))
        return !strcmp(element.get_style_property("display", false, "inline"), "none") && !e.hasTagName(iframeTag);
    if (e.rememberedDisplay() == Element::RememberedDisplayBlock)
        return true;
    if (declaredValue(element, "display") != "none")
        return false;
    e.setRememberedDisplay(Element::RememberedDisplayBlock);
    return true;
}

static void applyElementStyles(RenderView& view, litehtml::element& element, bool inBlockTable, const TextColors& inherited)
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
        if (!inBlockTable)
            element.add_style("border-spacing: 0", "");
    }
    bool replaced = renderer->kind() != RenderObject::Block;
    if (inBlockTable && (e->hasTagName(tableTag) || isTablePart(*e)))
        element.add_style("display: block; width: auto; min-width: 0", "");
    else if (showsAsRememberedBlock(element, *e))
        element.add_style("display: block !important; width: auto; min-width: 0", "");
    else if (isBlockDisplay(display) && !replaced)
        element.add_style("width: auto; min-width: 0; float: none", "");
    if (!replaced)
        narrowSpacing(element);
    if (e->hasTagName(preTag))
        element.add_style("white-space: pre-wrap", "");
    if (e->hasTagName(frameTag))
        stackFrame(element, *e);
    if (e->hasTagName(iframeTag) && isForeignFrame(*e))
        element.add_style("border: 0 !important; margin: 0 !important", "");
    TextColors colors = correctTextColor(view, element, inherited);
    for (size_t i = 0; i < element.get_children_count(); ++i)
        applyElementStyles(view, *element.get_child(static_cast<int>(i)), inBlockTable, colors);
}

void SmallScreenLayout::applyStyles(RenderView& view, litehtml::element& root)
{
    TextColors page { litehtml::web_color(0, 0, 0), litehtml::web_color(0xFF, 0xFF, 0xFF) };
    applyElementStyles(view, root, false, page);
}

litehtml::web_color SmallScreenLayout::correctedTextColor(litehtml::web_color text, litehtml::web_color background)
{
    auto differenceSquared = [](const Color& a, const Color& b) {
        int red = a.red() - b.red();
        int green = a.green() - b.green();
        int blue = a.blue() - b.blue();
        return red * red + green * green + blue * blue;
    };
    Color color(text.red, text.green, text.blue);
    // Colours nearer than one full channel apart are too close to read.
    if (differenceSquared(color, Color(background.red, background.green, background.blue)) > 255 * 255)
        return text;
    Color white(0xFF, 0xFF, 0xFF);
    Color black(0, 0, 0);
    Color corrected = differenceSquared(color, white) < differenceSquared(color, black) ? color.dark() : color.light();
    return litehtml::web_color(corrected.red(), corrected.green(), corrected.blue(), text.alpha);
}

bool SmallScreenLayout::isWhiteSpaceOnly(const UChar* characters, unsigned length)
{
    for (unsigned i = 0; i < length; ++i) {
        UChar c = characters[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0xA0)
            return false;
    }
    return true;
}

float SmallScreenLayout::zoomFactor(const Document& document)
{
    Frame* frame = document.frame();
    Page* page = frame ? frame->page() : nullptr;
    Frame* main = page ? page->mainFrame() : nullptr;
    return main ? main->zoomFactor() / 100.0f : 1.0f;
}

int SmallScreenLayout::messengerRootWidth(const Document& document)
{
    Frame* frame = document.frame();
    Page* page = frame ? frame->page() : nullptr;
    ChromeClient* chrome = page ? page->chromeClient() : nullptr;
    if (!chrome || page->mainFrame() != frame || chrome->controlType() != 2)
        return 0;
    float zoom = chrome->getZoomFactor();
    if (zoom <= 0)
        zoom = 1;
    return std::max(0, static_cast<int>(chrome->controlWidth() / zoom - 7.0f));
}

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
// small icon that says nothing without its alternative text (sizes at a zoom of scale).
static bool isDecoration(const Element& element, int width, int height, float scale)
{
    if (width <= 9 * scale && height <= 9 * scale)
        return true;
    if (width < 5 * scale || height < 5 * scale)
        return true;
    return (width <= 28 * scale || height <= 15 * scale) && !element.hasAttribute(altAttr);
}

void SmallScreenLayout::fitReplaced(const Element& element, RenderObject::Kind kind, litehtml::position& box, int maxWidth, const litehtml::size& picture)
{
    if (kind != RenderObject::Image)
        return;
    float scale = zoomFactor(*element.document());
    // A width squeezed to a few pixels is a layout trick, not the picture's size.
    if (box.width <= 5 * scale && picture.width > 0 && picture.height > 0) {
        box.width = box.height > 0 ? static_cast<int>(static_cast<int64_t>(box.height) * picture.width / picture.height) : picture.width;
        if (box.height <= 0)
            box.height = picture.height;
    }
    if (element.hasTagName(inputTag))
        return;
    Node* parent = element.parentNode();
    bool inLink = parent && parent->hasTagName(aTag);
    if (!inLink && isDecoration(element, box.width, box.height, scale)) {
        box.width = 0;
        box.height = 0;
        return;
    }
    if (maxWidth <= 0 || box.width <= maxWidth)
        return;
    box.height = static_cast<int>(static_cast<int64_t>(box.height) * maxWidth / box.width);
    box.width = maxWidth;
}

void SmallScreenLayout::fitFrame(const Element& element, litehtml::position& box, int maxWidth, int viewportHeight)
{
    bool isFrame = element.hasTagName(frameTag);
    if (!isFrame && isForeignFrame(element)) {
        box.width = 0;
        box.height = 0;
        return;
    }
    Document* content = static_cast<const HTMLFrameOwnerElement&>(element).contentDocument();
    RenderView* contentView = content ? content->renderView() : nullptr;
    int contentsHeight = contentView ? contentView->contentsHeight() : 0;
    if (isFrame) {
        Node* parent = element.parentNode();
        if (!parent || !parent->hasTagName(framesetTag))
            return;
        const auto* frameset = static_cast<const HTMLFrameSetElement*>(parent);
        size_t cells = std::max<size_t>(1, frameset->rowLengths().size()) * std::max<size_t>(1, frameset->colLengths().size());
        box.width = maxWidth;
        box.height = std::max(1, contentsHeight > 0 ? contentsHeight : static_cast<int>(viewportHeight / cells));
        return;
    }
    // An iframe with no room of its own is left as it is.
    if (box.width <= 0 || box.height <= 0 || !contentView)
        return;
    int contentsWidth = contentView->contentsWidth();
    int lineHeight = contentView->contentsLineHeight();
    if (maxWidth <= 0 || contentsWidth <= 0)
        return;
    box.width = maxWidth;
    // Contents wider than the screen flow again at its width: a line of them per screen width,
    // and two more lines.
    int reflowed = lineHeight * (contentsWidth / maxWidth + 2);
    box.height = std::max(contentsHeight, reflowed);
}

} // namespace WebCore
