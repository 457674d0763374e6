#pragma once

#include "engine/history/HistoryItemViewState.h"
#include "engine/platform/graphics/IntRect.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalGraphics.h"

#include <stdint.h>

class SglRegion;

namespace WebCore {
class HistoryItem;
class PlatformGraphicsContext;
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
// collect in a window update region and are copied to the window.
class WebBackingStore {
public:
    explicit WebBackingStore(WebControl*);
    ~WebBackingStore();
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
    void scrollBy(float dx, float dy);
    void scrollByPixels(int dx, int dy);
    bool canScrollVertically(int dy) const;
    void scrollRectIntoView(const WebCore::IntRect&);
    int copyViewToGC(QVBalGCHandle, int x, int y, int sx, int sy, int width, int height);

    // Zoom: false when no bitmap for it could be had.
    bool setZoom(float zoom, int x, int y);
    void fitPageWidth();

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
    void scrollView(int dx, int dy);
    // Keeps the view in the frame and the backing store around the view.
    void fixPositions();
    WebCore::IntSize contentsSize() const;
    void layoutFrame();
    void startUpdateTimer();
    void destroyUpdateTimer();
    static void updateTimerFired(QVBalTimerHandle, void*);

    WebControl* m_control;
    SglRegion* m_dirtyRegion { nullptr };
    SglRegion* m_windowUpdateRegion { nullptr };
    WebCore::PlatformGraphicsContext* m_bitmapContext { nullptr };
    QVBalGCHandle m_backingStoreGC { QVBAL_INVALID_GC };
    QVBalGCHandle m_hWindowGC { QVBAL_INVALID_GC };
    bool m_32bit { false };
    bool m_loading { false };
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
    QVBalTimerHandle m_hUpdateContentsTimer { -1 };
    bool m_bitmapNotGrown { false };
    bool m_rebuilding { false };
    uint64_t m_paintedPixels { 0 };
};

} // namespace WebControl
