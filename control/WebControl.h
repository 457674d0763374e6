#pragma once

#include "control/WebMultiInstance.h"
#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"
#include "network/Bridge/BridgeControl.h"
#include "platform/QVBalClock.h"
#include "qvb/WebControl.h"
#include "qvb/WebControlListener.h"

struct QVBCacheContext;
struct QVBCookieContext;

namespace WebCore {
class Frame;
class Page;
} // namespace WebCore

namespace WebControl {

class WebBackingStore;
class WebCertificate;
class WebContentsSender;
class WebChromeClient;
class WebControlAutoTesting;
class WebFeatures;
class WebFrame;
class WebNavigation;
class WebPreferences;

const uint32_t WEBCONTROL_MAGIC_NUMBER = 0xebebebeb;

// One browser control: its engine page and main frame, its allocator instance, its settings,
// listeners and the state the host and the engine clients share. The object itself comes from
// the platform heap; what it owns is made inside its own allocator instance.
class WebControl final : public IControl, public ISettingListener, public WebMultiInstance, public WebCore::BridgeControl, public WMM::PlatformAllocator {
public:
    // The kind a kind string names; the comparison is exact.
    static ControlKind kindFromString(const char*);
    static WebControl* fromPage(WebCore::Page*);
    static WebControl* fromContents(IContents* contents) { return static_cast<WebControl*>(contents); }

    WebControl(WMM::InstanceId, ControlKind);
    ~WebControl() override;

    // Builds the engine objects; 1 or the failing result.
    int32_t init(int32_t parentWindow, int32_t x, int32_t y, int32_t width, int32_t height, int32_t noOwnWindow, const char* dataDirectory);
    QVBCacheContext* ownCache() const { return m_ownCache; }
    QVBCookieContext* ownCookies() const { return m_ownCookies; }

    // IUnknown
    void release() override;

    // IControl
    int32_t getLoadGroup() override;
    int32_t setLoadGroup(int32_t handle) override;
    int32_t getICertificate(ICert** out) override;
    int32_t getSetting(ISetting** out) override;
    int32_t setSetting(ISetting*) override;
    IFeatures* getFeatures() override;
    INavigation* getNavigation() override;
    int32_t getImageViewer(IImageViewer** out) override;
    int32_t setControlListener(IControlListener*) override;
    int32_t getControlListener(IControlListener** out) override;
    int32_t setDownloadListener(IDownloadListener*) override;
    int32_t setPolicyListener(IPolicyListener*) override;
    int32_t reservedControl15() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t setReservedListener(void* object) override;
    int32_t reservedControl17() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t getCurrentImageInfo(IImage** out) override;
    int32_t getCurrentImageInfoByPoint(IImage** out, int32_t x, int32_t y) override;
    int32_t getPageInfo(IPageInfo** out) override;
    int32_t getElementByPoint(IPropertyMap** out, int32_t x, int32_t y) override;
    int32_t getElementByFocus(IPropertyMap** out) override;
    int32_t setZoomPopup(int32_t mode) override;
    int32_t isZoomPopup() override { return m_zoomPopupMode != 0; }
    int32_t getWindow(int32_t* out) override;
    ITextEditor* getFocusedTextEditor() override { return nullptr; }
    void reservedControl27() override { }
    int32_t setReservedHandle(int32_t handle) override;
    int32_t setPageSettingFlag(int32_t on) override;
    int32_t activateFocusedTextEditor(int32_t x, int32_t y) override;

    // IContents
    int32_t setNetworkInfo(int32_t value) override;
    int32_t setLcdDimmingMode(int32_t mode) override;
    int32_t setHostData(intptr_t value) override;
    intptr_t getHostData() override { return m_hostData; }
    int32_t BrowsingWindowHide() override;
    int32_t Expose() override;
    const char* getRequestedUrl() override { return m_requestedURL; }
    int32_t reserved7() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reserved8() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t getContentTypeAtPoint(int32_t x, int32_t y, char* urlBuffer, int32_t* kind, int32_t* barX, int32_t* barY) override;
    int32_t setShortLinger() override;
    int32_t reserved11() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reserved12() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t abort() override;
    int32_t reserved14() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reserved15() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t loadURL(const char* url) override;
    const char* getURL() override;
    int32_t loadData(const char* url, const char* data, int32_t length, const char* mimeType, const char* encoding) override;
    int32_t reserved19() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t GetCertiData(intptr_t* out) override;
    int32_t setWiFiFlag(int32_t flag) override;
    int32_t setCertiID(int32_t id) override;
    int32_t setIgnoreStop(int32_t flag) override;
    int32_t stopAllRequests(int32_t client) override;
    int32_t reload() override;
    int32_t getContentsSize(int32_t* width, int32_t* height) override;
    int32_t paintScreen(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t paintScreenTo(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t resizeScreen(int32_t width, int32_t height) override;
    int32_t rotateScreen(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t showScreen(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t showScreenTo(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t setViewRect(int32_t x, int32_t y, int32_t a, int32_t b, int32_t c, int32_t d) override;
    int32_t getWindowGC(int32_t* out) override;
    int32_t getBackingStoreGC(int32_t* out) override;
    int32_t recalcDocumentStyle() override;
    int32_t setScrollbarsVisible(int32_t visible) override;
    int32_t updateBackingStore() override { return WEBCONTROL_MISSING; }
    int32_t resetBackingStore() override { return WEBCONTROL_MISSING; }
    int32_t activateNavigation() override;
    int32_t setNavigationMode(int32_t mode) override;
    // Shows the page in the normal (1) or the small-screen (2) rendering mode.
    int32_t setPageRenderingMode(int32_t mode) override;
    int32_t setSmallScreenLayout(int32_t enabled) override;
    int32_t pageRenderingMode() const { return m_pageRenderingMode; }
    int32_t setUserString(const char* text) override;
    int32_t setUserValue(uint8_t value) override;
    int32_t cancelLingerTimer() override;
    int32_t InstanceExit() override;
    int32_t setIgnoreSettingChanges(int32_t flag) override;
    int32_t resumeTimers() override { return WEBCONTROL_OK; }
    int32_t getNormalizedURL(const char* url, char* buffer) override;
    int32_t getOwnerId() override { return m_instanceId; }
    int32_t setAutomationMode(int32_t mode, int32_t depth, const char* startURL) override;
    int32_t getAutomationMode() override;
    int32_t writeAutomationResult(const char* text, int32_t kind) override;
    int32_t setInstanceFlag(uint8_t flag) override;
    int32_t renderTreeAsText(char* buffer, size_t size, size_t* length) override;
    int32_t memoryStatistics(size_t* peakBytes, size_t* currentBytes) override;

    // ISettingListener
    void settingChanged(ISetting*, int32_t key) override;

    IContents* contents() { return this; }
    ControlKind kind() const { return m_kind; }
    bool isWidget() const override { return m_kind == CONTROL_KIND_WIDGET; }
    WMM::InstanceId instanceId() const { return m_instanceId; }
    bool isAlive() const { return m_magicNumber == WEBCONTROL_MAGIC_NUMBER; }
    bool isExiting() const { return m_exitState; }
    bool isClosing() const { return m_closing; }
    bool isHidden() const { return m_hidden; }
    // Exiting, or suspended by the host through the navigation input.
    bool isSuspended() const;
    WebCore::Page* page() const { return m_page; }
    WebFrame* mainWebFrame() const { return m_mainWebFrame; }
    WebCore::Frame* mainFrame() const;

    // The host's listeners; the control listener is null while the control is exiting.
    IControlListener* controlListener() const { return m_exitState ? nullptr : m_controlListener; }
    IPolicyListener* policyListener() const { return m_exitState ? nullptr : m_policyListener; }
    IDownloadListener* downloadListener() const { return m_downloadListener; }

    int32_t applySettings(ISetting*);
    // BridgeControl: what the frames' bridges ask of their control.
    int32_t requestManagerClient() const override { return m_loadGroup; }
    bool cookiesEnabled() const override;
    int checkURL(const char* url) override;
    bool receivedAuthenticationChallenge(int32_t client, int32_t request, const char* realm, const char* url, int32_t flags, QVBRmPasswordContinuation) override;
    // A request-manager event of the control's load group: data-indicator notices and the
    // WLAN link failure notice.
    void handleRmEvent(const QVBRmClientEvent&);
    // Asks the host, once the request manager has finished starting the request, whether the
    // data connection is taken from another application; refused without a listener.
    void confirmOtherNetSoon();
    void confirmOtherNetNow();
    void destroyOtherNetTimer();
    // A sender for a question to the host; null when there is no listener to ask (or no memory).
    WebContentsSender* questionSender(int32_t client, int32_t request, intptr_t value);
    bool confirmCookie(int32_t client, int32_t request, const char* domain, const char* url, QVBCookie*, QVBRmCookieDecision) override;
    bool confirmRedirect(int32_t client, int32_t request, void* appData, const char* location, QVBRmRedirectContinuation) override;
    bool confirmCertificate(int32_t client, int32_t request, const char* certificate, int32_t reason, QVBRmCertContinuation) override;
    void resetPostDataProgress() override;
    void reportPostDataProgress(int32_t client, int32_t request, int32_t posted, int32_t total) override;
    // History steps the features object offers the host.
    int32_t goBack();
    int32_t goForward();

    // Fields the engine clients read and write.
    int32_t parentWindow() const { return m_windowOverride != -1 ? m_windowOverride : m_parentWindow; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    WebBackingStore* backingStore() const { return m_backingStore; }
    // A page load starts or has finished: the backing store starts afresh or paints in full.
    void pageLoadStarted();
    void pageLoadFinished();
    void setApplicationWindow(int32_t handle) { m_applicationWindow = handle; }
    bool isLoadComplete() const { return m_loadComplete; }
    void setLoadComplete(bool complete) { m_loadComplete = complete; }
    bool isReloadInProgress() const { return m_reloadInProgress; }
    void setReloadInProgress(bool reloading) { m_reloadInProgress = reloading; }
    bool isPaintPending() const { return m_paintPending; }
    void setPaintPending(bool pending) { m_paintPending = pending; }
    uint8_t scriptEventFlag() const { return m_scriptEvent; }
    void setScriptEventFlag(uint8_t flag) { m_scriptEvent = flag; }
    int32_t userEventWord() const { return m_userEvent; }
    void setUserEventWord(int32_t word) { m_userEvent = word; }
    void clearEventBlock() { m_eventBlock = false; }
    uint8_t userValue() const { return m_userValue; }
    const char* userString() const { return m_userString; }
    void setMainResourceSize(int32_t size) { m_mainResourceSize = size; }
    int32_t mainResourceSize() const { return m_mainResourceSize; }
    // Replaces the kept requested URL with a copy (null forgets it).
    void setRequestedURL(const char*);
    // The certificate record of the latest secure response: a private copy (null: none).
    void setCertificationInfo(const char* record) override;
    void forgetCertificate();
    // Security state: changed flag, current (0 none, 1 secure, 2 mixed) and previous state.
    int32_t* securityState() { return m_securityState; }

    // A main resource failed: the error page replaces it from a 1 ms timer.
    void showErrorPageSoon(int32_t code, const char* url);
    void showErrorPageNow();
    // Close-window request of a page: closes from a 1 ms timer.
    void closeWindowSoon();
    void closeWindowNow();
    // Out of memory: tells the host (never from inside an allocation: see WebControlOOMNotifier).
    void notifyOutOfMemory();
    // Stops the loads of the main frame and drops its frames' pending script work.
    void stopForOutOfMemory();
    // A page load finished: the load group's cache moves the bodies it holds to files.
    void moveCacheToDisk();
    // Saves the page shown under path, a folder of its own under "/User/Br/SavedPage/" (the
    // features interface's save-page operation): 1 when the page's file was written whole, 0
    // when not, -2 when the memory for five times the page is not there.
    int32_t savePage(const char* path);
    // The automation driver; null until the host first sets an automation mode.
    WebControlAutoTesting* automation() const { return m_automation; }
    // Paints a rectangle of the backing store; nothing until the backing store exists.
    void paintExposedRect(const int32_t* rect);

private:
    void releaseEngineObjects();
    // Opens the control's own cache and cookie store below its data directory.
    void initCacheAndCookie(const char* dataDirectory);
    void closeCacheAndCookie();
    // Takes the control's own stores back from its load group.
    void withdrawStores();
    // Leaves the memory manager's out-of-memory state when it is in it and sets the engine's
    // timers going.
    void leaveOutOfMemory();
    void stopLoading();
    bool createPage();
    void createNavigation(WebCore::Frame*);
    void destroyCloseTimer();
    void destroyErrorPageTimer();

    uint32_t m_magicNumber { WEBCONTROL_MAGIC_NUMBER };
    int32_t m_userEvent { 0 };
    WebNavigation* m_navigationInput { nullptr };
    WebFeatures* m_features { nullptr };
    int32_t m_mainResourceSize { 0 };
    WMM::InstanceId m_instanceId;
    ControlKind m_kind;
    WebCore::Page* m_page { nullptr };
    WebFrame* m_mainWebFrame { nullptr };
    int32_t m_parentWindow { -1 };
    int32_t m_windowOverride { -1 };
    int32_t m_applicationWindow { -1 };
    int32_t m_x { 0 };
    int32_t m_y { 0 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    int32_t m_noOwnWindow { 0 };
    int32_t m_exitState { 0 };
    intptr_t m_hostData { 0 };
    int32_t m_loadGroup { -1 };
    WebPreferences* m_settings { nullptr };
    WebBackingStore* m_backingStore { nullptr };
    int32_t m_securityState[4] { 0, 0, 0, 0 };
    void* m_reservedListener { nullptr };
    IControlListener* m_controlListener { nullptr };
    IPolicyListener* m_policyListener { nullptr };
    IDownloadListener* m_downloadListener { nullptr };
    bool m_loadComplete { false };
    int32_t m_pageRenderingMode { 1 };
    char* m_requestedURL { nullptr };
    char* m_currentURL { nullptr };
    QVBCacheContext* m_ownCache { nullptr };
    QVBCookieContext* m_ownCookies { nullptr };
    unsigned char* m_certiInfo { nullptr };
    WebCertificate* m_certificate { nullptr };
    char* m_userString { nullptr };
    uint8_t m_userValue { 0 };
    bool m_closing { false };
    bool m_paintPending { false };
    bool m_ignoreSettings { false };
    bool m_hidden { false };
    bool m_repaintOwed { false };
    int32_t m_zoomPopupMode { 0 };
    WebControlAutoTesting* m_automation { nullptr };
    int32_t m_reservedHandle { -1 };
    bool m_instanceFlag { true };
    bool m_eventBlock { false };
    uint8_t m_scriptEvent { 0 };
    bool m_reloadInProgress { false };
    bool m_exitPosted { false };
    QVBalTimerHandle m_closeTimer { -1 };
    QVBalTimerHandle m_errorPageTimer { -1 };
    QVBalTimerHandle m_otherNetTimer { -1 };
    int32_t m_errorPageCode { 0 };
    char* m_errorPageURL { nullptr };
};

} // namespace WebControl
