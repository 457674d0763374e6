/*
 * The zoom overlay: zoom-in and zoom-out icons around a zoom bar beside the point where a pen
 * zoom started, drawn straight on the screen from the browser's resource bitmaps. Dragging
 * pushes the icons apart and turns the drag into a zoom value within the allowed range.
 */
#ifndef QVBAL_ZOOM_UI_KRT_H
#define QVBAL_ZOOM_UI_KRT_H

#include "platform/QVBalGraphics.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Items of the resource file "QVBrowserRsrc.rbm". */
enum {
    QVBAL_ZOOM_ITEM_IN = 20,
    QVBAL_ZOOM_ITEM_IN_DIM = 21,
    QVBAL_ZOOM_ITEM_OUT = 22,
    QVBAL_ZOOM_ITEM_OUT_DIM = 23,
    QVBAL_ZOOM_ITEM_BAR = 24,
    QVBAL_ZOOM_ITEM_POPUP = 28
};

/* A rectangle of the overlay, screen pixels. */
typedef struct QVBalZoomRect {
    int x;
    int y;
    int width;
    int height;
} QVBalZoomRect;

/* Lays out and draws the overlay for a zoom starting at (x, y) of window. Returns 1, or 0. */
int QVBalDrawZoomBitmap(QVBalGCHandle screenGC, int x, int y, QVBalWindowHandle window);
/* Draws the icons again where they are now, dimmed at a limit, on screenGC. Returns 1, or 0. */
int DrawPageZoomedIcon(QVBalGCHandle screenGC, QVBalWindowHandle window);
/* Moves the icons by a drag of dy and works out the zoom value from current within
 * [minimum, maximum]. */
void QVBalZoomMove(int dx, int dy, QVBalWindowHandle window, float current, float minimum, float maximum);
/* Value 1 draws the popup with the overlay; any other value does not. */
void QVBalSetZoomPopup(int value);
/* Gives the six bitmaps back to the resource service. */
void QVBalFreeZoomBitmaps(void);
/* The rectangles of the icons: 0 zoom in, 1 zoom out, 2 bar, 3 popup. Returns 1, or 0 for
 * another index. */
int QVBalZoomGetRect(int index, QVBalZoomRect* rect);
/* Whether the last move reached the minimum (1) or the maximum (2), else 0. */
int QVBalZoomGetLimit(void);

#ifdef __cplusplus
}
#endif

#endif
