/*
 * Paints form controls in device coordinates and adjusts their sizes, margins and paddings. Each
 * painter maps the control's rectangle through the context's transform and hands the result to the
 * canvas, so line widths and the arrow box have to be multiplied by the horizontal scale by hand.
 * Check boxes and radio buttons are resource pictures and buttons are plain rectangles, while menu
 * lists and text fields share one routine for background and border. The style functions draw
 * nothing: they change a ControlStyle, and the end padding they set there leaves room for the
 * arrow box painted later.
 */
#include "port/platform/graphics/Sgl/RenderThemeSgl.h"

#include "engine/dom/Document.h"
#include "engine/dom/Node.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h"
#include "port/platform/qvb/NotImplemented.h"
#include "port/platform/sgl/PlatformImageSgl.h"
#include "sgl/SglCanvas.h"
#include "sgl/SglPath.h"

#include <algorithm>
#include <cmath>
#include <litehtml.h>

namespace WebCore {

using namespace HTMLNames;

// The arrow box of a menu list is this wide at a scale of 1.
static const float s_arrowBoxWidth = 16;
static const SglColor s_arrowBoxColor = 0xFF00B1F8;

RenderTheme* theme()
{
    // Built on the first call and shared by later callers. Only the pointer is static, so the
    // object's destructor does not run at program exit.
    static RenderThemeSgl* s_theme = new RenderThemeSgl;
    return s_theme;
}

static SglColor toSglColor(const Color& color) { return SglColorSetARGB(color.alpha(), color.red(), color.green(), color.blue()); }

// The result is in device coordinates. Lengths combined with it, such as insets and stroke widths,
// must be scaled separately.
static SglRect mappedRect(GraphicsContext* context, const IntRect& rect)
{
    SglRect mapped;
    context->getCTM().matrix().mapRect(&mapped, SglRect::MakeXYWH(rect.x(), rect.y(), rect.width(), rect.height()));
    return mapped;
}

static float ctmScaleX(GraphicsContext* context) { return context->getCTM().matrix().getScaleX(); }

// Moves all four edges inwards by the same amount. Nothing stops the edges from crossing when the
// rectangle is narrower than twice that amount.
static void inset(SglRect& rect, float by) { rect.set(rect.fLeft + by, rect.fTop + by, rect.fRight - by, rect.fBottom - by); }

static SglPaint fillPaint(SglColor color)
{
    SglPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(color);
    return paint;
}

static SglPaint strokePaint(SglColor color, float width)
{
    SglPaint paint = fillPaint(color);
    paint.setStyle(SglPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    return paint;
}

// A null object, an object without a node and a node other than an input all count as unchecked.
// The tag test has to come before the cast, which is valid only for an input element.
static bool isChecked(RenderObject* object)
{
    Node* node = object ? object->node() : nullptr;
    return node && node->hasTagName(inputTag) && static_cast<HTMLInputElement*>(node)->checked();
}

static bool isFocused(RenderObject* object)
{
    Node* node = object ? object->node() : nullptr;
    return node && node->document() && node->document()->focusedNode() == node;
}

// Draws the resource picture name scaled into the device rectangle.
static void drawPicture(GraphicsContext* context, const char* name, const SglRect& destination)
{
    SglBitmap picture;
    // If the picture cannot be loaded the control stays unpainted; there is no drawn substitute.
    if (!loadResourceImage(name, &picture))
        return;
    SglPaint paint;
    paint.setFilterBitmap(true);
    context->canvas()->drawBitmapRect(picture, nullptr, destination, &paint);
}

void RenderThemeSgl::paintCheckbox(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    if (!context || context->paintingDisabled())
        return;
    // The picture is stretched over the whole mapped rectangle, whereas paintRadio keeps its
    // picture square.
    drawPicture(context, isChecked(object) ? "qvb_checkbox_on.png" : "qvb_checkbox_off.png", mappedRect(context, rect));
}

void RenderThemeSgl::paintRadio(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    if (!context || context->paintingDisabled())
        return;
    SglRect mapped = mappedRect(context, rect);
    // The shorter side sets the size, so the button stays round. A mapped area of 20 by 14 gets a
    // 14 by 14 picture at its top left corner, leaving 6 pixels free on the right.
    float side = std::min(mapped.width(), mapped.height());
    drawPicture(context, isChecked(object) ? "qvb_radiobutton_on.png" : "qvb_radiobutton_off.png",
        SglRect::MakeXYWH(mapped.fLeft, mapped.fTop, side, side));
}

void RenderThemeSgl::paintButton(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    if (!context || context->paintingDisabled())
        return;
    // Line widths stop growing at a scale of 2, while the rectangle itself follows the full
    // transform.
    float scale = std::min(ctmScaleX(context), 2.0f);
    SglRect box = mappedRect(context, rect);
    // A stroke is centred on its edge, so moving in by half its width keeps the border inside the
    // control. At a scale of 2 the box lies 1 pixel in and its 2 pixel border covers pixels 0 to
    // 2.
    inset(box, scale / 2);
    SglCanvas* canvas = context->canvas();
    canvas->drawRect(box, fillPaint(0xFFCCCCCC));
    canvas->drawRect(box, strokePaint(0xFF000000, scale));
    if (!isFocused(object))
        return;
    SglRect ring = box;
    // The focus ring leaves a gap inside the border. At a scale of 2 its centre line is 1 + 4 = 5
    // pixels from the control's edge, and its width of 4 covers 3 to 7, while the border ends at
    // 2.
    inset(ring, 2 * scale);
    canvas->drawRect(ring, strokePaint(0xFFFFA500, 2 * scale));
}

void RenderThemeSgl::setCheckboxSize(ControlStyle& style)
{
    // A negative size means automatic. Both flags are read before the base class call, which may
    // fill in the sizes and so hide which axes were automatic.
    bool autoWidth = style.width < 0;
    bool autoHeight = style.height < 0;
    RenderTheme::setCheckboxSize(style);
    if (style.fontSize < 11)
        return;
    // The style sheet's own margins give way to 2 pixels on the automatic axes.
    for (int side : { ControlStyle::Left, ControlStyle::Right }) {
        // Only margins flagged as quirk margins are replaced. An axis with a fixed size keeps its
        // margins, and with a font size below 11 both axes do.
        if (autoWidth && style.quirkMargin[side])
            style.margin[side] = 2;
    }
    for (int side : { ControlStyle::Top, ControlStyle::Bottom }) {
        if (autoHeight && style.quirkMargin[side])
            style.margin[side] = 2;
    }
}

void RenderThemeSgl::setRadioSize(ControlStyle& style)
{
    notImplemented();
    RenderTheme::setRadioSize(style);
}

// Room for the arrow box on the inline-end side of a menu list or menu-list button.
static void adjustMenuList(ControlStyle& style, int endPadding, int startPadding)
{
    // A control with a side of exactly 0 keeps its style untouched; a negative, automatic size
    // goes on.
    if (!style.width || !style.height)
        return;
    style.padding[ControlStyle::Top] = 2;
    style.padding[ControlStyle::Bottom] = 2;
    // The arrow box sits at the end of the line, on the left in right-to-left text, and the larger
    // padding must go to the same side that paintMenuList picks.
    style.padding[style.rightToLeft ? ControlStyle::Left : ControlStyle::Right] = endPadding;
    style.padding[style.rightToLeft ? ControlStyle::Right : ControlStyle::Left] = startPadding;
    // Any fixed height is dropped for an automatic one with a lower bound: a font size of 10 gives
    // a minimum height of 12, a font size of 20 gives 20.
    style.height = -1;
    style.minHeight = std::max(style.fontSize, 12);
    style.whiteSpacePre = true;
}

// At a scale of 1 the end padding of 22 holds the 16 pixel arrow box and leaves 6 pixels between
// it and the text.
void RenderThemeSgl::adjustMenuListStyle(ControlStyle& style) { adjustMenuList(style, 22, 2); }

void RenderThemeSgl::adjustMenuListButtonStyle(ControlStyle& style) { adjustMenuList(style, 24, 4); }

// Whether the style fixes the control's width or height at zero.
static bool hasZeroFixedSide(RenderObject* object)
{
    for (const char* property : { "width", "height" }) {
        // The text is compared literally, so a zero written with another unit, such as "0em", does
        // not match. The object must not be null.
        String value = object->styleValue(property);
        if (value == "0" || value == "0px")
            return true;
    }
    return false;
}

// The border paint of a menu list: its own width and colour, opaque black for a transparent
// colour, each channel inverted where it equals the text colour's.
static SglPaint menuListBorder(RenderObject* object, float scale)
{
    litehtml::element* element = object->element();
    // A missing element or a border width of zero or less falls back to 1, so there is always a
    // visible outline; the width is scaled at the end.
    int width = element && element->border_top() > 0 ? element->border_top() : 1;
    Color border(0, 0, 0);
    String value = object->styleValue("border-top-color");
    if (!value.isEmpty()) {
        litehtml::web_color parsed = litehtml::web_color::from_string(value.utf8String().c_str(), nullptr);
        // An empty or fully transparent colour leaves the black set above. For other values only
        // the three channels are taken, so partial transparency is dropped.
        if (parsed.alpha)
            border = Color(parsed.red, parsed.green, parsed.blue);
    }
    Color text = object->color();
    // Channels are compared one by one. Border (0, 128, 0) with text (0, 0, 0) becomes (255, 128,
    // 255), and a black border with black text turns white.
    auto channel = [](int c, int textChannel) { return c == textChannel ? 255 - c : c; };
    border = Color(channel(border.red(), text.red()), channel(border.green(), text.green()), channel(border.blue(), text.blue()));
    return strokePaint(toSglColor(border), width * scale);
}

// A white triangle.
static void fillTriangle(SglCanvas* canvas, const SglPoint (&corners)[3])
{
    SglPath path;
    path.moveTo(corners[0]);
    path.lineTo(corners[1]);
    path.lineTo(corners[2]);
    path.close();
    canvas->drawPath(path, fillPaint(0xFFFFFFFF));
}

// The box of a menu list, list box or text field: the control's background (white when it has
// none of its own, not transparent black) at the state alpha, and the menu-list border. Returns
// the box in device coordinates.
static SglRect paintControlBox(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    SglRect box = mappedRect(context, rect);
    inset(box, 0.5f);
    Color background = object->backgroundColor();
    if (!background.alpha())
        background = Color(255, 255, 255);
    SglPaint fill = fillPaint(toSglColor(background));
    float alpha = context->platformPrivate()->state()->alpha;
    // The state alpha is limited to 0 to 1 before it is scaled to a byte: 0.5 gives 127.5, rounded
    // to 128, and 1.7 gives 255.
    fill.setAlpha(static_cast<unsigned>(std::lround(std::fmax(0.0f, std::fmin(1.0f, alpha)) * 255)));
    SglCanvas* canvas = context->canvas();
    canvas->drawRect(box, fill);
    canvas->drawRect(box, menuListBorder(object, ctmScaleX(context)));
    return box;
}

void RenderThemeSgl::paintMenuList(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    // The null test on the object must precede hasZeroFixedSide, which uses it unchecked.
    if (!object || !context || context->paintingDisabled() || hasZeroFixedSide(object))
        return;
    float scale = ctmScaleX(context);
    SglRect box = paintControlBox(object, context, rect);
    float v = s_arrowBoxWidth * scale;
    SglPaint border = menuListBorder(object, scale);
    SglCanvas* canvas = context->canvas();
    // The arrow box starts at the left edge in right-to-left text, otherwise one box width before
    // the right edge.
    float x = object->isRightToLeft() ? box.fLeft : box.fRight - v;
    float h = box.height();
    Node* node = object->node();
    // Only a select element that does not use a menu list gets two arrows. An object without a
    // node is drawn as a menu list.
    bool listBox = node && node->hasTagName(selectTag) && !static_cast<HTMLSelectElement*>(node)->usesMenuList();
    if (!listBox) {
        SglRect arrowBox = SglRect::MakeXYWH(x, box.fTop, v, h);
        canvas->drawRect(arrowBox, fillPaint(s_arrowBoxColor));
        canvas->drawRect(arrowBox, border);
        // One arrow pointing down, as y grows downwards: the base is a quarter of the way down the
        // box and the tip at 0.7 of its height.
        fillTriangle(canvas, { { x + v / 4, box.fTop + h / 4 }, { x + v / 2, box.fTop + 0.7f * h }, { x + 3 * v / 4, box.fTop + h / 4 } });
        // The arrow box was painted over part of the outline, so the outline is drawn again on
        // top.
        canvas->drawRect(box, border);
        return;
    }
    // Two squares, one at the top and one at the bottom. In a box lower than two squares they
    // overlap and the lower one covers the upper.
    SglRect up = SglRect::MakeXYWH(x, box.fTop, v, v);
    SglRect down = SglRect::MakeXYWH(x, box.fBottom - v, v, v);
    for (const SglRect& arrowBox : { up, down }) {
        canvas->drawRect(arrowBox, fillPaint(s_arrowBoxColor));
        canvas->drawRect(arrowBox, border);
    }
    // With a square of 16 the upper tip is 4.8 pixels below the top edge and its base 8 below; the
    // lower arrow mirrors this from the bottom edge.
    fillTriangle(canvas, { { x + v / 4, box.fTop + v / 2 }, { x + v / 2, box.fTop + 0.3f * v }, { x + 3 * v / 4, box.fTop + v / 2 } });
    fillTriangle(canvas, { { x + v / 4, box.fBottom - v / 2 }, { x + v / 2, box.fBottom - 0.3f * v }, { x + 3 * v / 4, box.fBottom - v / 2 } });
    canvas->drawRect(box, border);
}

// A text field or text area: the control box alone.
void RenderThemeSgl::paintTextField(RenderObject* object, GraphicsContext* context, const IntRect& rect)
{
    if (!object || !context || context->paintingDisabled() || hasZeroFixedSide(object))
        return;
    paintControlBox(object, context, rect);
}

} // namespace WebCore
