#pragma once

#include "engine/dom/Node.h"
#include "engine/platform/graphics/IntPoint.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/RefPtr.h"

#include <stdint.h>

namespace WebCore {

class Frame;
class GraphicsContext;
class Page;

// Navigation modes as the page settings keep them.
enum NavigationMode : uint8_t {
    NavigationModeUnset = 0,
    NavigationModeScroll = 1,
    NavigationModeVirtualCursor = 2,
    NavigationModeFourWay = 4,
};

// Handset keys as the control passes them.
enum NavigationKeyCode {
    NavigationKeyLeft = 193,
    NavigationKeyUp = 194,
    NavigationKeyDown = 195,
    NavigationKeyRight = 196,
    NavigationKeySelect = 1233,
};

// Direction bits of the movement code.
enum NavigationDirection : uint32_t {
    NavigationUp = 1,
    NavigationDown = 2,
    NavigationLeft = 4,
    NavigationRight = 8,
};

// The navigation object of a page: turns handset keys and pen input into scrolling, cursor or
// focus movement and the engine's mouse events. The modes are subclasses built by the factory
// the navigation library installs; the engine only knows this base.
class CNavigation {
    WTF_MAKE_FAST_ALLOCATED;

public:
    typedef CNavigation* (*Factory)(Page*, uint8_t mode);

    // Installs the function that builds the object of a mode; without one pages get none.
    static void setFactory(Factory);
    static void initStatics();
    static void releaseStatics();
    // The object for the page's current mode, stored as the page's navigation object.
    static CNavigation* create(Page*);
    static void destroy(CNavigation*);
    // Replaces old by an object of the page's current mode, attached to the same frame.
    static void switchMode(CNavigation* old);
    // The module's current navigation object; null once it is destroyed.
    static CNavigation* current() { return s_current; }
    static int initialStep() { return s_initialStep; }

    virtual ~CNavigation();

    virtual void updateVisibleRect();
    virtual void setFrame(Frame*) = 0;
    virtual void reset() = 0;
    virtual int activate() = 0;
    virtual int handleKey(int key, bool released) = 0;
    virtual IntPoint cursorPosition() = 0;
    virtual void moveCursorTo(int x, int y) = 0;
    virtual int moveCursorToContentPoint(int x, int y) = 0;
    virtual void panBy(int dx, int dy) = 0;
    virtual int moveBy(int dx, int dy) = 0;
    virtual void pointerPressed(int x, int y) = 0;
    virtual void pointerMoved(int x, int y) = 0;
    virtual void pointerReleased(int x, int y) = 0;
    virtual void setEnabled(bool);
    virtual void setCursorHidden(bool hidden) { m_cursorHidden = hidden; }
    virtual void repaintCursor(bool) { }
    virtual IntRect cursorRect() { return IntRect(); }
    virtual void paintCursor(GraphicsContext*) = 0;
    virtual void drawCursorToScreen() = 0;
    virtual void refresh(bool) = 0;
    virtual Node* focusedNode() = 0;
    virtual Node* currentNode() { return m_node.get(); }

    void setScreenHandle(int32_t handle) { m_screenHandle = handle; }
    int32_t screenHandle() const { return m_screenHandle; }
    // Makes this the module's current object and attaches it again.
    void makeCurrent();
    bool isCurrent() const { return s_current == this; }

    Page* page() const { return m_page; }
    Frame* frame() const { return m_frame; }
    bool isEnabled() const { return m_enabled; }
    bool isEffective() const { return m_effective; }
    bool isCursorHidden() const { return m_cursorHidden; }
    const IntRect& visibleRect() const { return m_visibleRect; }
    float zoomFactor() const { return m_zoom; }
    int step() const { return m_step; }
    int maximumStep() const { return m_maxStep; }
    uint32_t blockedDirections() const { return m_blocked; }

    bool smartTouch() const { return m_smartTouch; }
    void setSmartTouch(bool on) { m_smartTouch = on; }
    int smartTouchRadius() const { return m_smartTouchRadius; }
    // Radii above 5 become 5; below 1 the smart-touch search is off.
    void setSmartTouchRadius(int);

    // The clickable element at a point of the main frame's contents, through child frames.
    bool hitTestClickable(int x, int y, RefPtr<Node>& node);
    static bool isClickable(Node*);
    // Moves a tap at a view point onto the nearest clickable element within the radius.
    IntPoint getRenderersAtSmartTouchLocation(const IntPoint&, RefPtr<Node>& node, bool& found);

protected:
    explicit CNavigation(Page*);

    // The current node, dropped when it left its document.
    Node* liveNode();
    void setCurrentNode(Node*);
    // Acceleration of a held key.
    void accelerate(bool released);
    void resetAcceleration();
    float chromeZoomFactor() const;
    // Scrolls the backing store (or the main frame view without one) by view pixels.
    void scrollBackingStoreBy(int dx, int dy);
    // Sends a mouse event at the navigation point (contents of the main frame).
    enum MouseAction { MouseMove,
        MousePress,
        MouseRelease };
    void sendMouseEvent(MouseAction);
    // The deepest frame and its element under a point of the main frame's contents.
    Node* deepestElementAt(const IntPoint& contentsPoint, Frame*& deepestFrame, IntPoint& framePoint);

    int32_t m_screenHandle { -1 };
    Page* m_page;
    Frame* m_frame { nullptr };
    RefPtr<Node> m_node;
    int m_step { 15 };
    IntPoint m_point;
    bool m_enabled { false };
    bool m_effective { false };
    bool m_cursorHidden { false };
    IntRect m_visibleRect;
    float m_zoom { 1 };
    uint32_t m_blocked { 0 };
    int m_maxStep { 100 };
    int m_accelFirst { 1 };
    int m_accelSecond { 0 };
    bool m_firstPress { false };
    bool m_smartTouch { true };
    int m_smartTouchRadius { 5 };
    bool m_inMouseEvent { false };

private:
    static CNavigation* s_current;
    static Factory s_factory;
    static int s_initialStep;
    static int s_accelerationUnit;
};

} // namespace WebCore
