#pragma once

#include "engine/platform/ScrollbarTheme.h"

namespace WebCore {

// The handset's scroll bars for frame views: five pixels thick, no buttons, a grey track and a
// framed light thumb.
class ScrollbarThemeKrt final : public ScrollbarTheme {
public:
    int scrollbarThickness(ScrollbarControlSize = RegularScrollbar) override { return 5; }
    void themeChanged();
    bool invalidateOnMouseEnterExit();
    bool shouldCenterOnThumb(Scrollbar*);
    bool hasButtons(Scrollbar*) override { return false; }
    bool hasThumb(Scrollbar* bar) override { return thumbLength(bar) >= 1; }
    IntRect backButtonRect(Scrollbar*) override { return IntRect(); }
    IntRect forwardButtonRect(Scrollbar*) override { return IntRect(); }
    // The bar's full length at the theme's thickness; empty when shorter than two thicknesses.
    IntRect trackRect(Scrollbar*) override;
    void paintTrackBackground(GraphicsContext*, Scrollbar*, const IntRect&) override;
    void paintButton(GraphicsContext*, Scrollbar*, const IntRect&) override;
    void paintThumb(GraphicsContext*, Scrollbar*, const IntRect&) override;
    int portQuery() { return 0; }
};

} // namespace WebCore
