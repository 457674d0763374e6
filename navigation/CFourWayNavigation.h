#pragma once

#include "engine/page/CNavigation.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// Four-way focus: the arrow keys move a focus between clickable elements, scrolling by half a
// view when nothing lies in the pressed direction; select clicks the focused element. The
// focus shows through hover: the element under a mouse move gets the page's hover style.
class CFourWayNavigation final : public CNavigation {
public:
    // One clickable element: its box clipped to the visible rectangle, and its node.
    struct FocusRecord {
        int top { 0 };
        int bottom { 0 };
        int left { 0 };
        int right { 0 };
        int centerX { 0 };
        int centerY { 0 };
        RefPtr<Node> node;
    };

    explicit CFourWayNavigation(Page*);
    ~CFourWayNavigation() override;

    static void initStatics() { }
    static void releaseStatics() { }

    void setFrame(Frame*) override;
    void reset() override;
    int activate() override;
    int handleKey(int key, bool released) override;
    IntPoint cursorPosition() override { return IntPoint(); }
    void moveCursorTo(int, int) override { }
    int moveCursorToContentPoint(int, int) override { return 0; }
    void panBy(int, int) override { }
    int moveBy(int, int) override { return 0; }
    void pointerPressed(int x, int y) override { focusAtPoint(x, y); }
    void pointerMoved(int x, int y) override { focusAtPoint(x, y); }
    void pointerReleased(int x, int y) override { focusAtPoint(x, y); }
    void paintCursor(GraphicsContext*) override { }
    void drawCursorToScreen() override { }
    void refresh(bool) override;
    Node* focusedNode() override { return liveNode(); }
    Node* currentNode() override { return liveNode(); }

    bool isActive() const { return m_active; }
    const FocusRecord& focus() const { return m_focus; }
    const Vector<FocusRecord>& focusList() const { return m_list; }
    int pageStep() const { return m_pageStep; }

private:
    void focusAtPoint(int x, int y);
    void buildFocusList();
    // The best entry in a direction against the current focus; -1 for none.
    int chooseCandidate(uint32_t direction) const;
    int moveFocus(uint32_t direction);
    bool scrollView(uint32_t direction);
    void showFocus();
    void chooseInitialFocus();
    void clickFocus();
    void typeIntoFocus(int key);
    void setFocus(const FocusRecord&);
    void updateVisibleEdges();

    Vector<FocusRecord> m_list;
    int m_visibleBottom { 250 };
    int m_visibleTop { 0 };
    int m_visibleRight { 250 };
    int m_visibleLeft { 0 };
    int m_pageStep { 0 };
    bool m_active { false };
    FocusRecord m_focus;
};

} // namespace WebCore
