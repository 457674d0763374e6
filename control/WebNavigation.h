#pragma once

#include "engine/dom/Node.h"
#include "engine/platform/graphics/IntPoint.h"
#include "memory/CObjectBase.h"
#include "qvb/WebControl.h"

#include <stdint.h>

namespace WebCore {
class CNavigation;
} // namespace WebCore

namespace WebControl {

class WebControl;

// The control's navigation input: the host's keys reach the page's navigation object, pen
// points are mapped to the contents, hit-tested and delivered as pointer events, and drags
// and flicks scroll the view.
class WebNavigation final : public INavigation, public WMM::CObjectBase {
public:
    explicit WebNavigation(WebControl*);
    ~WebNavigation();

    int32_t KeyPressed(int32_t key) override;
    int32_t KeyRepeated(int32_t key) override { return KeyPressed(key); }
    int32_t KeyReleased(int32_t key) override;
    int32_t reservedNavigation3() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t TouchPressed(int32_t x, int32_t y) override;
    int32_t TouchReleased(int32_t x, int32_t y, int32_t checkScroll, int32_t notify) override;
    int32_t TouchLongPressed(int32_t x, int32_t y) override;
    int32_t sendPointerEvent(int32_t x, int32_t y) override;
    int32_t scrollPane(int32_t dx, int32_t dy) override;
    int32_t selectRectAtPoint(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t flickScrollPane(int32_t vx, int32_t vy) override;
    int32_t setSuspendMode(int32_t mode) override;
    int32_t getSuspendMode() override { return m_suspendMode; }
    int32_t getSmartTouch() override;
    int32_t setSmartTouch(int32_t on) override;
    int32_t setNavigationValue(int32_t radius) override;
    int32_t isZoomMode() override { return m_zoomMode; }
    int32_t setZoomMode(int32_t mode) override;
    int32_t reservedNavigation18() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t isPointOnImage(int32_t x, int32_t y) override;
    int32_t reservedNavigation20() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedNavigation21() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t isSameFormElementAtPoint(int32_t x, int32_t y) override;
    int32_t isFormElementAtPoint(int32_t x, int32_t y) override;
    int32_t scrollBackingStoreTo(int32_t y) override;
    int32_t scrollToFocusedElement() override;

    // Drops a component whose magnitude times 4 is below the other's.
    static void dominantAxis(int32_t& dx, int32_t& dy);
    // The first step of a flick covering range, decelerating by 7 a pass.
    static int32_t flickStartStep(int32_t range);
    // Ends a zoom: zoom mode off and the timer gone.
    // Ends a pen zoom: the overlay's bitmaps go back; applyZoom first takes its value.
    void endZoom();
    void applyZoom();

private:
    enum PointerType { PointerMoved = 0,
        PointerPressed = 1,
        PointerReleased = 2 };

    WebCore::CNavigation* navigation() const;
    bool isVetoed() const;
    WebCore::IntPoint toContents(int32_t x, int32_t y) const;
    void deliver(const WebCore::IntPoint&, PointerType);
    bool hitTest(const WebCore::IntPoint&, WebCore::Node*& node);
    void tapRelease(int32_t x, int32_t y, int32_t notify);
    void scrollView(int32_t dx, int32_t dy);

    WebControl* m_control;
    int32_t m_suspendMode { 0 };
    int32_t m_dragX { 0 };
    int32_t m_dragY { 0 };
    int32_t m_lastReleaseTick { 0 };
    bool m_formElementHit { false };
    int32_t m_zoomX { 0 };
    int32_t m_zoomY { 0 };
    // The contents point a pen zoom started at: the zoomed view centres on it.
    WebCore::IntPoint m_zoomCentre;
    uint8_t m_zoomMode { 0 };
    // The form element the last same-element question found; held so it cannot dangle.
    WTF::RefPtr<WebCore::Node> m_lastFormElement;
    int32_t m_tapLeft { 0 };
    int32_t m_tapTop { 0 };
    int32_t m_tapRight { 0 };
    int32_t m_tapBottom { 0 };
};

} // namespace WebControl
