#pragma once

#include "engine/page/CNavigation.h"

namespace WebCore {

// Plain scrolling: the arrow keys scroll the view, accelerating while a key is held; other
// keys go to the page; pen input reaches the page as mouse events at the point.
class CScrollNavigation final : public CNavigation {
public:
    explicit CScrollNavigation(Page*);

    static void initStatics() { }
    static void releaseStatics() { }

    void setFrame(Frame*) override;
    void reset() override;
    int activate() override { return 1; }
    int handleKey(int key, bool released) override;
    IntPoint cursorPosition() override { return IntPoint(); }
    void moveCursorTo(int, int) override { }
    int moveCursorToContentPoint(int, int) override { return 0; }
    void panBy(int dx, int dy) override;
    int moveBy(int dx, int dy) override;
    void pointerPressed(int x, int y) override;
    void pointerMoved(int x, int y) override;
    void pointerReleased(int x, int y) override;
    void paintCursor(GraphicsContext*) override { }
    void drawCursorToScreen() override { }
    void refresh(bool) override;
    Node* focusedNode() override { return liveNode(); }

private:
    void pointerEvent(int x, int y, MouseAction);
};

} // namespace WebCore
