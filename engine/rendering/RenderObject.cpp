/*
 * Answers questions about a DOM node's place and style from litehtml's layout tree. A box has a
 * layout element of its own, while a text node has a list of pieces, one element each with its
 * range in the text, and takes its style from the first piece's parent. Geometry rests on
 * lineBoxes, which needs a finished layout; the bounding box and repaint are built on it.
 * rectsForRange measures parts of a text with the fonts RenderContainer created.
 */
#include "engine/rendering/RenderObject.h"

#include "engine/dom/CharacterData.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderContainer.h"
#include "engine/rendering/RenderView.h"

#include <litehtml.h>

#include <el_text.h>

namespace WebCore {

static IntRect toIntRect(const litehtml::position& p) { return IntRect(p.x, p.y, p.width, p.height); }

static IntRect borderBox(const litehtml::element& el)
{
    litehtml::position p = el.get_placement();
    // The placement is the content box, so padding and border are added on each side. Content at x
    // 20 that is 100 wide, with 5 of padding and 1 of border, gives x 14 and a width of 112.
    return IntRect(p.x - el.padding_left() - el.border_left(), p.y - el.padding_top() - el.border_top(),
        p.width + el.padding_left() + el.padding_right() + el.border_left() + el.border_right(),
        p.height + el.padding_top() + el.padding_bottom() + el.border_top() + el.border_bottom());
}

static Color toColor(const litehtml::web_color& c) { return Color(c.red, c.green, c.blue, c.alpha); }

static bool isWord(const litehtml::element& el) { return dynamic_cast<const litehtml::el_text*>(&el) && !el.is_white_space(); }

// Adds a leaf box to the lines: a box left of the current line's end or below it starts a line.
static void addToLines(Vector<IntRect>& lines, const IntRect& box)
{
    // Only boxes without height are dropped here; a box with height but no width still goes on.
    if (box.isEmpty() && !box.height())
        return;
    // Boxes have to arrive in layout order. The one pixel of slack allows for rounding: after a
    // line ending at 100, a box at 99 joins it and one at 98 starts a new line.
    if (lines.empty() || box.y() >= lines.back().bottom() || box.x() < lines.back().right() - 1) {
        lines.push_back(box);
        return;
    }
    lines.back().unite(box);
}

RenderObject::RenderObject(RenderView* view, Node* node, Kind kind, std::shared_ptr<litehtml::element> element)
    : m_view(view)
    , m_node(node)
    , m_kind(kind)
    , m_element(std::move(element))
{
}

Widget* RenderObject::widget() const
{
    // The kind must be tested before the cast below, which is valid only for frame owner elements.
    // Frame names the kind inside this class, so the frame class needs its full scope.
    if (m_kind != Frame || !m_node)
        return nullptr;
    ::WebCore::Frame* frame = static_cast<HTMLFrameOwnerElement*>(m_node)->contentFrame();
    return frame ? frame->view() : nullptr;
}

// Pieces must be added in text order: the first one supplies the style, and line building compares
// each box with the one before it. start and length count UTF-16 units.
void RenderObject::addTextPiece(std::shared_ptr<litehtml::element> element, unsigned start, unsigned length)
{
    m_pieces.push_back({ std::move(element), start, length });
}

litehtml::element* RenderObject::styledElement() const
{
    if (m_element)
        return m_element.get();
    if (m_pieces.empty())
        return nullptr;
    return m_pieces.front().element->parent().get();
}

// Gathers what an inline element covers. Nested inlines have no single box and are searched in
// turn, words add their own boxes, and other children, such as inline blocks, count as one border
// box. White space is left out.
void RenderObject::collectLineBoxes(const litehtml::element& el, Vector<IntRect>& lines) const
{
    for (size_t i = 0; i < el.get_children_count(); ++i) {
        litehtml::element::ptr child = el.get_child(static_cast<int>(i));
        if (child->skip() || child->get_display() == litehtml::display_none || child->is_white_space())
            continue;
        if (isWord(*child)) {
            addToLines(lines, toIntRect(child->get_placement()));
            continue;
        }
        if (child->get_display() == litehtml::display_inline) {
            collectLineBoxes(*child, lines);
            continue;
        }
        addToLines(lines, borderBox(*child));
    }
}

Vector<IntRect> RenderObject::lineBoxes() const
{
    Vector<IntRect> lines;
    // Placements mean nothing before layout, and hidden content covers no area, so both give an
    // empty list.
    if (!m_view->isLaidOut() || !isShown())
        return lines;
    if (isText()) {
        for (const TextPiece& piece : m_pieces) {
            if (!piece.element->skip() && !piece.element->is_white_space())
                addToLines(lines, toIntRect(piece.element->get_placement()));
        }
        return lines;
    }
    switch (m_element->get_display()) {
    case litehtml::display_inline:
        break;
    case litehtml::display_table_row:
    case litehtml::display_table_row_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_footer_group:
        // The table places its cells; rows and row groups are where their cells are.
        lines.push_back(IntRect());
        // Text renderers are skipped; the element children give their own bounding boxes, which
        // recurse from group to row to cell.
        for (size_t i = 0; i < m_element->get_children_count(); ++i) {
            RenderObject* child = m_view->rendererFor(m_element->get_child(static_cast<int>(i)).get());
            if (child && !child->isText())
                lines.back().unite(child->absoluteBoundingBoxRect());
        }
        return lines;
    default:
        lines.push_back(borderBox(*m_element));
        return lines;
    }
    collectLineBoxes(*m_element, lines);
    return lines;
}

void RenderObject::repaint() const
{
    FrameView* frameView = m_view ? m_view->frameView() : nullptr;
    IntRect box = absoluteBoundingBoxRect();
    if (frameView && !box.isEmpty())
        frameView->repaintContentRectangle(box);
}

// The union covers everything between the lines too, so an inline element broken over two lines
// gives one rectangle around both. It is empty when nothing is laid out or shown.
IntRect RenderObject::absoluteBoundingBoxRect() const
{
    IntRect result;
    for (const IntRect& line : lineBoxes())
        result.unite(line);
    return result;
}

Vector<IntRect> RenderObject::rectsForRange(int from, int to) const
{
    Vector<IntRect> lines;
    if (!isText() || !m_node || !m_view->isLaidOut() || !isShown())
        return lines;
    // Offsets refer to the text as displayed, the same form the pieces are measured in. A negative
    // end means the end of the text and a negative start means 0.
    const String data = m_node->document()->displayText(static_cast<CharacterData*>(m_node)->data());
    unsigned end = to < 0 ? data.length() : std::min<unsigned>(to, data.length());
    unsigned start = from < 0 ? 0 : static_cast<unsigned>(from);
    for (const TextPiece& piece : m_pieces) {
        unsigned pieceEnd = piece.start + piece.length;
        // Besides pieces outside the range, this drops pieces reaching past the text's end, so the
        // measuring below stays within its characters.
        if (piece.element->skip() || pieceEnd <= start || piece.start >= end || piece.start + piece.length > data.length())
            continue;
        litehtml::position p = piece.element->get_placement();
        if (piece.element->is_white_space() && !p.width)
            continue;
        auto* font = reinterpret_cast<const RenderFont*>(piece.element->get_font());
        const UChar* characters = data.characters() + piece.start;
        // Both edges are measured from the piece's start. For a piece at 6 with 5 characters and a
        // range from 8 to 11, left is the width of two characters and right is the full placed
        // width.
        int left = start > piece.start ? RenderContainer::textWidth(font, characters, start - piece.start) : 0;
        int right = end < pieceEnd ? RenderContainer::textWidth(font, characters, end - piece.start) : p.width;
        // White space isn't measured by character: it counts with its placed width if the range
        // reaches its end, and otherwise with none.
        if (piece.element->is_white_space())
            right = end < pieceEnd ? 0 : p.width;
        // The measured right edge may exceed the placed width, so it is capped there, and the
        // width is kept from going negative.
        addToLines(lines, IntRect(p.x + left, p.y, std::max(0, std::min(right, p.width) - left), p.height));
    }
    return lines;
}

RenderObject::Visibility RenderObject::visibility() const
{
    litehtml::element* el = styledElement();
    if (!el)
        return Hidden;
    switch (el->get_visibility()) {
    case litehtml::visibility_hidden:
        return Hidden;
    case litehtml::visibility_collapse:
        return Collapse;
    default:
        return Visible;
    }
}

bool RenderObject::isShown() const
{
    // display isn't inherited, so an ancestor with display none hides this object although its own
    // value says otherwise. An object without a styled element counts as not shown.
    for (litehtml::element* el = styledElement(); el; el = el->parent().get()) {
        if (el->get_display() == litehtml::display_none)
            return false;
    }
    return styledElement();
}

String RenderObject::display() const
{
    litehtml::element* el = m_element.get();
    if (!el)
        return isShown() ? "inline" : "none";
    // The names are one string separated by semicolons, in the order of the enum's values, so as
    // many semicolons are skipped as the value says. In "a;b;c", value 2 moves begin to 2 and then
    // 4, which gives "c". A value past the last name gives a null String.
    std::string names = style_display_strings;
    int index = static_cast<int>(el->get_display());
    size_t begin = 0;
    for (int i = 0; i < index && begin != std::string::npos; ++i) {
        begin = names.find(';', begin);
        if (begin != std::string::npos)
            ++begin;
    }
    if (begin == std::string::npos)
        return String();
    return String::fromUTF8(names.substr(begin, names.find(';', begin) - begin).c_str());
}

Color RenderObject::color() const
{
    litehtml::element* el = styledElement();
    return el ? toColor(el->get_color("color", true, litehtml::web_color(0, 0, 0))) : Color();
}

Color RenderObject::backgroundColor() const
{
    // Text, and elements without a background, report fully transparent rather than a colour from
    // an ancestor.
    const litehtml::background* background = m_element ? m_element->get_background(true) : nullptr;
    return background ? toColor(background->m_color) : Color(0, 0, 0, 0);
}

LengthBox RenderObject::margins() const
{
    if (!m_element)
        return LengthBox();
    litehtml::margins m = m_element->get_margins();
    // The sides go in the order top, right, bottom, left, as in the CSS shorthand.
    return { m.top, m.right, m.bottom, m.left };
}

LengthBox RenderObject::padding() const
{
    if (!m_element)
        return LengthBox();
    litehtml::margins m = m_element->get_paddings();
    return { m.top, m.right, m.bottom, m.left };
}

bool RenderObject::isRightToLeft() const { return styleValue("direction") == "rtl"; }

String RenderObject::cursor() const
{
    litehtml::element* el = styledElement();
    const char* value = el ? el->get_cursor() : nullptr;
    return String::fromUTF8(value ? value : "auto");
}

String RenderObject::styleValue(const char* property) const
{
    litehtml::element* el = styledElement();
    // Inherited values are included, which isRightToLeft relies on for a direction set on an
    // ancestor. A property without a value gives an empty string.
    const char* value = el ? el->get_style_property(property, true, "") : "";
    return String::fromUTF8(value ? value : "");
}

} // namespace WebCore
