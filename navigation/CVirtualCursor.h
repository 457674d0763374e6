#pragma once

#include "engine/page/CNavigation.h"

namespace WebCore {

class FrameView;

// A pointer picture the arrow keys move over the page; select clicks under it, pushing it
// against an edge of the view scrolls the page, and a slow cursor snaps onto the next
// clickable element ahead of it.
class CVirtualCursor final : public CNavigation {
public:
    // One axis of the cursor: its offset inside the visible rectangle and the offset's range.
    struct CursorAxis {
        double value { 0 };
        double minimum { 0 };
        double maximum { 0 };
        double step { 10 };
        uint8_t direction { 1 };
        bool vertical { false };
        void setValue(double v)
        {
            value = v > maximum ? maximum : v;
            if (value < minimum)
                value = minimum;
        }
    };

    // The picture's size and the hot spot inside it.
    static const int cursorSize = 24;
    static const int hotSpotX = 8;
    static const int hotSpotY = 4;

    explicit CVirtualCursor(Page*);
    ~CVirtualCursor() override;

    static void initStatics() { }
    static void releaseStatics() { }

    void setFrame(Frame*) override;
    void reset() override;
    int activate() override;
    int handleKey(int key, bool released) override;
    IntPoint cursorPosition() override { return m_frame ? m_point : IntPoint(); }
    void moveCursorTo(int x, int y) override;
    int moveCursorToContentPoint(int x, int y) override;
    void panBy(int dx, int dy) override;
    int moveBy(int dx, int dy) override;
    void pointerPressed(int x, int y) override { pointer(x, y, MousePress); }
    void pointerMoved(int x, int y) override { pointer(x, y, MouseMove); }
    void pointerReleased(int x, int y) override { pointer(x, y, MouseRelease); }
    void setEnabled(bool) override;
    void setCursorHidden(bool) override;
    void repaintCursor(bool) override;
    IntRect cursorRect() override { return m_cursorRect; }
    void paintCursor(GraphicsContext*) override;
    void drawCursorToScreen() override;
    void refresh(bool rescale) override;
    Node* focusedNode() override { return liveNode(); }

    const CursorAxis& horizontalAxis() const { return m_horizontal; }
    const CursorAxis& verticalAxis() const { return m_vertical; }
    int topLimit() const { return m_topLimit; }
    int bottomLimit() const { return m_bottomLimit; }

private:
    void pointer(int x, int y, MouseAction);
    // Moves by step in one direction, snapping onto clickables when asked; 1 when it scrolled
    // the whole way it had to.
    int move(uint32_t direction, int step, bool snap);
    int snapDistance(uint32_t direction, int step);
    // Scrolls the frames by amount along an axis; 1 when a frame took all of it.
    int scrollFrames(CursorAxis&, int amount, bool towardsEnd);
    void edgeCallback(CursorAxis&);
    void updateAxis(CursorAxis&);
    int extent(bool vertical) const;

    CursorAxis m_horizontal;
    CursorAxis m_vertical;
    bool m_horizontalRebase { true };
    bool m_verticalRebase { true };
    int m_frameLeft { 0 };
    int m_frameTop { 0 };
    float m_scrollAmount { 0 };
    IntRect m_cursorRect { 0, 0, cursorSize, cursorSize };
    int m_topLimit { 60 };
    int m_bottomLimit { 60 };
    int m_leftLimit { 50 };
    int m_rightLimit { 50 };
    int m_horizontalExtent { 0 };
    int m_verticalExtent { 0 };
};

} // namespace WebCore
