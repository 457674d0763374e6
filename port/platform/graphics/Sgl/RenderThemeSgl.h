#pragma once

#include "engine/rendering/RenderTheme.h"

namespace WebCore {

// The handset's form controls: check boxes and radio buttons as resource pictures, buttons,
// menu lists and list boxes as small vector drawings scaled with the current transform.
class RenderThemeSgl final : public RenderTheme {
public:
    void paintCheckbox(RenderObject*, GraphicsContext*, const IntRect&) override;
    void paintRadio(RenderObject*, GraphicsContext*, const IntRect&) override;
    void paintButton(RenderObject*, GraphicsContext*, const IntRect&) override;
    void paintMenuList(RenderObject*, GraphicsContext*, const IntRect&) override;
    void paintTextField(RenderObject*, GraphicsContext*, const IntRect&) override;
    void setCheckboxSize(ControlStyle&) override;
    void setRadioSize(ControlStyle&) override;
    void adjustMenuListStyle(ControlStyle&) override;
    void adjustMenuListButtonStyle(ControlStyle&) override;
    Color activeSelectionBackgroundColor() const override { return Color(206, 227, 245); }
    Color inactiveSelectionBackgroundColor() const override { return Color(255, 165, 0); }
};

} // namespace WebCore
