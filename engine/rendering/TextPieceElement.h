#pragma once

#include <litehtml.h>

#include <el_space.h>

namespace WebCore {

class Node;

// A word or a space of a text node in the litehtml tree. Drawn with the part of its frame's
// selection that falls inside it as the graphics context's text-highlight range.
class TextPieceElement : public litehtml::el_space {
public:
    TextPieceElement(const char* text, const std::shared_ptr<litehtml::document>&, bool space, Node*, unsigned start, unsigned length);

    bool is_white_space() const override { return m_space ? el_space::is_white_space() : el_text::is_white_space(); }
    bool is_break() const override { return m_space ? el_space::is_break() : el_text::is_break(); }
    bool is_space() const override { return m_space ? el_space::is_space() : el_text::is_space(); }
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    // The selected characters of the piece, relative to its start; false when none is.
    bool selectedRange(int& from, int& to) const;

    bool m_space;
    Node* m_node;
    unsigned m_start;
    unsigned m_length;
};

} // namespace WebCore
