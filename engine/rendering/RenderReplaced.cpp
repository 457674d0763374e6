/*
 * Sizes and paints boxes whose content does not come from normal text flow: pictures, form
 * controls, child frames and plug-ins. The kind worked out from a tag steers everything later,
 * including which element class the painting code casts to. Style parsing comes first and lets the
 * theme alter the lengths of some controls; layout then takes a natural size from attributes,
 * decoded picture or text, and lets CSS and the small-screen rules override it. Painting uses the
 * position layout stored, so it must follow layout. The offsets used when measuring text are
 * repeated when drawing it, and the two must change together.
 */
#include "engine/rendering/RenderReplaced.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLFrameSetElement.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/html/HTMLPlugInElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/loader/CachedImage.h"
#include "engine/platform/graphics/BitmapImage.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/TextRun.h"
#include "engine/platform/plugins/PluginView.h"
#include "engine/rendering/RenderContainer.h"
#include "engine/rendering/RenderTextControl.h"
#include "engine/rendering/RenderTheme.h"
#include "engine/rendering/RenderView.h"
#include "engine/rendering/SmallScreenLayout.h"

#include <cstring>

namespace WebCore {

using namespace HTMLNames;

// An attribute as pixels: a number, or a percentage of the width available.
static int lengthAttribute(const Element& element, const QualifiedName& name, int available, int fallback)
{
    // Parsing stops at the first character that is not a digit, so "12px" gives 12 and "50%" of an
    // available 320 gives 160. A missing, non-numeric or negative value gives the fallback.
    // Percentages are capped at 1000 and pixels at 100000, which bounds later arithmetic.
    String value = element.getAttribute(name);
    if (value.isEmpty())
        return fallback;
    std::string text = value.utf8String();
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || number < 0)
        return fallback;
    if (*end == '%')
        return static_cast<int>(static_cast<int64_t>(available) * std::min<long>(number, 1000) / 100);
    return static_cast<int>(std::min<long>(number, 100000));
}

// The length of track index of a frameset's rows or columns: pixels and percentages first,
// then the "*" tracks share what is left by their weights.
static int frameTrackLength(const Vector<String>& lengths, size_t index, int total)
{
    // Takes two passes, because a "*" share is known only once every fixed track has been added
    // up. With "100,*,2*" and a total of 400, 300 is left for a weight of 3, so the tracks are
    // 100, 100 and 200.
    int64_t fixed = 0;
    int64_t weights = 0;
    std::vector<std::pair<int64_t, bool>> tracks;
    for (const String& length : lengths) {
        std::string text = length.stripWhiteSpace().utf8String();
        long value = std::strtol(text.c_str(), nullptr, 10);
        bool relative = !text.empty() && text.back() == '*';
        if (relative) {
            // A bare "*" parses as 0 and counts as weight 1, as does "0*".
            int64_t weight = value > 0 ? value : 1;
            weights += weight;
            tracks.push_back({ weight, true });
            continue;
        }
        // Entries without a usable number become tracks of zero pixels but still take their place,
        // so later indexes stay aligned with the frames.
        int64_t pixels = std::max<long>(0, value);
        if (!text.empty() && text.back() == '%')
            pixels = total * std::min<int64_t>(pixels, 100) / 100;
        fixed += pixels;
        tracks.push_back({ pixels, false });
    }
    // A frame beyond the listed tracks gets no room.
    if (index >= tracks.size())
        return 0;
    // A fixed track may not exceed the total, but fixed tracks are not scaled down when their sum
    // does.
    if (!tracks[index].second)
        return static_cast<int>(std::min<int64_t>(tracks[index].first, total));
    // Fixed tracks that use up the total leave 0 for the "*" tracks. The division is defined
    // because the requested track is itself relative, so weights is at least 1. Fractions of a
    // pixel are dropped.
    int64_t left = std::max<int64_t>(0, total - fixed);
    return static_cast<int>(left * tracks[index].first / weights);
}

// The view and the element are held as plain pointers without ownership, so both must stay alive
// while this object is laid out or painted.
RenderReplaced::RenderReplaced(const std::shared_ptr<litehtml::document>& doc, RenderView* renderView, Element* element, RenderObject::Kind kind)
    : litehtml::html_tag(doc)
    , m_renderView(renderView)
    , m_element(element)
    , m_kind(kind)
{
}

// An attribute of a picture as shown: a WML deck substitutes its variables.
static String shownAttribute(const Element& element, const QualifiedName& name) { return element.document()->displayText(element.getAttribute(name)); }

// The result is a promise to the rest of the class: TextControl means a textarea or an input, and
// FormControl means a select or an input. The painting and sizing code uses static_cast on that
// basis, so a new tag returned here needs its own branch there.
RenderObject::Kind RenderReplaced::kindForElement(const Element& element)
{
    // A deck's img has no namespace.
    if (element.hasTagName(imgTag) || (element.document()->isWMLDocument() && element.localName() == imgTag.localName()))
        return RenderObject::Image;
    if (element.hasTagName(textareaTag))
        return RenderObject::TextControl;
    if (element.hasTagName(inputTag)) {
        const auto& input = static_cast<const HTMLInputElement&>(element);
        // A file input is handled as a text field, so it is sized by its size attribute and shows
        // its value.
        if (input.isTextField() || input.inputType() == HTMLInputElement::FILE)
            return RenderObject::TextControl;
        // An image button shares the picture code, though it is not an HTMLImageElement and so has
        // no picture of its own to hand to the view.
        if (input.inputType() == HTMLInputElement::IMAGE)
            return RenderObject::Image;
        return RenderObject::FormControl;
    }
    if (element.hasTagName(selectTag))
        return RenderObject::FormControl;
    if (element.hasTagName(iframeTag) || element.hasTagName(frameTag))
        return RenderObject::Frame;
    // This test comes before the tag names below, so an element of the plug-in class whose view is
    // missing becomes a Block and never reaches them. The cast is there because pluginView() is
    // called on a non-const object.
    if (const auto* plugIn = dynamic_cast<const HTMLPlugInElement*>(&element)) {
        // Without a plug-in that starts, the element shows its own (fallback) content.
        return const_cast<HTMLPlugInElement*>(plugIn)->pluginView() ? RenderObject::Plugin : RenderObject::Block;
    }
    if (element.hasTagName(objectTag) || element.hasTagName(embedTag) || element.hasTagName(appletTag))
        return RenderObject::Plugin;
    return RenderObject::Block;
}

// A length as pixels for the theme: -1 when automatic; a percentage keeps its number, which
// only tells zero from not zero.
static int controlLength(const litehtml::css_length& length, litehtml::document& doc, int fontSize)
{
    // The number of a percentage passes through unconverted: 50% becomes 50. If the theme leaves
    // it alone, applyControlStyle writes nothing and the length stays a percentage.
    if (length.is_predefined())
        return -1;
    if (length.units() == litehtml::css_units_percentage)
        return static_cast<int>(length.val());
    // The conversion gets a copy, since it takes a length it could alter and the caller's style
    // must stay as parsed.
    litehtml::css_length pixels = length;
    return doc.cvt_units(pixels, fontSize, 0);
}

static void setPixels(litehtml::css_length& length, int pixels) { length.set_value(static_cast<float>(pixels), litehtml::css_units_px); }

// The base class must parse first, because it fills in the display, lengths and font that the
// following steps read and change.
void RenderReplaced::parse_styles(bool isReparse)
{
    litehtml::html_tag::parse_styles(isReparse);
    // Replaced content is atomic inside a line.
    if (m_display == litehtml::display_inline)
        m_display = litehtml::display_inline_block;
    // Runs on every parse, as a reparse brings back the page's own lengths without the theme's
    // changes.
    adjustControlStyle();
}

// The theme's adjustments to check boxes, radio buttons and menu lists.
void RenderReplaced::adjustControlStyle()
{
    // Past this check the element is a select or an input, which makes the casts below valid.
    if (m_kind != RenderObject::FormControl)
        return;
    // Stays null for list boxes and push buttons, and these keep their parsed style untouched.
    void (RenderTheme::*adjust)(ControlStyle&) = nullptr;
    if (m_element->hasTagName(selectTag)) {
        if (static_cast<HTMLSelectElement*>(m_element)->usesMenuList())
            adjust = &RenderTheme::adjustMenuListStyle;
    } else if (static_cast<HTMLInputElement*>(m_element)->inputType() == HTMLInputElement::CHECKBOX)
        adjust = &RenderTheme::setCheckboxSize;
    else if (static_cast<HTMLInputElement*>(m_element)->inputType() == HTMLInputElement::RADIO)
        adjust = &RenderTheme::setRadioSize;
    if (!adjust)
        return;
    litehtml::document& doc = *get_document();
    // Both arrays and the names below run top, right, bottom, left; one side index is used across
    // all of them, so the order must match.
    litehtml::css_length* margins[4] = { &m_css_margins.top, &m_css_margins.right, &m_css_margins.bottom, &m_css_margins.left };
    litehtml::css_length* paddings[4] = { &m_css_padding.top, &m_css_padding.right, &m_css_padding.bottom, &m_css_padding.left };
    static const char* const marginNames[4] = { "margin-top", "margin-right", "margin-bottom", "margin-left" };
    ControlStyle before;
    before.fontSize = m_font_size;
    // Direction is looked up with inheritance, so a control inside right-to-left content is
    // treated as right-to-left too.
    const char* direction = get_style_property("direction", true, "ltr");
    before.rightToLeft = direction && !std::strcmp(direction, "rtl");
    before.width = controlLength(m_css_width, doc, m_font_size);
    before.height = controlLength(m_css_height, doc, m_font_size);
    before.minHeight = controlLength(m_css_min_height, doc, m_font_size);
    for (int side = 0; side < 4; ++side) {
        // An automatic margin is shown to the theme as 0. It remains automatic afterwards unless
        // the theme changes that 0.
        before.margin[side] = std::max(0, controlLength(*margins[side], doc, m_font_size));
        // True when no margin is styled for this side on the element itself; the lookup does not
        // inherit and defaults to null.
        before.quirkMargin[side] = !get_style_property(marginNames[side], false, nullptr);
        before.padding[side] = std::max(0, controlLength(*paddings[side], doc, m_font_size));
    }
    before.whiteSpacePre = m_white_space == litehtml::white_space_pre;
    // The theme works on a copy, and comparing it with the untouched values shows which lengths it
    // changed.
    ControlStyle after = before;
    (theme()->*adjust)(after);
    applyControlStyle(before, after, margins, paddings);
}

// Writes back what the theme changed.
void RenderReplaced::applyControlStyle(const ControlStyle& before, const ControlStyle& after, litehtml::css_length* const (&margins)[4], litehtml::css_length* const (&paddings)[4])
{
    // Writing only on a difference keeps the original units of lengths the theme did not touch. An
    // automatic width (-1) that the theme sets to 13 becomes 13px.
    if (after.width != before.width && after.width >= 0)
        setPixels(m_css_width, after.width);
    // A negative width means automatic, so the length goes back to a predefined value. The height
    // below follows the same rule.
    if (after.width < 0)
        m_css_width.predef(0);
    if (after.height != before.height && after.height >= 0)
        setPixels(m_css_height, after.height);
    if (after.height < 0)
        m_css_height.predef(0);
    if (after.minHeight != before.minHeight && after.minHeight >= 0)
        setPixels(m_css_min_height, after.minHeight);
    for (int side = 0; side < 4; ++side) {
        if (after.margin[side] != before.margin[side])
            setPixels(*margins[side], after.margin[side]);
        if (after.padding[side] != before.padding[side])
            setPixels(*paddings[side], after.padding[side]);
    }
    // The theme can switch preformatted white space on but not off.
    if (after.whiteSpacePre && !before.whiteSpacePre)
        m_white_space = litehtml::white_space_pre;
}

// The font handle litehtml stores is really a RenderFont, as the casts in the drawing methods also
// assume. The text must be UTF-8.
int RenderReplaced::textWidth(const char* text)
{
    return RenderContainer::textWidth(reinterpret_cast<const RenderFont*>(get_font()), text);
}

int RenderReplaced::lineHeight()
{
    litehtml::font_metrics metrics;
    get_font(&metrics);
    return metrics.height;
}

// Gives the natural content size before CSS width and height, which render() applies afterwards.
// The size is cleared first, so a branch that returns early reports 0 by 0.
void RenderReplaced::get_content_size(litehtml::size& size, int maxWidth)
{
    const Element& e = *m_element;
    size = litehtml::size();
    switch (m_kind) {
    case RenderObject::Image: {
        // A box the page fixed does not depend on the image, so its arrival lays nothing out.
        int fixedWidth = lengthAttribute(e, widthAttr, maxWidth, -1);
        int fixedHeight = lengthAttribute(e, heightAttr, maxWidth, -1);
        if (fixedWidth >= 0 && fixedHeight >= 0) {
            size.width = fixedWidth;
            size.height = fixedHeight;
            return;
        }
        // One missing attribute is enough to need the decoded picture, which supplies the missing
        // side. Until it is decoded, the alt text sets the size.
        litehtml::size decoded = imageSize();
        if (decoded.width > 0 && decoded.height > 0) {
            size.width = lengthAttribute(e, widthAttr, maxWidth, decoded.width);
            size.height = lengthAttribute(e, heightAttr, maxWidth, decoded.height);
            return;
        }
        String alt = shownAttribute(e, altAttr);
        // The 4 extra pixels leave 2 on each side, matching the offset at which drawImage() places
        // the alt text. Without alt text and attributes the picture takes no room.
        int altWidth = alt.isEmpty() ? 0 : textWidth(alt.utf8String().c_str()) + 4;
        int altHeight = alt.isEmpty() ? 0 : lineHeight() + 4;
        size.width = lengthAttribute(e, widthAttr, maxWidth, altWidth);
        size.height = lengthAttribute(e, heightAttr, maxWidth, altHeight);
        return;
    }
    case RenderObject::TextControl: {
        // Columns are measured in widths of "0". If that is 7 pixels, a text field without a size
        // attribute is 20 * 7 + 6 = 146 wide.
        int charWidth = textWidth("0");
        if (e.hasTagName(textareaTag)) {
            size.width = lengthAttribute(e, colsAttr, 0, 20) * charWidth + 6;
            size.height = lengthAttribute(e, rowsAttr, 0, 2) * lineHeight() + 6;
            return;
        }
        // A size of 0 still leaves room for one character.
        size.width = std::max(1, lengthAttribute(e, sizeAttr, 0, 20)) * charWidth + 6;
        size.height = lineHeight() + 6;
        return;
    }
    case RenderObject::FormControl: {
        if (e.hasTagName(selectTag)) {
            const auto& select = static_cast<const HTMLSelectElement&>(e);
            int widest = 0;
            for (HTMLElement* item : select.listItems())
                widest = std::max(widest, textWidth(item->textContent().utf8String().c_str()));
            // A menu list's room around its text is the theme's padding.
            if (select.usesMenuList()) {
                size.width = widest;
                size.height = lineHeight();
                return;
            }
            // A list box with a size of 1 or less shows 4 rows; with 16-pixel lines it is 4 * 16 +
            // 6 = 70 high. The 22 extra pixels of width cover the 4 before the text and the 16
            // that painting keeps clear at the right.
            int rows = select.size() > 1 ? select.size() : 4;
            size.width = widest + 22;
            size.height = rows * lineHeight() + 6;
            return;
        }
        const auto& input = static_cast<const HTMLInputElement&>(e);
        // Check boxes and radio buttons report no natural size; theirs comes from the CSS lengths,
        // which the theme may have set in adjustControlStyle().
        if (input.isCheckable())
            return;
        String label = e.getAttribute(valueAttr);
        // Only a missing value attribute gets the default label; an empty one stays an empty
        // button. drawFormControl() repeats this choice, and a difference would make the label
        // misfit its box.
        if (label.isNull())
            label = input.inputType() == HTMLInputElement::RESET ? "Reset" : input.inputType() == HTMLInputElement::SUBMIT ? "Submit"
                                                                                                                           : "";
        size.width = textWidth(label.utf8String().c_str()) + 16;
        size.height = lineHeight() + 6;
        return;
    }
    case RenderObject::Frame:
        if (e.hasTagName(frameTag)) {
            // Without a frameset parent, a frame takes the whole available width and the
            // viewport's height.
            size.width = maxWidth;
            size.height = m_renderView->viewportHeight();
            if (Node* parent = e.parentNode(); parent && parent->hasTagName(framesetTag)) {
                const auto* frameset = static_cast<const HTMLFrameSetElement*>(parent);
                size_t index = 0;
                // Counts the frames and nested framesets before this one, skipping other nodes
                // such as white space, so the index is the cell number in the grid.
                for (Node* n = parent->firstChild(); n && n != &e; n = n->nextSibling())
                    index += n->hasTagName(frameTag) || n->hasTagName(framesetTag);
                // Cells fill row by row. With 2 columns, index 3 is column 3 % 2 = 1 and row 3 / 2
                // = 1, counting from 0. A frameset with rows alone is treated as having one
                // column.
                size_t columns = frameset->colLengths().size();
                if (columns)
                    size.width = frameTrackLength(frameset->colLengths(), index % columns, maxWidth);
                if (!frameset->rowLengths().empty())
                    size.height = frameTrackLength(frameset->rowLengths(), index / std::max<size_t>(1, columns), size.height);
            }
            // A track includes the frame's margins, borders and padding, so these come off to
            // leave the content size, never below 0.
            size.width = std::max(0, size.width - content_margins_width());
            size.height = std::max(0, size.height - content_margins_height());
            return;
        }
        // A child frame without attributes gets the customary 300 by 150 pixels.
        size.width = lengthAttribute(e, widthAttr, maxWidth, 300);
        size.height = lengthAttribute(e, heightAttr, maxWidth, 150);
        return;
    default:
        size.width = lengthAttribute(e, widthAttr, maxWidth, 0);
        size.height = lengthAttribute(e, heightAttr, maxWidth, 0);
        return;
    }
}

// Layout runs in a fixed order: outlines, natural size, CSS size, small-screen fitting, then
// automatic margins. The outlines come first because a frame's natural size already subtracts
// them.
int RenderReplaced::render(int x, int y, int maxWidth, bool)
{
    calc_outlines(maxWidth);
    m_pos.move_to(x, y);
    litehtml::size intrinsic;
    get_content_size(intrinsic, maxWidth);
    m_pos.width = intrinsic.width;
    m_pos.height = intrinsic.height;
    std::shared_ptr<litehtml::document> doc = get_document();
    bool cssWidth = !m_css_width.is_predefined();
    // A percentage height is treated as automatic, since no containing height is passed in; a
    // percentage width resolves against maxWidth.
    bool cssHeight = !m_css_height.is_predefined() && m_css_height.units() != litehtml::css_units_percentage;
    if (cssWidth)
        m_pos.width = doc->cvt_units(m_css_width, m_font_size, maxWidth);
    if (cssHeight)
        m_pos.height = doc->cvt_units(m_css_height, m_font_size, 0);
    if (!m_css_min_height.is_predefined() && m_css_min_height.units() != litehtml::css_units_percentage)
        m_pos.height = std::max(m_pos.height, doc->cvt_units(m_css_min_height, m_font_size, 0));
    // One given side of an image keeps the picture's proportions.
    if (m_kind == RenderObject::Image && intrinsic.width > 0 && intrinsic.height > 0 && cssWidth != cssHeight) {
        // A 200 by 100 picture with a CSS width of 50 becomes 25 high. The product is taken in 64
        // bits so that large sizes do not overflow, and the condition above rules out division by
        // zero.
        if (cssWidth)
            m_pos.height = static_cast<int>(static_cast<int64_t>(intrinsic.height) * m_pos.width / intrinsic.width);
        else
            m_pos.width = static_cast<int>(static_cast<int64_t>(intrinsic.width) * m_pos.height / intrinsic.height);
    }
    // Fitting comes after CSS so that it has the last word on the box. Pictures also pass their
    // decoded size, other kinds an empty one.
    if (m_element->document()->smallScreenLayout()) {
        if (m_kind == RenderObject::Frame)
            SmallScreenLayout::fitFrame(*m_element, m_pos, maxWidth, m_renderView->viewportHeight());
        else
            SmallScreenLayout::fitReplaced(*m_element, m_kind, m_pos, maxWidth, m_kind == RenderObject::Image ? imageSize() : litehtml::size());
    }
    // Automatic margins depend on the final width, so this must follow every size change. Only
    // then can the position move from the outer corner to the content corner.
    calc_auto_margins(maxWidth);
    m_pos.x += content_margins_left();
    m_pos.y += content_margins_top();
    // The caller gets the full outer width, including margins, borders and padding.
    return m_pos.width + content_margins_left() + content_margins_right();
}

// Must run before each lookup by src, so that the view can find the picture the element already
// holds. Elements that are not HTMLImageElement are left to the view's own lookup.
void RenderReplaced::adoptElementImage(const std::string& src)
{
    const auto* image = dynamic_cast<const HTMLImageElement*>(m_element);
    if (image)
        m_renderView->adoptImage(src, image->cachedImage());
}

litehtml::size RenderReplaced::imageSize()
{
    litehtml::size size;
    // The address is substituted and trimmed exactly as in drawImage(), so that measuring and
    // painting look up the same picture.
    std::string src = shownAttribute(*m_element, srcAttr).stripWhiteSpace().utf8String();
    adoptElementImage(src);
    m_renderView->container().get_image_size(src.c_str(), nullptr, size);
    return size;
}

// There are three outcomes: the picture is painted, nothing is painted while it is still loading,
// or a framed box with the alt text appears.
void RenderReplaced::drawImage(GraphicsContext* context, const litehtml::position& box)
{
    std::string src = shownAttribute(*m_element, srcAttr).stripWhiteSpace().utf8String();
    adoptElementImage(src);
    if (m_renderView->container().drawImage(context, src.c_str(), box, false))
        return;
    // An empty address has nothing to wait for and goes straight to the alt box.
    CachedImage* cached = src.empty() ? nullptr : m_renderView->image(src);
    if (cached && cached->isLoading()) {
        // Registers this box's renderer with the loading picture and leaves the area blank, so no
        // alt box flashes up before the picture arrives.
        m_renderView->awaitImage(cached, m_renderView->rendererFor(this));
        return;
    }
    // A picture that failed, or that the memory could not hold, shows its alt box.
    if (box.width <= 0 || box.height <= 0)
        return;
    // The clip keeps long alt text inside the box, and the matching restore() lifts it for
    // whatever is painted next.
    context->save();
    context->clip(FloatRect(box.x, box.y, box.width, box.height));
    Color frame(160, 160, 160);
    context->fillRect(FloatRect(box.x, box.y, box.width, 1), frame);
    context->fillRect(FloatRect(box.x, box.bottom() - 1, box.width, 1), frame);
    context->fillRect(FloatRect(box.x, box.y, 1, box.height), frame);
    context->fillRect(FloatRect(box.right() - 1, box.y, 1, box.height), frame);
    String alt = shownAttribute(*m_element, altAttr);
    const auto* font = reinterpret_cast<const RenderFont*>(get_font());
    if (!alt.isEmpty() && font) {
        context->setFillColor(Color(0, 0, 0));
        // Text is placed by its baseline, so the font's ascent is added to the top of the line.
        font->font.drawText(context, TextRun(alt.characters(), alt.length()), FloatPoint(box.x + 2, box.y + 2 + font->font.ascent()));
    }
    context->restore();
}

// Callers pass the top of the line, not the baseline; the ascent is added here.
void RenderReplaced::drawText(GraphicsContext* context, const String& text, int x, int y, const Color& color)
{
    const auto* font = reinterpret_cast<const RenderFont*>(get_font());
    if (!font || text.isEmpty())
        return;
    context->setFillColor(color);
    font->font.drawText(context, TextRun(text.characters(), text.length()), FloatPoint(x, y + font->font.ascent()));
}

void RenderReplaced::drawFormControl(GraphicsContext* context, const litehtml::position& box)
{
    // The theme and the text colour both need the renderer, so a control without one paints
    // nothing.
    RenderObject* object = m_renderView->rendererFor(this);
    IntRect rect(box.x, box.y, box.width, box.height);
    if (!object || rect.isEmpty())
        return;
    Color textColor = object->color();
    int lineHeight = this->lineHeight();
    if (m_element->hasTagName(selectTag)) {
        auto* select = static_cast<HTMLSelectElement*>(m_element);
        const Vector<HTMLElement*>& items = select->listItems();
        if (select->usesMenuList()) {
            // The theme paints the padding box; its padding holds the arrow box.
            IntRect paddingBox(rect.x() - m_padding.left, rect.y() - m_padding.top, rect.width() + m_padding.width(), rect.height() + m_padding.height());
            theme()->paintMenuList(object, context, paddingBox);
            context->save();
            // Sideways the clip is the content box, which keeps a long choice off the arrow in the
            // padding; vertically it reaches over the whole padding box.
            context->clip(FloatRect(rect.x(), paddingBox.y(), rect.width(), paddingBox.height()));
            int index = select->selectedIndex();
            // With no selection, or an index outside the list, the closed menu shows no text.
            if (index >= 0 && static_cast<size_t>(index) < items.size())
                drawText(context, items[index]->textContent(), rect.x(), paddingBox.y() + (paddingBox.height() - lineHeight) / 2, textColor);
            context->restore();
            return;
        }
        theme()->paintMenuList(object, context, rect);
        context->save();
        // Rows stop 16 pixels short of the right edge, part of the 22 that get_content_size()
        // adds.
        context->clip(FloatRect(rect.x(), rect.y(), std::max(0, rect.width() - 16), rect.height()));
        // A list box: one row per item, the chosen ones on the selection colour.
        int y = rect.y() + 3;
        // Rows that start below the box are skipped. Items that are not options, such as group
        // labels, are drawn but never highlighted.
        for (HTMLElement* item : items) {
            if (y >= rect.bottom())
                break;
            if (item->hasTagName(optionTag) && static_cast<HTMLOptionElement*>(item)->selected())
                context->fillRect(FloatRect(rect.x() + 1, y, rect.width() - 2, lineHeight), theme()->activeSelectionBackgroundColor());
            drawText(context, item->textContent(), rect.x() + 4, y, textColor);
            y += lineHeight;
        }
        context->restore();
        return;
    }
    auto* input = static_cast<HTMLInputElement*>(m_element);
    if (input->inputType() == HTMLInputElement::CHECKBOX) {
        theme()->paintCheckbox(object, context, rect);
        return;
    }
    if (input->inputType() == HTMLInputElement::RADIO) {
        theme()->paintRadio(object, context, rect);
        return;
    }
    theme()->paintButton(object, context, rect);
    String label = m_element->getAttribute(valueAttr);
    if (label.isNull())
        label = input->inputType() == HTMLInputElement::RESET ? "Reset" : input->inputType() == HTMLInputElement::SUBMIT ? "Submit"
                                                                                                                         : "";
    // The 8 pixels on the left are half of the 16 added to the label's width during sizing; the
    // text is centred vertically.
    drawText(context, label, rect.x() + 8, rect.y() + (rect.height() - lineHeight) / 2, textColor);
}

void RenderReplaced::drawTextControl(GraphicsContext* context, const litehtml::position& box)
{
    RenderObject* object = m_renderView->rendererFor(this);
    IntRect rect(box.x, box.y, box.width, box.height);
    if (!object || rect.isEmpty())
        return;
    // The field is painted before the value is examined, so an empty field still shows its box.
    theme()->paintTextField(object, context, rect);
    String value;
    bool textArea = m_element->hasTagName(textareaTag);
    if (textArea)
        value = static_cast<HTMLTextAreaElement*>(m_element)->value();
    else {
        auto* input = static_cast<HTMLInputElement*>(m_element);
        value = input->value();
        // A password shows one bullet per character, never the characters.
        if (input->inputType() == HTMLInputElement::PASSWORD && value.length())
            value = String(std::vector<UChar>(value.length(), 0x2022).data(), value.length());
    }
    if (value.isEmpty())
        return;
    int lineHeight = this->lineHeight();
    context->save();
    // The clip is inset from the edges so that long text does not paint over the field's border.
    context->clip(FloatRect(rect.x() + 2, rect.y() + 1, std::max(0, rect.width() - 4), std::max(0, rect.height() - 2)));
    if (!textArea) {
        drawText(context, value, rect.x() + 4, rect.y() + (rect.height() - lineHeight) / 2, object->color());
        context->restore();
        return;
    }
    // A text area shows its value line by line, as far as its box reaches.
    int y = rect.y() + 3;
    int start = 0;
    int length = static_cast<int>(value.length());
    // Each pass draws up to the next line break or the end. For "a\nb" the ranges are 0 to 1 and 2
    // to 3; start then becomes 4, past the length of 3, and the loop ends.
    while (start <= length && y < rect.bottom()) {
        int end = value.find('\n', start);
        if (end < 0)
            end = length;
        // Carriage returns are dropped so that text with CR LF line ends does not draw them as
        // characters.
        String line = value.substring(start, end - start).removeCharacters([](UChar c) { return c == '\r'; });
        drawText(context, line, rect.x() + 4, y, object->color());
        y += lineHeight;
        start = end + 1;
    }
    context->restore();
}

// The base class paints first, so that its background and borders lie beneath the content. The
// stored position is relative, and x and y shift it to where it is painted.
void RenderReplaced::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip)
{
    litehtml::html_tag::draw(hdc, x, y, clip);
    litehtml::position box = m_pos;
    box.x += x;
    box.y += y;
    auto* context = reinterpret_cast<GraphicsContext*>(hdc);
    if (m_kind == RenderObject::Image && context) {
        drawImage(context, box);
        return;
    }
    if (m_kind == RenderObject::FormControl && context) {
        drawFormControl(context, box);
        return;
    }
    if (m_kind == RenderObject::TextControl && context) {
        drawTextControl(context, box);
        // The text control is told after its field has been painted; an element that has none is
        // skipped.
        if (RenderTextControl* control = static_cast<HTMLFormControlElement*>(m_element)->textControl())
            control->controlPainted();
        return;
    }
    if (m_kind == RenderObject::Plugin && context) {
        // The plug-in view is looked up again at paint time, and without one the box stays as the
        // base class painted it.
        if (auto* plugIn = dynamic_cast<HTMLPlugInElement*>(m_element); plugIn && plugIn->pluginView())
            plugIn->pluginView()->paint(context, IntRect(box.x, box.y, box.width, box.height));
        return;
    }
    if (m_kind != RenderObject::Frame)
        return;
    // Only child frames get this far; the view paints the frame's contents into the box given
    // here.
    m_renderView->paintChildFrame(reinterpret_cast<GraphicsContext*>(hdc), m_element, IntRect(box.x, box.y, box.width, box.height));
}

} // namespace WebCore
