#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/IntRect.h"

namespace WebCore {

class GraphicsContext;
class RenderObject;

// The parts of a form control's style the theme may adjust before layout, in pixels. A width,
// height or minimum height of -1 is automatic. Sides are top, right, bottom, left; a quirk
// margin is one the page's style sheets did not give.
struct ControlStyle {
    enum Side { Top,
        Right,
        Bottom,
        Left };

    int fontSize { 0 };
    bool rightToLeft { false };
    int width { -1 };
    int height { -1 };
    int minHeight { -1 };
    int margin[4] { 0, 0, 0, 0 };
    bool quirkMargin[4] { false, false, false, false };
    int padding[4] { 0, 0, 0, 0 };
    bool whiteSpacePre { false };
};

// How form controls the engine draws itself look: buttons, check boxes, radio buttons, menu
// lists and list boxes, painted into their content box (the port's theme).
class RenderTheme {
public:
    virtual ~RenderTheme() = default;

    virtual void paintCheckbox(RenderObject*, GraphicsContext*, const IntRect&) = 0;
    virtual void paintRadio(RenderObject*, GraphicsContext*, const IntRect&) = 0;
    virtual void paintButton(RenderObject*, GraphicsContext*, const IntRect&) = 0;
    // A menu list (one row) or a list box (several rows), chosen by the control.
    virtual void paintMenuList(RenderObject*, GraphicsContext*, const IntRect&) = 0;
    virtual void paintTextField(RenderObject*, GraphicsContext*, const IntRect&) = 0;

    // Style adjustments made when a control's style is computed. An automatic check box or
    // radio button is 13 pixels square unless the theme says otherwise.
    virtual void setCheckboxSize(ControlStyle& style) { setDefaultControlSize(style, 13); }
    virtual void setRadioSize(ControlStyle& style) { setDefaultControlSize(style, 13); }
    virtual void adjustMenuListStyle(ControlStyle&) { }
    virtual void adjustMenuListButtonStyle(ControlStyle&) { }

    virtual Color activeSelectionBackgroundColor() const { return Color(0, 0, 255); }
    virtual Color inactiveSelectionBackgroundColor() const { return Color(128, 128, 128); }

protected:
    static void setDefaultControlSize(ControlStyle& style, int side)
    {
        if (style.width < 0)
            style.width = side;
        if (style.height < 0)
            style.height = side;
    }
};

// The port's theme, made on first use and kept for the module's life.
RenderTheme* theme();

} // namespace WebCore
