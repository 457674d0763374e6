#pragma once

#include "engine/platform/graphics/Font.h"
#include "engine/wtf/String.h"

#include <litehtml.h>
#include <memory>
#include <string>
#include <vector>

namespace WebCore {

class GraphicsContext;
class RenderView;

// A font the layout asked for, with the decoration its text is drawn with.
struct RenderFont {
    Font font;
    unsigned decoration { 0 };
};

// litehtml's view of the engine: fonts and text through Font, drawing through the
// GraphicsContext handed in as the drawing handle, style sheets through the document's loader,
// and the project's own elements for replaced content.
class RenderContainer final : public litehtml::document_container {
public:
    explicit RenderContainer(RenderView*);
    ~RenderContainer();

    // Width of UTF-8 text in the font, or of UTF-16 characters.
    static int textWidth(const RenderFont*, const char* text);
    static int textWidth(const RenderFont*, const UChar*, int length);
    // Whether the text starts with a right-to-left character.
    static bool isRightToLeft(const UChar*, int length);

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style, unsigned decoration, litehtml::font_metrics*) override;
    void delete_font(litehtml::uint_ptr) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font, litehtml::web_color, const litehtml::position&) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker&) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseURL, bool redrawOnReady) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseURL, litehtml::size&) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint&) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders&, const litehtml::position&, bool root) override;
    void set_caption(const litehtml::tchar_t*) override { }
    void set_base_url(const litehtml::tchar_t*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override { }
    void set_cursor(const litehtml::tchar_t*) override { }
    void transform_text(litehtml::tstring&, litehtml::text_transform) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override;
    void del_clip() override;
    void get_client_rect(litehtml::position&) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tagName, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override;
    void get_media_features(litehtml::media_features&) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

    // Draws the image named by src (a style's picture when style) scaled into box; false
    // when it has no pixels to show.
    bool drawImage(GraphicsContext*, const char* src, const litehtml::position& box, bool style);

    // Clips litehtml sets while drawing apply to the context being painted.
    void beginPaint(GraphicsContext*);
    void endPaint();

private:
    RenderView* m_renderView;
    std::vector<std::unique_ptr<RenderFont>> m_fonts;
    mutable std::string m_defaultFontName;
    GraphicsContext* m_paintContext { nullptr };
    int m_clipDepth { 0 };
};

} // namespace WebCore
