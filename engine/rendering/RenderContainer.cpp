/*
 * Serves litehtml's callbacks during layout and painting. Layout first asks for fonts, text widths
 * and image sizes, then the draw callbacks receive a graphics context and those same fonts back as
 * integer handles, which are plain pointers cast both ways. The container owns the fonts, so a
 * handle stays usable until delete_font or the container's destruction. Images, style sheets,
 * settings and viewport sizes come from the RenderView. Clip calls carry no drawing handle, so
 * they need the context set by beginPaint, and endPaint has to follow to undo clips still open.
 */
#include "engine/rendering/RenderContainer.h"

#include "engine/dom/Document.h"
#include "engine/loader/CachedImage.h"
#include "engine/page/Settings.h"
#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/BitmapImage.h"
#include "engine/platform/graphics/FloatPoint.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/TextRun.h"
#include "engine/rendering/RenderReplaced.h"
#include "engine/rendering/RenderView.h"

#include <unicode/uchar.h>

namespace WebCore {

static GraphicsContext* contextOf(litehtml::uint_ptr hdc) { return reinterpret_cast<GraphicsContext*>(hdc); }

// Reverses the cast made in create_font. A zero handle becomes a null pointer, which textWidth and
// the drawing methods test for before use.
static const RenderFont* fontOf(litehtml::uint_ptr font) { return reinterpret_cast<const RenderFont*>(font); }

static Color toColor(const litehtml::web_color& c) { return Color(c.red, c.green, c.blue, c.alpha); }

static FloatRect toFloatRect(const litehtml::position& p) { return FloatRect(p.x, p.y, p.width, p.height); }

// The first family of a CSS font-family list, unquoted.
static String firstFamily(const char* list)
{
    std::string families = list ? list : "";
    // With no comma, find gives npos and the whole list is taken. For "'Times New Roman', serif"
    // the part before the comma is kept, and trimming spaces and quotes at both ends leaves Times
    // New Roman.
    std::string first = families.substr(0, families.find(','));
    size_t begin = first.find_first_not_of(" \t\"'");
    size_t end = first.find_last_not_of(" \t\"'");
    // A list that is null, empty or only spaces and quotes names no family, so a null String is
    // returned.
    if (begin == std::string::npos)
        return String();
    return String::fromUTF8(first.substr(begin, end - begin + 1).c_str());
}

RenderContainer::RenderContainer(RenderView* renderView)
    : m_renderView(renderView)
{
}

RenderContainer::~RenderContainer() = default;

int RenderContainer::textWidth(const RenderFont* font, const UChar* characters, int length)
{
    if (!font || length <= 0)
        return 0;
    return static_cast<int>(font->font.width(TextRun(characters, length, isRightToLeft(characters, length))) + 0.5f);
}

int RenderContainer::textWidth(const RenderFont* font, const char* text)
{
    String string = String::fromUTF8(text ? text : "");
    return textWidth(font, string.characters(), string.length());
}

// The first strongly directional character decides; digits, spaces and punctuation are passed
// over. "(12" followed by a Hebrew letter is right-to-left, "12 a" is not, and text without a
// strong character counts as left-to-right.
bool RenderContainer::isRightToLeft(const UChar* characters, int length)
{
    for (int i = 0; i < length; ++i) {
        UCharDirection direction = u_charDirection(characters[i]);
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC)
            return true;
        if (direction == U_LEFT_TO_RIGHT)
            return false;
    }
    return false;
}

int RenderContainer::get_default_font_size() const
{
    // The small-screen mode sets a smaller default and keeps the host's setting for later.
    if (m_renderView->document()->smallScreenMode())
        return 12;
    // A document without settings, or with a default size of zero or less, gets 16.
    Settings* settings = m_renderView->document()->settings();
    return settings && settings->defaultFontSize() > 0 ? settings->defaultFontSize() : 16;
}

const litehtml::tchar_t* RenderContainer::get_default_font_name() const
{
    Settings* settings = m_renderView->document()->settings();
    // The returned pointer refers to this member's buffer, so the name must be kept in the object
    // rather than in a local string. The next call may replace the buffer, so callers should not
    // hold the pointer across calls. The member is mutable because this method is const.
    m_defaultFontName = settings && !settings->standardFontFamily().isEmpty() ? settings->standardFontFamily().string().utf8String() : "sans-serif";
    return m_defaultFontName.c_str();
}

// Builds a font and returns its address as the handle that later calls pass back. The vector holds
// the fonts by unique_ptr, so their addresses stay the same when it grows; storing RenderFont by
// value would break handles already given out.
litehtml::uint_ptr RenderContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style style, unsigned decoration, litehtml::font_metrics* metrics)
{
    Settings* settings = m_renderView->document()->settings();
    // The user's minimum size wins over a smaller size from the style: 9 with a minimum of 12
    // becomes 12.
    if (settings)
        size = std::max(size, settings->minimumFontSize());
    // The weight is held within 100 to 900, and only the italic style sets the italic flag.
    FontDescription description(firstFamily(faceName), static_cast<float>(size), std::min(900, std::max(100, weight)), style == litehtml::fontStyleItalic);
    auto font = std::make_unique<RenderFont>();
    font->font = Font(description);
    font->decoration = decoration;
    if (metrics) {
        metrics->ascent = font->font.ascent();
        metrics->descent = font->font.descent();
        // The line height never falls below ascent plus descent, so glyphs fit in the line even
        // when the font reports a smaller spacing.
        metrics->height = std::max(font->font.lineSpacing(), metrics->ascent + metrics->descent);
        metrics->x_height = static_cast<int>(font->font.xHeight() + 0.5f);
        // Spaces have nothing to show unless the font is decorated; then they must be drawn too,
        // or an underline would break between words.
        metrics->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    m_fonts.push_back(std::move(font));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

// Erasing the entry frees the font, so the handle must not be used afterwards. A handle not in the
// list is ignored.
void RenderContainer::delete_font(litehtml::uint_ptr font)
{
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it) {
        if (reinterpret_cast<litehtml::uint_ptr>(it->get()) == font) {
            m_fonts.erase(it);
            return;
        }
    }
}

int RenderContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) { return textWidth(fontOf(font), text); }

// pos is the top left corner of the text box, while glyphs are placed on their baseline, hence the
// ascent added to y. Decoration lines span the box's width rather than the measured text.
void RenderContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color, const litehtml::position& pos)
{
    GraphicsContext* context = contextOf(hdc);
    const RenderFont* font = fontOf(hFont);
    if (!context || !font)
        return;
    String string = String::fromUTF8(text ? text : "");
    TextRun run(string.characters(), string.length(), isRightToLeft(string.characters(), string.length()));
    context->setFillColor(toColor(color));
    int ascent = font->font.ascent();
    font->font.drawText(context, run, FloatPoint(pos.x, pos.y + ascent));
    if (!font->decoration)
        return;
    // The lines grow with the font but keep at least one pixel: an ascent of 30 gives 2, and an
    // ascent of 11 would give 0 and is raised to 1.
    int thickness = std::max(1, font->font.ascent() / 12);
    auto line = [&](int y) { context->fillRect(FloatRect(pos.x, y, pos.width, thickness), toColor(color)); };
    if (font->decoration & litehtml::font_decoration_underline)
        line(pos.y + ascent + 1);
    // The line runs half the x-height above the baseline, through the middle of the small letters.
    if (font->decoration & litehtml::font_decoration_linethrough)
        line(pos.y + ascent - static_cast<int>(font->font.xHeight() / 2));
    if (font->decoration & litehtml::font_decoration_overline)
        line(pos.y);
}

// A list number in the marker's style: decimal, latin letters or roman numerals.
static std::string markerText(const litehtml::list_marker& marker)
{
    int index = marker.index;
    switch (marker.marker_type) {
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin:
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin: {
        bool upper = marker.marker_type == litehtml::list_style_type_upper_alpha || marker.marker_type == litehtml::list_style_type_upper_latin;
        std::string letters;
        // Letters count from 1 without a zero digit, so 1 is taken off before each remainder and
        // division. For 28, 27 % 26 gives b and 27 / 26 leaves 1, which gives a in front: "ab".
        // For 26, 25 % 26 gives z and 25 / 26 ends the loop.
        for (int n = index; n > 0; n = (n - 1) / 26)
            letters.insert(letters.begin(), static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
        return letters + ".";
    }
    case litehtml::list_style_type_lower_roman:
    case litehtml::list_style_type_upper_roman: {
        static const int values[] = { 1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1 };
        static const char* const upper[] = { "M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I" };
        static const char* const lower[] = { "m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i" };
        const char* const* digits = marker.marker_type == litehtml::list_style_type_upper_roman ? upper : lower;
        // The table's largest value is 1000, so numerals are used from 1 to 3999 and other indexes
        // are written as decimals.
        if (index <= 0 || index >= 4000)
            return std::to_string(index) + ".";
        std::string roman;
        // Takes the largest value that still fits, as often as it fits. For 1994 that is M (994
        // left), CM (94 left), XC (4 left) and IV. The last value is 1, so n reaches 0 before i
        // can pass the end of the table.
        for (int i = 0, n = index; n > 0; ++i) {
            for (; n >= values[i]; n -= values[i])
                roman += digits[i];
        }
        return roman + ".";
    }
    case litehtml::list_style_type_decimal_leading_zero:
        // Only single digits get the zero: 7 becomes "07." and 12 becomes "12.".
        return (index < 10 && index >= 0 ? "0" : "") + std::to_string(index) + ".";
    default:
        return std::to_string(index) + ".";
    }
}

void RenderContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    GraphicsContext* context = contextOf(hdc);
    if (!context || marker.marker_type == litehtml::list_style_type_none)
        return;
    const litehtml::position& p = marker.pos;
    // A list picture takes the place of the marker. When drawImage reports that it drew nothing,
    // for instance while the picture can't be rendered yet, the ordinary marker is drawn instead.
    if (!marker.image.empty() && drawImage(context, marker.image.c_str(), p, true))
        return;
    Color color = toColor(marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_circle:
        context->setFillColor(color);
        context->setStrokeColor(color);
        context->setStrokeThickness(1);
        // Both shapes are the same ellipse with a one pixel outline; a circle gets a fully
        // transparent fill so that only the outline shows.
        if (marker.marker_type == litehtml::list_style_type_disc)
            context->setFillColor(color);
        else
            context->setFillColor(Color(0, 0, 0, 0));
        context->drawEllipse(IntRect(p.x, p.y, p.width, p.height));
        return;
    case litehtml::list_style_type_square:
        context->fillRect(toFloatRect(p), color);
        return;
    default:
        break;
    }
    const RenderFont* font = fontOf(marker.font);
    if (!font)
        return;
    std::string text = markerText(marker);
    // The width is needed to align the text at its right end. With a box at x 10 that is 20 wide
    // and a text of 14, drawing starts at 10 + 20 - 14 - 2 = 14 and ends at 28, so numbers of
    // different lengths line up on their full stops.
    int width = textWidth(font, text.c_str());
    // The number ends a little left of the marker box, on the line's baseline.
    litehtml::position pos(p.x + p.width - width - 2, p.y + p.height - font->font.ascent() - font->font.descent() + font->font.descent() / 2, width, p.height);
    String string = String::fromUTF8(text.c_str());
    context->setFillColor(color);
    font->font.drawText(context, TextRun(string.characters(), string.length()), FloatPoint(pos.x, p.y + p.height));
}

// The decoded image behind src, or null when it has nothing to draw yet.
static BitmapImage* renderableImage(RenderView* view, const char* src, bool style)
{
    if (!src || !*src)
        return nullptr;
    // Pictures named by styles and images of the page's content are looked up separately in the
    // view, so callers must pass the right flag.
    CachedImage* cached = style ? view->styleImage(src) : view->image(src);
    return cached && cached->canRender() ? cached->image() : nullptr;
}

void RenderContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool)
{
    // Uses the style lookup, the same one that backgrounds and list pictures go through when they
    // are drawn.
    if (src && *src)
        m_renderView->styleImage(src);
}

void RenderContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& size)
{
    // The size is cleared first, so an image that is absent or can't be rendered yet is reported
    // as 0 by 0.
    size = litehtml::size();
    CachedImage* cached = src && *src ? m_renderView->image(src) : nullptr;
    // This comes before the canRender test, so the view also hears of requests for images whose
    // size can't be given yet.
    if (cached)
        m_renderView->imageSizeAsked(cached);
    BitmapImage* image = cached && cached->canRender() ? cached->image() : nullptr;
    if (!image)
        return;
    size.width = image->width();
    size.height = image->height();
}

// Stretches the whole image over the box without keeping its proportions. The false result matters
// to draw_list_marker, which then falls back to a drawn marker.
bool RenderContainer::drawImage(GraphicsContext* context, const char* src, const litehtml::position& box, bool style)
{
    BitmapImage* image = renderableImage(m_renderView, src, style);
    if (!context || !image || box.width <= 0 || box.height <= 0)
        return false;
    image->draw(context, toFloatRect(box), FloatRect(0, 0, image->width(), image->height()), CompositeSourceOver);
    return true;
}

// The part of the clip box a background image covers: the whole box along a repeated axis,
// the one tile at the image's position along the others.
static FloatRect backgroundArea(const litehtml::background_paint& background)
{
    const litehtml::position& clip = background.clip_box;
    bool repeatX = background.repeat == litehtml::background_repeat_repeat || background.repeat == litehtml::background_repeat_repeat_x;
    bool repeatY = background.repeat == litehtml::background_repeat_repeat || background.repeat == litehtml::background_repeat_repeat_y;
    // With repeat-x, a clip box of 200 by 50 at 0,0 and a 20 by 20 image at 5,10, the area starts
    // at 0,10 and is 200 by 20.
    FloatRect area(repeatX ? clip.x : background.position_x, repeatY ? clip.y : background.position_y,
        repeatX ? clip.width : background.image_size.width, repeatY ? clip.height : background.image_size.height);
    // A single tile may stick out of the clip box, or lie wholly outside it, in which case the
    // caller finds an empty area and draws nothing.
    area.intersect(toFloatRect(clip));
    return area;
}

void RenderContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& background)
{
    GraphicsContext* context = contextOf(hdc);
    if (!context)
        return;
    // The colour goes first because the image is composited over it and may be transparent in
    // places.
    if (background.color.alpha)
        context->fillRect(toFloatRect(background.clip_box), toColor(background.color));
    BitmapImage* image = renderableImage(m_renderView, background.image.c_str(), true);
    if (!image || background.image_size.width <= 0 || background.image_size.height <= 0)
        return;
    FloatRect area = backgroundArea(background);
    if (area.isEmpty())
        return;
    AffineTransform scale;
    // The pattern is made of image pixels, so it is scaled to the size the style asks for: a 40
    // pixel wide image shown 20 wide is scaled by 0.5. The position passed below anchors the
    // tiles, and the area only limits where they show.
    scale.scale(static_cast<double>(background.image_size.width) / image->width(), static_cast<double>(background.image_size.height) / image->height());
    image->drawPattern(context, FloatRect(0, 0, image->width(), image->height()), scale, FloatPoint(background.position_x, background.position_y),
        CompositeSourceOver, area);
}

void RenderContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool)
{
    GraphicsContext* context = contextOf(hdc);
    if (!context)
        return;
    // A side is painted only with a positive width, a style other than none or hidden, and a
    // colour that isn't fully transparent. The remaining styles are all filled as solid bars.
    auto visible = [](const litehtml::border& b) { return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden && b.color.alpha; };
    if (visible(borders.top))
        context->fillRect(FloatRect(box.x, box.y, box.width, borders.top.width), toColor(borders.top.color));
    if (visible(borders.bottom))
        context->fillRect(FloatRect(box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width), toColor(borders.bottom.color));
    // The left and right bars run the full height and are filled after the top and bottom ones, so
    // their colours lie on top in the corners.
    if (visible(borders.left))
        context->fillRect(FloatRect(box.x, box.y, borders.left.width, box.height), toColor(borders.left.color));
    if (visible(borders.right))
        context->fillRect(FloatRect(box.right() - borders.right.width, box.y, borders.right.width, box.height), toColor(borders.right.color));
}

void RenderContainer::transform_text(litehtml::tstring& text, litehtml::text_transform transform)
{
    if (transform == litehtml::text_transform_none)
        return;
    // Case is changed on decoded characters rather than on UTF-8 bytes, so the text is converted
    // to a String and back.
    String string = String::fromUTF8(text.c_str());
    if (transform == litehtml::text_transform_uppercase)
        string = string.upper();
    else if (transform == litehtml::text_transform_lowercase)
        string = string.lower();
    else if (transform == litehtml::text_transform_capitalize && string.length())
        string = string.substring(0, 1).upper() + string.substring(1);
    text = string.utf8String();
}

void RenderContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    // The sheet's address is collected in a separate string because baseurl is still an input of
    // the same call. Afterwards it becomes the new base, so addresses inside the imported sheet
    // resolve against that sheet.
    std::string sheetURL;
    text = m_renderView->importedSheet(url, baseurl, sheetURL);
    baseurl = sheetURL;
}

// Each clip saves the context's state first, so del_clip can take it off again with one restore.
// The corner radii are not used; the clip is a plain rectangle. Outside painting there is no
// context and the call does nothing.
void RenderContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool)
{
    if (!m_paintContext)
        return;
    m_paintContext->save();
    m_paintContext->clip(toFloatRect(pos));
    ++m_clipDepth;
}

void RenderContainer::del_clip()
{
    // Without the depth test an extra call would restore a state that was saved by someone else on
    // the same context.
    if (!m_paintContext || !m_clipDepth)
        return;
    m_paintContext->restore();
    --m_clipDepth;
}

void RenderContainer::beginPaint(GraphicsContext* context)
{
    m_paintContext = context;
    m_clipDepth = 0;
}

void RenderContainer::endPaint()
{
    // Undoes clips litehtml left open, so the context goes back with its save and restore calls
    // balanced. This must happen before the context is cleared: del_clip does nothing without one,
    // and the loop would never end.
    while (m_clipDepth)
        del_clip();
    m_paintContext = nullptr;
}

void RenderContainer::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, m_renderView->layoutWidth(), m_renderView->viewportHeight());
}

// Returning null lets litehtml create its own element for the tag. Only an element that the view
// is building right now, and whose kind is not Block, gets a RenderReplaced, which ties the layout
// to that DOM element.
std::shared_ptr<litehtml::element> RenderContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>& doc)
{
    Element* element = m_renderView->buildingElement();
    if (!element)
        return nullptr;
    RenderObject::Kind kind = RenderReplaced::kindForElement(*element);
    if (kind == RenderObject::Block)
        return nullptr;
    return std::make_shared<RenderReplaced>(doc, m_renderView, element, kind);
}

void RenderContainer::get_media_features(litehtml::media_features& media) const
{
    // Media queries see the same width and height as get_client_rect, so rules and layout agree.
    // The colour depth is in bits per component, and zero for color_index and monochrome means
    // neither a palette nor a monochrome screen.
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_renderView->layoutWidth();
    media.height = media.device_height = m_renderView->viewportHeight();
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void RenderContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture.clear();
}

} // namespace WebCore
