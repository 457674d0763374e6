#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/IntRect.h"

namespace WebCore {

class GraphicsContext;
class RenderObject;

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

    virtual Color activeSelectionBackgroundColor() const { return Color(0, 0, 255); }
    virtual Color inactiveSelectionBackgroundColor() const { return Color(128, 128, 128); }
};

// The port's theme, made on first use and kept for the module's life.
RenderTheme* theme();

} // namespace WebCore
