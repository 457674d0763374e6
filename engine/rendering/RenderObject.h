#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

#include <memory>

namespace litehtml {
class element;
}

namespace WebCore {

class Node;
class RenderView;
class Widget;

// Four edges in pixels (margins, padding).
struct LengthBox {
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    int left { 0 };
};

// The laid-out box of one DOM node: an element's litehtml element, or the words and spaces a
// text node was split into. Geometry is absolute in the document's contents.
class RenderObject {
    WTF_MAKE_FAST_ALLOCATED;

public:
    enum Kind { Block,
        Text,
        Image,
        TextControl,
        FormControl,
        Frame,
        Plugin };
    enum Visibility { Visible,
        Hidden,
        Collapse };

    // One word or space of a text node: its litehtml element and the UTF-16 range it covers.
    struct TextPiece {
        std::shared_ptr<litehtml::element> element;
        unsigned start;
        unsigned length;
    };

    RenderObject(RenderView*, Node*, Kind, std::shared_ptr<litehtml::element>);

    Node* node() const { return m_node; }
    void clearNode() { m_node = nullptr; }
    RenderView* view() const { return m_view; }
    litehtml::element* element() const { return m_element.get(); }
    Kind kind() const { return m_kind; }

    bool isText() const { return m_kind == Text; }
    bool isImage() const { return m_kind == Image; }
    bool isTextControl() const { return m_kind == TextControl; }
    bool isReplaced() const { return m_kind >= Image; }
    bool isWidget() const { return m_kind == Frame || m_kind == Plugin; }
    // The child frame's view of an iframe or frame.
    Widget* widget() const;

    // The border box (or the union of the line boxes of inline content); empty when not shown.
    IntRect absoluteBoundingBoxRect() const;
    // Asks the frame view to repaint the box (a value shown inside it changed).
    void repaint() const;
    // One rectangle per line the node's inline content lies on; one box for a block.
    Vector<IntRect> lineBoxes() const;
    // Per line, the rectangle covering characters from..to of a text node (to = -1: the end).
    Vector<IntRect> rectsForRange(int from, int to = -1) const;
    // The element that gives this node its style (a text node's parent).
    litehtml::element* styledElement() const;

    Visibility visibility() const;
    bool isShown() const;
    String display() const;
    Color color() const;
    Color backgroundColor() const;
    LengthBox margins() const;
    LengthBox padding() const;
    bool isRightToLeft() const;
    String cursor() const;
    // The CSS appearance the render theme draws a control with ("" for none given).
    String appearance() const { return styleValue("appearance"); }
    // The value of a CSS property as styled ("" when unset).
    String styleValue(const char* property) const;

    void addTextPiece(std::shared_ptr<litehtml::element>, unsigned start, unsigned length);
    const std::vector<TextPiece>& textPieces() const { return m_pieces; }

private:
    void collectLineBoxes(const litehtml::element&, Vector<IntRect>&) const;

    RenderView* m_view;
    Node* m_node;
    Kind m_kind;
    std::shared_ptr<litehtml::element> m_element;
    std::vector<TextPiece> m_pieces;
};

} // namespace WebCore
