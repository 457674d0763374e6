#pragma once

#include "engine/platform/Scrollbar.h"

namespace WebCore {

// How scroll bars look. The composite part here splits a bar into its track and thumb from
// its values and paints them in order; the port's native theme gives the sizes and colours.
class ScrollbarTheme {
public:
    virtual ~ScrollbarTheme() = default;
    // The port's theme, built on first use and kept for the life of the module.
    static ScrollbarTheme* nativeTheme();

    virtual int scrollbarThickness(ScrollbarControlSize = RegularScrollbar) = 0;
    virtual bool hasButtons(Scrollbar*) = 0;
    virtual bool hasThumb(Scrollbar*) = 0;
    virtual IntRect backButtonRect(Scrollbar*) = 0;
    virtual IntRect forwardButtonRect(Scrollbar*) = 0;
    virtual IntRect trackRect(Scrollbar*) = 0;

    // Length of the track along the bar, and the thumb's length and offset in it.
    int trackLength(Scrollbar*);
    virtual int thumbLength(Scrollbar*);
    virtual int thumbPosition(Scrollbar*);
    int minimumThumbLength(Scrollbar* bar) { return scrollbarThickness(bar->controlSize()); }
    IntRect thumbRect(Scrollbar*);

    // Paints the track, the buttons and the thumb that meet damage.
    virtual void paint(Scrollbar*, GraphicsContext*, const IntRect& damage);
    virtual void paintTrackBackground(GraphicsContext*, Scrollbar*, const IntRect&) = 0;
    virtual void paintButton(GraphicsContext*, Scrollbar*, const IntRect&) = 0;
    virtual void paintThumb(GraphicsContext*, Scrollbar*, const IntRect&) = 0;
};

} // namespace WebCore
