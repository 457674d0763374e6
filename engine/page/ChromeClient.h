#pragma once

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

class Element;
class Frame;
class Page;
class ResourceRequest;

// What the page asks of the window around it. Methods other than chromeDestroyed answer
// neutrally until the control implements them.
class ChromeClient {
public:
    virtual void chromeDestroyed() = 0;

    virtual void setWindowRect(const FloatRect&) { }
    virtual FloatRect windowRect() { return FloatRect(); }
    virtual FloatRect pageRect() { return FloatRect(); }
    virtual float scaleFactor() { return 1; }
    virtual void focus() { }
    virtual void unfocus() { }
    virtual bool canTakeFocus(int /*direction*/) { return false; }
    virtual void takeFocus(int /*direction*/) { }
    // A new window for a link or form whose target names no frame of this page; frameName is
    // that target ("_blank" for none). Null refuses it.
    virtual Page* createWindow(Frame*, const ResourceRequest&, const String& /*frameName*/) { return nullptr; }
    virtual void show() { }
    virtual bool canRunModal() { return false; }
    virtual void runModal() { }
    virtual void setToolbarsVisible(bool) { }
    virtual void setStatusbarVisible(bool) { }
    virtual void setScrollbarsVisible(bool) { }
    virtual void setMenubarVisible(bool) { }
    virtual void setResizable(bool) { }
    virtual void addMessageToConsole(const String& /*message*/, unsigned /*lineNumber*/, const String& /*sourceID*/) { }
    virtual bool canRunBeforeUnloadConfirmPanel() { return false; }
    virtual bool runBeforeUnloadConfirmPanel(const String&, Frame*) { return true; }
    virtual void closeWindowSoon() { }
    virtual void runJavaScriptAlert(Frame*, const String&) { }
    virtual bool runJavaScriptConfirm(Frame*, const String&) { return false; }
    virtual bool runJavaScriptPrompt(Frame*, const String& /*message*/, const String& /*defaultValue*/, String& /*result*/) { return false; }
    virtual void setStatusbarText(const String&) { }
    virtual bool shouldInterruptJavaScript() { return false; }
    // Whether the control is a widget (script dates then follow the system date order).
    virtual bool isWidget() const { return false; }
    // The kind of control the page is shown in (0 browser, 1 widget, 2 messenger, 3 other) and
    // its width in pixels (0 unknown).
    virtual uint8_t controlType() const { return 0; }
    virtual int32_t controlWidth() const { return 0; }
    // Whether the page belongs to a messaging client (its loads complete with the tracker marked).
    virtual bool isMessenger() const { return false; }
    virtual bool tabsToLinks() const { return true; }
    virtual IntRect windowResizerRect() const { return IntRect(); }
    virtual void repaint(const IntRect&, bool /*contentChanged*/, bool /*immediate*/ = false, bool /*repaintContentOnly*/ = false) { }
    virtual void scroll(const IntSize& /*scrollDelta*/, const IntRect& /*rectToScroll*/, const IntRect& /*clipRect*/) { }
    virtual void contentsSizeChanged(Frame*, const IntSize&) const { }
    virtual void mouseDidMoveOverElement(Element*, unsigned /*modifierFlags*/) { }
    virtual void setToolTip(const String&) { }
    virtual void print(Frame*) { }
    // Asks the host whether to follow a number found in the page (type 0 call, 1 mail), showing
    // its whole text; non-zero when the host was asked.
    virtual int32_t confirmSmartLink(int32_t /*type*/, intptr_t /*linkText*/) { return 0; }

    // The port's view of the page for the navigation modes. Without a backing store the
    // answers are false and the navigation uses the main frame view itself.
    virtual float getZoomFactor() { return 1; }
    virtual bool getBackingStoreViewRect(IntRect&) { return false; }
    virtual bool scrollBackingStoreBy(int /*dx*/, int /*dy*/) { return false; }
    // The backing store fits itself to the page again.
    virtual void relayoutBackingStore() { }
    // Moves the view so that page point (x, y) is its top left; 0 without a backing store.
    virtual int32_t backingStorePoint(int /*x*/, int /*y*/) { return 0; }
    virtual void updateBackingStoreRect(const IntRect&) { }
    // The drawing handle of the control's own window; -1 for none.
    virtual int32_t getOwnWindow() { return -1; }
    // The window that stands for the control while a native editor has the keys; -1 for none.
    virtual void setWindowHandle(int32_t) { }
    // Brings a rectangle of the page (window coordinates) into view.
    virtual void scrollRectIntoView(int x, int y, int width, int height)
    {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    // Asks the control to repaint a view's frame rectangle through its own expose event.
    virtual void postExposeEvent(const IntRect&) { }
    // The platform window and its graphics context the page is shown in; -1 when none.
    virtual void getWindowHandles(int32_t& window, int32_t& graphicsContext)
    {
        window = -1;
        graphicsContext = -1;
    }

protected:
    virtual ~ChromeClient() = default;
};

} // namespace WebCore
