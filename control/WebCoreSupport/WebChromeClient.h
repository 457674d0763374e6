#pragma once

#include "engine/page/ChromeClient.h"
#include "memory/CObjectBase.h"
#include "qvb/WebControlListener.h"

#include <stdint.h>

namespace WebControl {

class WebControl;

// The control's answers to the engine's questions about windows, dialogs and repaints, and
// the port's operations through which pages, widgets and the native editor reach the host.
// Backing-store operations answer empty until the control has a backing store.
class WebChromeClient final : public WebCore::ChromeClient, public WMM::CObjectBase {
public:
    // Bits of the page's expose flags.
    enum { ExposeRefused = 1,
        ExposePending = 2 };

    explicit WebChromeClient(WebControl*);

    WebControl* control() const { return m_control; }

    // Port operations.
    uint8_t controlType() const override;
    int32_t setPreferenceForKey(const char* key, const char* value);
    intptr_t preferenceForKey(const char* key);
    bool maximizeWindow(const char* text);
    bool isNetworkAvailable();
    int32_t language(intptr_t, intptr_t);
    int32_t resizeWindow(int32_t width, int32_t height);
    // A page's request to open a URL in the host; script URLs are never handed over.
    void openURL(const char* url);
    void notify(int32_t value);
    void setScroll(int32_t);
    int32_t mccMnc(intptr_t, intptr_t);
    void launchNavigationApp(int32_t);
    void launchCommunities(const char*);
    void launchFacebook(const char*);
    void launchMySpace(const char*, const char*);
    int32_t memoryAvailable(intptr_t, intptr_t);
    intptr_t memoryStatusView(int32_t);
    void singleSignOn(const char*, const char*, const char*, const char*);
    void forwardWidgetValue(intptr_t);
    // Writes one piece of a saved page into name inside folder (made when missing); the file
    // stays open in *fileSlot until the last piece, a short write, or a call without data.
    // True when every byte was written.
    bool writeSavePageFile(int32_t* fileSlot, const char* name, const char* folder, const char* data, int32_t length, bool last);
    // A check box or radio button changed.
    void checkableChanged();
    // The widget out-value queries: the int the host wrote, 0 when it answered 0.
    intptr_t widgetValue(int32_t slot);
    intptr_t forwardChromeRequest(intptr_t, intptr_t);
    int32_t savePageFailed(intptr_t, intptr_t);
    void wmlsAlert(const char*);
    bool wmlsConfirm(intptr_t, intptr_t, intptr_t);
    bool wmlsPrompt(intptr_t, intptr_t);
    // The WMLScript dialogs with their answers: false when the host refused the dialog;
    // answered tells whether the host answered at once, with answer "true" or "false" (confirm)
    // or the text typed (prompt).
    bool wmlsConfirm(const char* message, const char* ok, const char* cancel, WebCore::String& answer, bool& answered);
    bool wmlsPrompt(const char* message, const char* defaultInput, WebCore::String& answer, bool& answered);
    bool subscribeFeed(intptr_t, intptr_t);
    void scheduleReload(WebCore::Frame*);
    void getWindowHandles(int32_t& window, int32_t& graphicsContext) override;
    void setWindowHandle(int32_t handle) override;
    int32_t controlWidth() const override;
    void clearPendingFlag();
    float getZoomFactor() override;
    bool getBackingStoreViewRect(WebCore::IntRect&) override;
    bool isUserEventActive() const;
    int32_t confirmSmartLink(int32_t kind, intptr_t extra) override;
    bool isScriptEventBlocked() const;
    bool isWidget() const;
    bool isMessenger() const override;
    void relayoutBackingStore() override;
    int32_t backingStorePoint(int x, int y) override;
    bool openTextEditor(intptr_t, intptr_t);
    void forwardTextEditorNotice(intptr_t, intptr_t);
    void forwardTextEditorEvent(intptr_t, intptr_t, intptr_t);
    void setTouchActive(bool active) { m_touchActive = active; }
    bool isTouchActive() const { return m_touchActive; }
    void setScriptEventFlag(uint8_t);
    uint8_t scriptEventFlag() const;

    // Engine operations.
    void chromeDestroyed() override;
    WebCore::FloatRect windowRect() override { return WebCore::FloatRect(); }
    bool canTakeFocus(int) override { return true; }
    WebCore::Page* createWindow(WebCore::Frame*, const WebCore::ResourceRequest&, const WebCore::String& frameName) override;
    void show() override;
    void closeWindowSoon() override;
    void runJavaScriptAlert(WebCore::Frame*, const WebCore::String&) override;
    bool runJavaScriptConfirm(WebCore::Frame*, const WebCore::String&) override;
    bool runJavaScriptPrompt(WebCore::Frame*, const WebCore::String& message, const WebCore::String& defaultValue, WebCore::String& result) override;
    void repaint(const WebCore::IntRect&, bool contentChanged, bool immediate, bool repaintContentOnly) override;
    void postExposeEvent(const WebCore::IntRect&) override;
    void scrollRectIntoView(int x, int y, int width, int height) override;
    int32_t getOwnWindow() override;

private:
    ~WebChromeClient() override = default;

    IControlListener* listener() const;

    WebControl* m_control;
    bool m_touchActive { false };
};

} // namespace WebControl
