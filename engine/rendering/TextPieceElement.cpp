/*
 * Clips the selection of a frame to one piece of a text node and hands the overlap to the graphics
 * context around litehtml's own text drawing. The highlight range and the space-drawing flag are
 * set just for that call and put back afterwards, so neither carries over to later drawing.
 */
#include "engine/rendering/TextPieceElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Node.h"
#include "engine/page/Frame.h"
#include "engine/platform/graphics/GraphicsContext.h"

#include <algorithm>

namespace WebCore {

TextPieceElement::TextPieceElement(const char* text, const std::shared_ptr<litehtml::document>& document, bool space, Node* node, unsigned start, unsigned length)
    : litehtml::el_space(text, document)
    , m_space(space)
    , m_node(node)
    , m_start(start)
    , m_length(length)
{
}

bool TextPieceElement::selectedRange(int& from, int& to) const
{
    Frame* frame = m_node->document()->frame();
    if (!frame || frame->selectionNode() != m_node)
        return false;
    // Selection offsets count from the start of the node, with the end exclusive: a piece at 10 of
    // length 5 under a selection from 12 to 20 gives from 2 and to 5. A selection that only
    // touches the piece counts as none.
    unsigned start = std::max(frame->selectionStart(), m_start);
    unsigned end = std::min(frame->selectionEnd(), m_start + m_length);
    if (start >= end)
        return false;
    from = static_cast<int>(start - m_start);
    to = static_cast<int>(end - m_start);
    return true;
}

void TextPieceElement::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip)
{
    auto* context = reinterpret_cast<GraphicsContext*>(hdc);
    int from = 0;
    int to = 0;
    if (!context || !selectedRange(from, to)) {
        litehtml::el_text::draw(hdc, x, y, clip);
        return;
    }
    // A selected space is drawn too, so that its highlight joins the words around it.
    bool drawSpaces = m_draw_spaces;
    m_draw_spaces = true;
    context->setTextHighlight(true, from, to);
    litehtml::el_text::draw(hdc, x, y, clip);
    context->setTextHighlight(false, 0, 0);
    m_draw_spaces = drawSpaces;
}

} // namespace WebCore
