#pragma once

#include "engine/rendering/RenderObject.h"

#include <litehtml.h>

namespace WebCore {

class Element;
class GraphicsContext;
class RenderView;
struct ControlStyle;

// Replaced content as the layer's own litehtml element: images, form controls, child frames
// and plug-ins. It reserves its size (attributes, CSS, or the text it will show) and draws a
// child frame's view clipped to its box.
class RenderReplaced final : public litehtml::html_tag {
public:
    RenderReplaced(const std::shared_ptr<litehtml::document>&, RenderView*, Element*, RenderObject::Kind);

    // The replaced kind of a tag, or Block when the tag is not replaced.
    static RenderObject::Kind kindForElement(const Element&);

    RenderObject::Kind kind() const { return m_kind; }
    bool is_replaced() const override { return true; }
    void parse_styles(bool isReparse = false) override;
    void get_content_size(litehtml::size&, int maxWidth) override;
    int render(int x, int y, int maxWidth, bool secondPass = false) override;
    int line_height() const override { return height(); }
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    void adjustControlStyle();
    void applyControlStyle(const ControlStyle& before, const ControlStyle& after, litehtml::css_length* const (&margins)[4], litehtml::css_length* const (&paddings)[4]);
    // The decoded size of the element's picture; empty until it can be drawn.
    litehtml::size imageSize();
    // Lets the view use an image element's own picture for src.
    void adoptElementImage(const std::string& src);
    void drawImage(GraphicsContext*, const litehtml::position& box);
    // A form control through the render theme, with its label, value or rows.
    void drawTextControl(GraphicsContext*, const litehtml::position& box);
    void drawFormControl(GraphicsContext*, const litehtml::position& box);
    void drawText(GraphicsContext*, const String&, int x, int y, const Color&);
    int textWidth(const char*);
    int lineHeight();

    RenderView* m_renderView;
    Element* m_element;
    RenderObject::Kind m_kind;
};

} // namespace WebCore
