#pragma once

#include "engine/history/HistoryItemViewState.h"
#include "engine/platform/Scrollbar.h"
#include "engine/platform/graphics/IntRect.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalGraphics.h"

#include <memory>
#include <stdint.h>

class SglRegion;

namespace WebCore {
class FrameView;
class HistoryItem;
class PlatformGraphicsContext;
class PlatformScrollbar;
} // namespace WebCore

namespace WebControl {

class WebControl;

// The view position and zoom a history item keeps for its page.
class WebBackingStoreViewState final : public WebCore::HistoryItemViewState {
public:
    WebBackingStoreViewState(int32_t x, int32_t y, float zoom)
        : viewX(x)
        , viewY(y)
        , zoom(zoom)
    {
    }
    std::unique_ptr<WebCore::HistoryItemViewState> clone() const override { return std::make_unique<WebBackingStoreViewState>(*this); }

    int32_t viewX;
    int32_t viewY;
    float zoom;
};

// The control's off-screen bitmap of its page. Three rectangles in page coordinates describe
// it: the frame (the contents), the backing store (what the bitmap holds) and the view (what
// the window shows); the frame contains the backing store, which contains the view. Engine
// invalidations collect in a dirty region and are painted into the bitmap; painted parts
// collect in a window update region and are copied to the window. After a scroll by the
// user, touch scroll bars stand over the window's right and bottom edges for a while.
class WebBackingStore final : public WebCore::ScrollbarClient {
public:
    explicit WebBackingStore(WebControl*);
    ~WebBackingStore() override;
    WebBackingStore(const WebBackingStore&) = delete;
    WebBackingStore& operator=(const WebBackingStore&) = delete;

    // Geometry.
    WebCore::IntRect controlRect() const;
    WebCore::IntRect frameRect() const;
    WebCore::IntRect backingStoreRect() const;
    WebCore::IntRect viewRect() const;
    WebCore::IntSize bitmapSize() const { return m_bitmapSize; }
    WebCore::IntPoint viewToContent(const WebCore::IntPoint&) const;
    WebCore::IntPoint contentToView(const WebCore::IntPoint&) const;
    float zoom() const { return m_zoom; }
    void setViewPosition(const WebCore::IntPoint&);
    void setBackingStorePosition(const WebCore::IntPoint&);
    QVBalGCHandle gc() const { return m_backingStoreGC; }
    QVBalGCHandle windowGC() const { return m_hWindowGC; }

    // Settings from the host.
    void setLarge(bool);
    bool isLarge() const { return m_large; }
    float minimumZoom() const { return m_large ? m_minimumZoom : 1.0f; }
    float maximumZoom() const { return m_maximumZoom; }
    // Copies the view to the window again with the zoom overlay's icons over it.
    void drawZoomOverlay();
    void setMaximumZoom(float zoom) { m_maximumZoom = zoom; }
    void setMinimumZoom(float zoom) { m_minimumZoom = zoom; }
    void setFitZoom(float);
    void setLayoutScale(float);
    bool bitmapNotGrown() const { return m_bitmapNotGrown; }

    // Painting.
    void invalidateContentRect(const WebCore::IntRect&);
    void addWindowUpdateRect(const WebCore::IntRect&, bool fromContent);
    // Paints the dirty region (everything with full) into the bitmap; -1 without a bitmap.
    int updateBackingStore(bool full);
    // Copies the window update region (or the given window rectangle) to the window.
    int PaintToWindow(int x, int y, int width, int height, bool copy, bool flush);
    int paintToOtherGC(QVBalGCHandle, int x, int y, int width, int height);
    // An engine repaint arrived: paints now, or once per throttle period while loading.
    void repaintRequest();
    // Rectangles painted into the bitmap since the control was made, for the host's tests.
    uint64_t paintedPixels() const { return m_paintedPixels; }

    // Moving.
    // False when the view did not move.
    bool scrollBy(float dx, float dy);
    void scrollByPixels(int dx, int dy);
    bool canScrollVertically(int dy) const;
    void scrollRectIntoView(const WebCore::IntRect&);
    int copyViewToGC(QVBalGCHandle, int x, int y, int sx, int sy, int width, int height);

    // Zoom: false when no bitmap for it could be had.
    bool setZoom(float zoom, int x, int y);
    // While a gesture zooms: the window shows the bitmap scaled to zoom around window point
    // (x, y); setZoom follows when the gesture ends. False when memory refuses the preview.
    bool liveZoom(float zoom, int x, int y);
    bool isLiveZoomRunning() const { return m_liveZoomRunning; }
    // Between the fit zoom and 1.0, centred on a content point.
    bool zoomToggle(const WebCore::IntPoint&);
    void fitPageWidth();

    // The touch scroll bars show while their timer runs.
    bool touchScrollBarsShown() const { return m_hTouchScrollBarTimer != -1; }
    WebCore::PlatformScrollbar* verticalScrollbar() const { return m_verticalScrollbar.get(); }
    WebCore::PlatformScrollbar* horizontalScrollbar() const { return m_horizontalScrollbar.get(); }

    // Rotation and resize.
    void RotateBackingStore(int x, int y, int width, int height, bool forced);
    // Shrinks to a view-sized bitmap when memory is short, and grows back.
    bool useMiniBackingStore();
    void restoreFullBackingStore();

    // History: the view position and zoom go with the item left, and come back with it.
    void saveViewState(WebCore::HistoryItem*);
    static const WebBackingStoreViewState* viewStateOf(WebCore::HistoryItem*);
    void restoreViewState(WebCore::HistoryItem*);
    void applyPendingRestore();

    // Page life.
    void resetForNewPage();
    void loadFinished();

    // The invariants of the three rectangles; reports and answers false when one is broken.
    bool checkInvariants() const;

    // ScrollbarClient: the touch bars only show where the view is; they move nothing.
    void valueChanged(WebCore::Scrollbar*) override { }

private:
    WebCore::IntSize maximumBitmapSize() const;
    WebCore::IntSize bitmapSizeForZoom(float zoom) const;
    // Whether a bitmap of that many pixels may be made now.
    bool memoryGate(int64_t pixels, double ratio) const;
    bool resizeBitmap(const WebCore::IntSize&);
    QVBalGCHandle createBitmapGC(const WebCore::IntSize&) const;
    void rebuildBitmapContext();
    void paintRect(const WebCore::IntRect&);
    void moveBackingStore(int dx, int dy);
    // False when the view did not move.
    bool scrollView(int dx, int dy);
    // Keeps the view in the frame and the backing store around the view.
    void fixPositions();
    WebCore::IntSize contentsSize() const;
    // The main frame view at the layout size; null without one.
    WebCore::FrameView* resizeFrameView();
    void layoutFrame();
    void paintAndTellHost();
    void startUpdateTimer();
    void destroyUpdateTimer();
    static void updateTimerFired(QVBalTimerHandle, void*);
    float wholePageZoom() const;
    void rebuildWindowContext();
    // Places the bars for the view; answers which of them show.
    void placeScrollbars(bool& vertical, bool& horizontal);
    // The control rectangle less the bars that show.
    WebCore::IntRect windowPaintArea();
    void paintScrollbars(bool flush);
    void startTouchScrollBarTimer();
    void destroyTouchScrollBarTimer();
    static void touchScrollBarTimerFired(QVBalTimerHandle, void*);

    WebControl* m_control;
    SglRegion* m_dirtyRegion { nullptr };
    SglRegion* m_windowUpdateRegion { nullptr };
    WebCore::PlatformGraphicsContext* m_bitmapContext { nullptr };
    WebCore::PlatformGraphicsContext* m_windowContext { nullptr };
    bool m_windowContextStale { true };
    QVBalGCHandle m_backingStoreGC { QVBAL_INVALID_GC };
    QVBalGCHandle m_hWindowGC { QVBAL_INVALID_GC };
    bool m_32bit { false };
    bool m_loading { false };
    std::unique_ptr<WebCore::PlatformScrollbar> m_horizontalScrollbar;
    std::unique_ptr<WebCore::PlatformScrollbar> m_verticalScrollbar;
    float m_zoom { 1.0f };
    float m_minimumZoom;
    float m_maximumZoom;
    float m_fitZoom { 0 };
    float m_layoutScale;
    float m_scrollRemainder[2] { 0, 0 };
    float m_paintOffset[2] { 0, 0 };
    WebCore::IntPoint m_backingStorePosition;
    WebCore::IntPoint m_viewPosition;
    WebCore::IntSize m_bitmapSize;
    WebCore::IntRect m_lastControlRect;
    bool m_restorePending { false };
    bool m_zoomKept { false };
    WebCore::IntPoint m_restorePosition;
    bool m_large { false };
    bool m_updatePending { false };
    bool m_liveZoomRunning { false };
    QVBalTimerHandle m_hUpdateContentsTimer { -1 };
    QVBalTimerHandle m_hTouchScrollBarTimer { -1 };
    bool m_bitmapNotGrown { false };
    bool m_rebuilding { false };
    uint64_t m_paintedPixels { 0 };
};

} // namespace WebControl
