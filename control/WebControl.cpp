/*
 * Drives one browser control from creation to teardown, between the host's calls and the engine.
 * init builds the page, settings, main frame, navigation and backing store in an order where later
 * steps use earlier ones, and releaseEngineObjects takes them down again. Loads go through the
 * main frame's loader, painting through the backing store, and network questions to the host's
 * listener with a WebContentsSender that brings the answer back. Work that must not run inside its
 * caller, such as closing the window or showing an error page, waits for a timer whose callback
 * first checks that the control still exists.
 */
#include "control/WebControl.h"

#include "control/WebBackingStore.h"
#include "control/WebCertificate.h"
#include "control/WebContentsSender.h"
#include "control/WebControlAutoTesting.h"
#include "control/WebControlCallbacks.h"
#include "control/WebControlOOMNotifier.h"
#include "control/WebCoreSupport/WebChromeClient.h"
#include "control/WebCoreSupport/WebContextMenuClient.h"
#include "control/WebCoreSupport/WebDragClient.h"
#include "control/WebCoreSupport/WebEditorClient.h"
#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "control/WebCoreSupport/WebInspectorClient.h"
#include "control/WebElementPropertyMap.h"
#include "control/WebErrorPage.h"
#include "control/WebFrame.h"
#include "control/WebControlIView.h"
#include "control/WebFeatures.h"
#include "control/WebNavigation.h"
#include "control/WebPageInfo.h"
#include "control/WebPageSaver.h"
#include "control/WebPreferences.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/history/BackForwardList.h"
#include "engine/html/HTMLFormControlElement.h"
#include "engine/loader/Cache.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/SubstituteData.h"
#include "engine/page/CNavigation.h"
#include "engine/page/EventHandler.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/KURL.h"
#include "engine/platform/SharedBuffer.h"
#include "engine/platform/SharedTimer.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/rendering/RenderTextControl.h"
#include "engine/rendering/RenderView.h"
#include "engine/wtf/CurrentTime.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalGraphics.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalString.h"

#include <string.h>

using namespace WebCore;

namespace WebControl {

static const char* const closeTimerName = "WebControlWindowClose";
static const char* const errorPageTimerName = "WebControlErrorPage";

// The comparison is exact and case-sensitive: "browser" gives CONTROL_KIND_OTHER, as do null and
// unknown texts.
ControlKind WebControl::kindFromString(const char* kind)
{
    if (!kind)
        return CONTROL_KIND_OTHER;
    if (!strcmp(kind, "Browser"))
        return CONTROL_KIND_BROWSER;
    if (!strcmp(kind, "Widget"))
        return CONTROL_KIND_WIDGET;
    if (!strcmp(kind, "Messenger"))
        return CONTROL_KIND_MESSENGER;
    return CONTROL_KIND_OTHER;
}

WebControl* WebControl::fromPage(Page* page)
{
    if (!page)
        return nullptr;
    // The cast gives null for a page whose chrome client is of another class, so such a page
    // yields no control instead of a wrong pointer.
    WebChromeClient* chrome = dynamic_cast<WebChromeClient*>(page->chromeClient());
    return chrome ? chrome->control() : nullptr;
}

WebControl::WebControl(WMM::InstanceId instanceId, ControlKind kind)
    : WebMultiInstance(this)
    , m_instanceId(instanceId)
    , m_kind(kind)
{
}

// Null before init has created the main frame and once releaseEngineObjects has deleted it, so the
// methods below test the result before they use it.
Frame* WebControl::mainFrame() const { return m_mainWebFrame ? m_mainWebFrame->frame() : nullptr; }

// On a failure the method returns at once and leaves what it has built in the members, where the
// destructor finds and releases it.
int32_t WebControl::init(int32_t parentWindow, int32_t x, int32_t y, int32_t width, int32_t height, int32_t noOwnWindow, const char* dataDirectory)
{
    m_parentWindow = parentWindow;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_noOwnWindow = noOwnWindow;
    m_windowOverride = -1;
    m_closing = false;
    WMM::InstanceScope scope(m_instanceId);
    // The first control starts the engine that later ones share; releaseEngineObjects uses the
    // same test to stop it with the last control.
    if (isSingleInstance())
        WebControlCallbacks::startEngine();
    if (!createPage())
        return WEBCONTROL_NO_MEMORY;
    WebPreferences* preferences = WebPreferences::takeGlobal();
    if (!preferences)
        return WEBCONTROL_NO_MEMORY;
    // The page must exist by now, since applySettings does nothing without one. The main frame
    // does not exist yet, so the abort and the style pass inside applySettings return early.
    // setSetting takes a reference of its own, which is why the one held here is dropped right
    // after.
    setSetting(preferences);
    preferences->deref();
    RefPtr<Frame> frame;
    // create hands the engine's frame back through the reference passed in empty; the local RefPtr
    // keeps it alive for the steps below.
    m_mainWebFrame = WebFrame::create(this, nullptr, frame);
    if (!m_mainWebFrame)
        return WEBCONTROL_NO_MEMORY;
    if (FrameView* view = frame->view())
        view->resize(width, height);
    // A missing navigation object does not fail init: the methods that need it fetch it from the
    // page and test for null.
    createNavigation(frame.get());
    // The stores are opened here but serve no load group until setLoadGroup registers them.
    initCacheAndCookie(dataDirectory);
    m_backingStore = new WebBackingStore(this);
    if (!m_backingStore)
        return WEBCONTROL_NO_MEMORY;
    m_securityState[0] = m_securityState[1] = m_securityState[2] = 0;
    return WEBCONTROL_OK;
}

bool WebControl::createPage()
{
    WebInspectorClient* inspector = new WebInspectorClient;
    WebDragClient* drag = new WebDragClient;
    WebEditorClient* editor = new WebEditorClient(this);
    WebContextMenuClient* contextMenu = new WebContextMenuClient;
    WebChromeClient* chrome = new WebChromeClient(this);
    // The page needs all five clients, so one failed allocation means no page, and the clients
    // that were made are let go one by one below.
    if (inspector && drag && editor && contextMenu && chrome)
        m_page = new Page(chrome, contextMenu, editor, drag, inspector);
    if (m_page)
        return true;
    // Each client frees itself when told its page is gone; without a page they go here.
    if (inspector)
        inspector->inspectorDestroyed();
    if (drag)
        drag->dragControllerDestroyed();
    if (editor)
        editor->pageDestroyed();
    if (contextMenu)
        contextMenu->contextMenuDestroyed();
    if (chrome)
        chrome->chromeDestroyed();
    return false;
}

// The page's navigation object for its mode, attached to the main frame and made current, and
// the navigation input that feeds it.
void WebControl::createNavigation(Frame* frame)
{
    CNavigation::initStatics();
    m_navigationInput = new WebNavigation(this);
    m_features = new WebFeatures(this);
    CNavigation* navigation = CNavigation::create(m_page);
    if (!navigation)
        return;
    // The frame is attached before the object becomes current, so that code asking for the current
    // navigation finds it complete.
    navigation->setFrame(frame);
    navigation->makeCurrent();
}

INavigation* WebControl::getNavigation() { return m_navigationInput; }

IFeatures* WebControl::getFeatures() { return m_features; }

// A control that is exiting counts as suspended whatever its navigation input says. Without an
// exit and without a navigation input the answer is false.
bool WebControl::isSuspended() const { return m_exitState || (m_navigationInput && m_navigationInput->getSuspendMode()); }

int32_t WebControl::activateNavigation()
{
    CNavigation* navigation = m_page ? m_page->navigation() : nullptr;
    if (!navigation)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_instanceId);
    // makeCurrent comes first, so that enabling and activating act on the navigation that is
    // current and not on one left behind by another control.
    navigation->makeCurrent();
    navigation->setEnabled(true);
    navigation->activate();
    return WEBCONTROL_OK;
}

WebControl::~WebControl()
{
    if (m_magicNumber != WEBCONTROL_MAGIC_NUMBER)
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT", "m_uiMagicNumber == WEBCONTROL_MAGIC_NUMBER", __FILE__, __LINE__);
    // The timers carry this control as their parameter, so they are destroyed before the members
    // their callbacks would use.
    destroyCloseTimer();
    destroyErrorPageTimer();
    destroyOtherNetTimer();
    delete m_automation;
    m_automation = nullptr;
    // Questions still open are answered by nobody now; late answers find their sender.
    WebContentsSender::detachAll(this);
    // Destroyed directly or after InstanceExit, a control in teardown calls no listener; a
    // control whose creation failed is no different.
    m_exitState = 1;
    // The settings may live in the control's instance, which releaseEngineObjects gives back.
    if (m_settings) {
        m_settings->removeListener(this);
        m_settings->deref();
        m_settings = nullptr;
    }
    releaseEngineObjects();
    // A control whose memory is destroyed a second time would fail the check at the top of the
    // destructor.
    m_magicNumber = 0;
    // A shortage this control ran into must not outlast it: the state is cleared and the shared
    // timer is set again for the controls that remain.
    leaveOutOfMemory();
    m_paintPending = false;
    QVBalMemFree(m_userString);
    QVBalMemFree(m_currentURL);
    QVBalMemFree(m_errorPageURL);
    forgetCertificate();
    delete m_certificate;
}

void WebControl::releaseEngineObjects()
{
    QVBalMemFree(m_requestedURL);
    m_requestedURL = nullptr;
    // Asked once and kept, because two later steps depend on it: whether the shared engine stops,
    // and whether the whole event queue or just this control's part is emptied.
    bool last = isSingleInstance();
    if (m_instanceId != WMM::WMM_INVALID_INSTANCE) {
        // The scope closes before releaseInstance is called below, so the instance is no longer
        // the one in use when it is given back.
        WMM::InstanceScope scope(m_instanceId);
        delete m_backingStore;
        m_backingStore = nullptr;
        // The page's frames report their end while it goes: they find no page any more.
        Page* page = m_page;
        m_page = nullptr;
        delete page;
        delete m_navigationInput;
        m_navigationInput = nullptr;
        delete m_features;
        m_features = nullptr;
        delete m_mainWebFrame;
        m_mainWebFrame = nullptr;
        // Comes after the page and the main frame are deleted, because resources they still held
        // would not count as unused.
        cache()->evictAllUnused();
    }
    // The stores close after the page, whose loads could still reach them, and before the
    // transaction manager goes.
    closeCacheAndCookie();
    if (last) {
        TransactionManager::releaseInstance();
        WebControlCallbacks::stopEngine();
    }
    // What this control still held in its instance goes with it; nothing is freed from there
    // after this point.
    if (m_instanceId != WMM::WMM_INVALID_INSTANCE && WMM::Allocator::exists())
        WMM::Allocator::releaseInstance(m_instanceId);
    m_instanceId = WMM::WMM_INVALID_INSTANCE;
    // Queued events may still name this control as their owner and would reach a deleted object.
    // With no other control left the whole queue can go; otherwise the events of the others have
    // to stay.
    if (last)
        QVBalFlushEventQueue();
    else
        QVBalRemoveEventsByOwner(this);
}

// loadURL, loadData, reload, the history steps and abort call this before their work, so that a
// shortage in the page being left does not hold up what follows.
void WebControl::leaveOutOfMemory()
{
    if (WMM::Allocator::exists() && WMM::Allocator::isInOOMState())
        WMM::Allocator::clearOOMState();
    // The engine's timers may have been stopped by a shortage: they run again from now.
    if (SharedTimer* timer = sharedTimer())
        timer->setFireTime(WTF::currentTime());
}

void WebControl::release()
{
    delete this;
}

// IControl

int32_t WebControl::getLoadGroup()
{
    QVBalDebug(136, "WebControl::setLoadGroup : LoadGroup [%d]\n", (int)m_loadGroup);
    return m_loadGroup;
}

int32_t WebControl::setLoadGroup(int32_t handle)
{
    // withdrawStores works on the old m_loadGroup, so it has to run before the new number is
    // stored. Going from group 3 to group 5, it takes this control's handles out of 3; afterwards
    // nothing would remember that 3 had them. Setting the same group again leaves the handles
    // where they are.
    if (handle != m_loadGroup)
        withdrawStores();
    m_loadGroup = handle;
    QVBalDebug(136, "WebControl::setLoadGroup : LoadGroup [%d]\n", (int)m_loadGroup);
    // A group that already has a cache keeps it, and the same goes for cookies below. Controls in
    // one group therefore share the stores that were registered first, while this control's own
    // stay open but unused by the group.
    if (m_ownCache && !QVBRmGetCacheHandle(handle))
        QVBRmSetCacheHandle(handle, m_ownCache);
    if (m_ownCookies && !QVBRmGetCookieHandle(handle))
        QVBRmSetCookieHandle(handle, m_ownCookies);
    return WEBCONTROL_OK;
}

// The data directory joined with a folder name, without a doubled separator.
static char* dataFolder(const char* dataDirectory, const char* folder)
{
    // Trailing slashes are dropped because the folder name brings its own. "/data//" with "/Cache"
    // gives a length of 5, a size of 5 + 6 + 1 = 12 with the terminator, and the path
    // "/data/Cache". A directory of "/" shrinks to length 0 and gives "/Cache". The caller frees
    // the result with QVBalMemFree.
    size_t length = strlen(dataDirectory);
    while (length && dataDirectory[length - 1] == '/')
        --length;
    size_t size = length + strlen(folder) + 1;
    char* path = static_cast<char*>(QVBalMemAlloc(size));
    if (!path)
        return nullptr;
    memcpy(path, dataDirectory, length);
    strcpy(path + length, folder);
    return path;
}

void WebControl::initCacheAndCookie(const char* dataDirectory)
{
    // Without a directory the control opens no stores and relies on those its load group already
    // has.
    if (!dataDirectory || !*dataDirectory)
        return;
    if (char* path = dataFolder(dataDirectory, "/Cache")) {
        m_ownCache = QVBInitCache(path, nullptr);
        QVBalMemFree(path);
    }
    if (char* path = dataFolder(dataDirectory, "/Cookie")) {
        m_ownCookies = QVBInitCookie(path, nullptr);
        QVBalMemFree(path);
    }
}

void WebControl::withdrawStores()
{
    if (m_loadGroup < 0)
        return;
    // The comparison protects stores that another control registered for the same group: just the
    // handles this control opened are taken out.
    if (m_ownCache && QVBRmGetCacheHandle(m_loadGroup) == m_ownCache)
        QVBRmSetCacheHandle(m_loadGroup, nullptr);
    if (m_ownCookies && QVBRmGetCookieHandle(m_loadGroup) == m_ownCookies)
        QVBRmSetCookieHandle(m_loadGroup, nullptr);
}

void WebControl::closeCacheAndCookie()
{
    // No load group may keep handles that are closed here.
    withdrawStores();
    if (m_ownCache)
        QVBExitCache(m_ownCache);
    if (m_ownCookies)
        QVBExitCookie(m_ownCookies);
    m_ownCache = nullptr;
    m_ownCookies = nullptr;
}

void WebControl::moveCacheToDisk()
{
    if (m_loadGroup < 0)
        return;
    // The cache is looked up through the group and not taken from m_ownCache, since the group may
    // be served by a cache that another control opened.
    if (QVBCacheContext* cache = QVBRmGetCacheHandle(m_loadGroup))
        QVBCacheMemoryToDIsk(cache);
}

// Texts the host got from the certificate object on an earlier call point into that object's
// record, so a further call here changes or clears them.
int32_t WebControl::getICertificate(ICert** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    QVBalDebug(184, "WebControl::getICertificate : getICertificate called \n");
    // One object for the control's life: handing out a new one each time would leave the host
    // the choice between a leak and freeing what the control still holds.
    if (!m_certificate)
        m_certificate = new WebCertificate(this);
    else
        m_certificate->refresh();
    *out = m_certificate;
    return m_certificate ? WEBCONTROL_OK : WEBCONTROL_NO_MEMORY;
}

void WebControl::setCertificationInfo(const char* record)
{
    // The old record goes first, so that a null record or a failed allocation leaves the control
    // with none instead of with one that belongs to another page.
    forgetCertificate();
    if (!record) {
        QVBalDebug(184, "WebControl::SetCertificationInfo :pCertData is NULL\n");
        return;
    }
    // The record has no length of its own: the caller must supply KRT_CERTIFICATE_RECORD_SIZE
    // readable bytes, and that many are copied however short the texts are.
    m_certiInfo = static_cast<unsigned char*>(QVBalMemAlloc(KRT_CERTIFICATE_RECORD_SIZE));
    if (!m_certiInfo)
        return;
    memset(m_certiInfo, 0, KRT_CERTIFICATE_RECORD_SIZE);
    memcpy(m_certiInfo, record, KRT_CERTIFICATE_RECORD_SIZE);
    QVBalDebug(184, "WebControl::SetCertificationInfo :copy pCertData \n");
}

void WebControl::forgetCertificate()
{
    // The certificate object given to the host is not touched: it has its own copy and keeps its
    // texts until its next refresh. Resetting the pointer keeps a repeated call from freeing the
    // buffer twice.
    QVBalMemFree(m_certiInfo);
    m_certiInfo = nullptr;
}

// The settings object is lent: no reference is added for the caller, and a later setSetting or the
// control's end drops the one that the control holds.
int32_t WebControl::getSetting(ISetting** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = m_settings;
    return WEBCONTROL_OK;
}

int32_t WebControl::setSetting(ISetting* setting)
{
    WebPreferences* preferences = WebPreferences::fromSetting(setting);
    if (!preferences)
        return WEBCONTROL_BAD_ARGUMENT;
    // Setting the same object again must stop here: the release below could drop its last
    // reference before the new one is taken. It also means that the settings are not applied a
    // second time.
    if (preferences == m_settings)
        return WEBCONTROL_OK;
    if (m_settings) {
        m_settings->removeListener(this);
        m_settings->deref();
    }
    m_settings = preferences;
    preferences->ref();
    // Applied before the control becomes a listener, so this first pass comes from here and later
    // ones come from settingChanged. The matching removeListener and deref are in the branch above
    // and in the destructor.
    applySettings(preferences);
    preferences->addListener(this);
    return WEBCONTROL_OK;
}

// Makes a new viewer on each call and keeps no pointer to it, unlike getICertificate, which hands
// out one object for the control's life.
int32_t WebControl::getImageViewer(IImageViewer** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = new WebControlIView(this);
    return *out ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebControl::setControlListener(IControlListener* listener)
{
    m_controlListener = listener;
    return WEBCONTROL_OK;
}

int32_t WebControl::getControlListener(IControlListener** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = controlListener();
    return WEBCONTROL_OK;
}

int32_t WebControl::setDownloadListener(IDownloadListener* listener)
{
    m_downloadListener = listener;
    return WEBCONTROL_OK;
}

int32_t WebControl::setPolicyListener(IPolicyListener* listener)
{
    m_policyListener = listener;
    return WEBCONTROL_OK;
}

int32_t WebControl::setReservedListener(void* object)
{
    m_reservedListener = object;
    return WEBCONTROL_OK;
}

int32_t WebControl::getCurrentImageInfo(IImage** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    QVBalDebug(184, "WebControl::getCurrentImageInfo : getElementByFocus failed\n");
    return WEBCONTROL_MISSING;
}

// Finds the element under the point and asks its property map for the image. The caller's pointer
// is null on failure, whether no element was found or the element has no image.
int32_t WebControl::getCurrentImageInfoByPoint(IImage** out, int32_t x, int32_t y)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    IPropertyMap* map = nullptr;
    if (getElementByPoint(&map, x, y) != WEBCONTROL_OK) {
        QVBalDebug(184, "WebControl::getCurrentImageInfoByPoint : getElementByPoint failed\n");
        return WEBCONTROL_MISSING;
    }
    IUnknown* image = nullptr;
    int32_t result = map->getValue(IMAGE_KEY, &image);
    // The map was made for this lookup alone and is released before the result is tested, so that
    // success and failure both let it go.
    map->release();
    if (result != WEBCONTROL_OK) {
        QVBalDebug(184, "WebControl::getCurrentImageInfoByPoint : getValue( IMAGE_KEY) failed\n");
        return WEBCONTROL_MISSING;
    }
    *out = static_cast<IImage*>(image);
    return WEBCONTROL_OK;
}

int32_t WebControl::getPageInfo(IPageInfo** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    // While memory is short no page information is built; the caller gets null and
    // WEBCONTROL_MISSING.
    if (WMM::Allocator::exists() && WMM::Allocator::isInOOMState())
        return WEBCONTROL_MISSING;
    *out = new WebPageInfo(this);
    return *out ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebControl::getElementByPoint(IPropertyMap** out, int32_t x, int32_t y)
{
    if (!out) {
        QVBalDebug(184, "WebControl::getElementByPoint : out_propertyMap == NULL\n");
        return WEBCONTROL_NULL_POINTER;
    }
    *out = nullptr;
    if (!mainFrame()) {
        QVBalDebug(184, "WebControl::getElementByPoint : m_pMainWebFrame->GetFrame() == NULL\n");
        return WEBCONTROL_MISSING;
    }
    Frame* frame = mainFrame();
    // The render tree is built on demand: a document with a view has one.
    if (!frame->document() || !frame->view() || !frame->document()->renderView()) {
        QVBalDebug(184, "WebControl::getElementByPoint : frame->contentRenderer dose not exist\n");
        return WEBCONTROL_MISSING;
    }
    // The caller gives window coordinates, but the hit test works in those of the document. With
    // the view at the window's top and the page scrolled down by 200, a y of 50 becomes 250.
    IntPoint point = frame->view()->windowToContents(IntPoint(x, y));
    *out = new WebElementPropertyMap(frame->eventHandler()->hitTestResultAtPoint(point));
    return *out ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebControl::getElementByFocus(IPropertyMap** out)
{
    if (!out) {
        QVBalDebug(184, "WebControl::getElementByFocus : out_propertyMap == NULL\n");
        return WEBCONTROL_NULL_POINTER;
    }
    *out = nullptr;
    return WEBCONTROL_NOT_SUPPORTED;
}

int32_t WebControl::setZoomPopup(int32_t mode)
{
    m_zoomPopupMode = mode;
    return WEBCONTROL_OK;
}

// The result is a truth value and not a status code: 1 when a window is set and the platform finds
// it valid, 0 otherwise. The handle is written in both cases.
int32_t WebControl::getWindow(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = m_applicationWindow;
    return m_applicationWindow != -1 && QVBalIsValidAppWindow(m_applicationWindow);
}

int32_t WebControl::setReservedHandle(int32_t handle)
{
    m_reservedHandle = handle;
    return WEBCONTROL_OK;
}

int32_t WebControl::setPageSettingFlag(int32_t on)
{
    if (!m_page)
        return WEBCONTROL_MISSING;
    Settings* settings = m_page->settings();
    // The flags share one byte with those of applySettings, so the old value is read and a single
    // bit changed: 5 becomes 7 when switched on and 7 becomes 5 when switched off. applySettings
    // leaves this bit alone, so it survives a change of settings.
    uint8_t flags = settings->portFlags();
    settings->setPortFlags(on ? (flags | 2) : (flags & ~2));
    return WEBCONTROL_OK;
}

int32_t WebControl::activateFocusedTextEditor(int32_t, int32_t)
{
    Frame* frame = m_page ? m_page->focusController()->focusedOrMainFrame() : nullptr;
    Node* node = frame && frame->document() ? frame->document()->focusedNode() : nullptr;
    if (!node || !node->isFormControlElement())
        return WEBCONTROL_MISSING;
    // The cast is valid only after the isFormControlElement test above. A form control need not
    // have a text renderer, such as a checkbox, so the result is tested as well.
    RenderTextControl* textControl = static_cast<HTMLFormControlElement*>(node)->textControl();
    if (!textControl || !textControl->updateNativeTextEditor())
        return WEBCONTROL_MISSING;
    return WEBCONTROL_OK;
}

// IContents

int32_t WebControl::setNetworkInfo(int32_t value) { return QVBRmSetNetworkInfo(m_loadGroup, value); }

int32_t WebControl::setLcdDimmingMode(int32_t mode)
{
    QVBalDebug(136, "WebControl::setLcdDimmingMode : Dimming Mode [%d]\n", (int)mode);
    return QVBRmChangeLcdMode(m_loadGroup, mode);
}

int32_t WebControl::setHostData(intptr_t value)
{
    m_hostData = value;
    return WEBCONTROL_OK;
}

int32_t WebControl::BrowsingWindowHide()
{
    QVBalDebug(184, "WebControl::BrowsingWindowHide \n");
    // During a shortage nothing is changed, not even m_hidden, so a later Expose sees a control
    // that was not hidden and does nothing either.
    if (WMM::Allocator::exists() && WMM::Allocator::isInOOMState()) {
        QVBalDebug(184, "WebControl::BrowsingWindowHide - OOM is Sent\n");
        return WEBCONTROL_OK;
    }
    if (m_hidden)
        return WEBCONTROL_OK;
    QVBalDebug(184, "WebControl::BrowsingWindowHide + plugin Hide\n");
    // An expose event still in the queue would ask for a paint of a hidden window, so it is taken
    // out, and the pending flag below is cleared with it. Left set, that flag would speak of an
    // event that no longer comes.
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, this);
    if (m_page)
        m_page->setExposeFlags((m_page->exposeFlags() | WebChromeClient::ExposeRefused) & ~WebChromeClient::ExposePending);
    // A page hidden in the middle of its load has not been shown in full, which is noted for
    // later.
    if (!m_loadComplete)
        m_repaintOwed = true;
    m_hidden = true;
    return WEBCONTROL_OK;
}

int32_t WebControl::Expose()
{
    QVBalDebug(184, "WebControl::Expose \n");
    if (!mainFrame() || !m_page)
        return WEBCONTROL_OK;
    // Just a control that BrowsingWindowHide has hidden needs this work; a repeated call must not
    // queue a second expose event.
    if (!m_hidden)
        return WEBCONTROL_OK;
    QVBalDebug(184, "WebControl::Expose + plugin expose\n");
    m_page->setExposeFlags(m_page->exposeFlags() & ~WebChromeClient::ExposeRefused);
    // Another control may have made its navigation current while this one was hidden.
    if (CNavigation* navigation = m_page->navigation())
        navigation->makeCurrent();
    // The rectangle is four zeros: paintExposedRect does not read it and has the backing store
    // repaint on its own terms. The pending flag is set only if the event was queued, and
    // paintExposedRect clears it.
    void* rect = QVBalMemCalloc(4, sizeof(int32_t));
    if (rect && QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXPOSE, rect, 0, 0, this))
        m_page->setExposeFlags(m_page->exposeFlags() | WebChromeClient::ExposePending);
    // paintExposedRect skips a hidden control, so this must be false by the time the queued event
    // is handled.
    m_hidden = false;
    return WEBCONTROL_OK;
}

int32_t WebControl::getContentTypeAtPoint(int32_t, int32_t, char* urlBuffer, int32_t* kind, int32_t*, int32_t*)
{
    if (!urlBuffer || !kind)
        return WEBCONTROL_NULL_POINTER;
    // Hit tests need the render tree of the main frame: no hit, nothing written.
    return WEBCONTROL_OK;
}

int32_t WebControl::setShortLinger()
{
    IControlListener* listener = controlListener();
    if (!listener)
        return 0;
    listener->notify(NOTIFY_RM_EVENT_7, 0, 0);
    QVBalSetLingerTimer(m_loadGroup, 10);
    return WEBCONTROL_OK;
}

void WebControl::stopLoading()
{
    Frame* frame = mainFrame();
    if (!frame)
        return;
    // Stopping the loaders can run callbacks that let go of the frame; the reference keeps it
    // alive until the call is over.
    RefPtr<Frame> protect(frame);
    frame->loader()->stopAllLoaders();
    if (WebFrameLoaderClient* client = m_mainWebFrame->loaderClient())
        client->markLoadStopped();
}

int32_t WebControl::abort()
{
    if (!mainFrame())
        return WEBCONTROL_OK;
    // A widget is stopped even when its page has finished, after its linger time has been
    // shortened. Other controls have nothing to stop once the load is complete and return without
    // touching the memory state.
    if (isWidget())
        setShortLinger();
    else if (m_loadComplete) {
        QVBalDebug(184, "WebControl::abort: Not page loading. So, skip abort transaction. \n");
        return WEBCONTROL_OK;
    }
    leaveOutOfMemory();
    stopLoading();
    return WEBCONTROL_OK;
}

void WebControl::setRequestedURL(const char* url)
{
    // The copy is made before the old text is freed, because url may be that old text.
    char* copy = url ? QVBalStrDup(url) : nullptr;
    QVBalMemFree(m_requestedURL);
    m_requestedURL = copy;
}

int32_t WebControl::loadURL(const char* url)
{
    if (!url)
        return WEBCONTROL_NULL_POINTER;
    Frame* frame = mainFrame();
    if (!frame)
        return WEBCONTROL_MISSING;
    // The record belongs to the page being left. Dropping it before the load starts keeps it from
    // being shown for the new page, and a record that arrives during the load is not lost.
    forgetCertificate();
    WMM::InstanceScope scope(m_instanceId);
    leaveOutOfMemory();
    // Keep the text: the host may pass the kept requested URL itself.
    char* copy = QVBalStrDup(url);
    if (!copy)
        return WEBCONTROL_NO_MEMORY;
    RefPtr<Frame> protect(frame);
    frame->loader()->load(ResourceRequest(KURL(String::fromUTF8(copy))));
    // With an empty history there is no entry for the loader to reload, so the text is kept and
    // reload passes it to loadURL again. Once the history has an entry the kept text is left as it
    // is.
    if (m_page && m_page->backForwardList()->entries().empty())
        setRequestedURL(copy);
    QVBalMemFree(copy);
    m_scriptEvent = 0;
    return WEBCONTROL_OK;
}

const char* WebControl::getURL()
{
    Frame* frame = mainFrame();
    if (!frame || !frame->document())
        return nullptr;
    // The new text is made before the old one is freed. The host does not own the result: it is
    // valid until the next getURL or the end of the control. Characters outside Latin-1 do not
    // survive the conversion.
    char* text = QVBalStrDup(frame->document()->url().string().latin1().data());
    QVBalMemFree(m_currentURL);
    m_currentURL = text;
    return m_currentURL;
}

int32_t WebControl::loadData(const char* url, const char* data, int32_t length, const char* mimeType, const char* encoding)
{
    // Null data is accepted only with a length of 0, which loads an empty page; a negative length
    // is refused before it could turn into a huge size.
    if (!url || (!data && length) || length < 0)
        return WEBCONTROL_BAD_ARGUMENT;
    Frame* frame = mainFrame();
    if (!frame)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_instanceId);
    leaveOutOfMemory();
    KURL target(String::fromUTF8(url));
    // The loader gets the bytes together with the request, so the page appears under url while its
    // content comes from the buffer and not from the network. Content without a type is taken as
    // HTML. showErrorPageNow uses this to show its page under the address that failed.
    SubstituteData substitute(SharedBuffer::create(data, length), String(mimeType ? mimeType : "text/html"), String(encoding ? encoding : ""), KURL("about:blank"));
    RefPtr<Frame> protect(frame);
    frame->loader()->load(ResourceRequest(target), substitute);
    return WEBCONTROL_OK;
}

// Lends the control's own buffer and does not copy it: the pointer is good until forgetCertificate
// runs, which a load, a reload or a history step does. A control without a record writes 0 and
// still returns WEBCONTROL_OK, so the caller has to test the value.
int32_t WebControl::GetCertiData(intptr_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = reinterpret_cast<intptr_t>(m_certiInfo);
    if (m_certiInfo)
        QVBalDebug(184, "WebControl::GetCertiData :Get certidata from m_certiInfo \n");
    else
        QVBalDebug(184, "WebControl::GetCertiData :m_certiInfo is NULL !! \n");
    return WEBCONTROL_OK;
}

int32_t WebControl::setWiFiFlag(int32_t flag)
{
    QVBalSetWiFiFlag(flag);
    return WEBCONTROL_OK;
}

int32_t WebControl::setCertiID(int32_t id)
{
    QVBalSetCertiID(id);
    return WEBCONTROL_OK;
}

int32_t WebControl::setIgnoreStop(int32_t flag)
{
    QVBalIgnoreStop(flag);
    return WEBCONTROL_OK;
}

int32_t WebControl::stopAllRequests(int32_t client) { return QVBRmRequestStopAll(client); }

int32_t WebControl::reload()
{
    Frame* frame = mainFrame();
    if (!frame || !m_page)
        return WEBCONTROL_MISSING;
    forgetCertificate();
    WMM::InstanceScope scope(m_instanceId);
    leaveOutOfMemory();
    m_reloadInProgress = true;
    RefPtr<Frame> protect(frame);
    // A history with entries is reloaded by the loader. Before the first entry, for example after
    // a first load that failed, the kept requested URL is loaded from the start. With neither
    // there is nothing to do, and the result is still WEBCONTROL_OK.
    if (!m_page->backForwardList()->entries().empty())
        frame->loader()->reload();
    else if (m_requestedURL)
        loadURL(m_requestedURL);
    return WEBCONTROL_OK;
}

int32_t WebControl::goBack()
{
    if (!m_page)
        return WEBCONTROL_MISSING;
    // As in loadURL, the record of the page being left goes before the step, since the page
    // reached brings its own.
    forgetCertificate();
    WMM::InstanceScope scope(m_instanceId);
    leaveOutOfMemory();
    return m_page->goBack() ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebControl::goForward()
{
    if (!m_page)
        return WEBCONTROL_MISSING;
    forgetCertificate();
    WMM::InstanceScope scope(m_instanceId);
    leaveOutOfMemory();
    return m_page->goForward() ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebControl::getContentsSize(int32_t* width, int32_t* height)
{
    if (!width || !height)
        return WEBCONTROL_NULL_POINTER;
    Frame* frame = mainFrame();
    if (!frame || !frame->view())
        return WEBCONTROL_MISSING;
    *width = frame->view()->contentsSize().width();
    *height = frame->view()->contentsSize().height();
    return WEBCONTROL_OK;
}

// Paints what the engine invalidated into the backing store and copies the rectangle (the
// whole window when it is empty) to the window.
int32_t WebControl::paintScreen(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The backing store is brought up to date before the copy, or the window would show old
    // content. A negative result means that this failed, and nothing is copied then.
    if (!m_backingStore || m_backingStore->updateBackingStore(false) < 0)
        return WEBCONTROL_MISSING;
    // One side of 0 or less is enough to mean the whole window: 10, 10, 0, 50 is painted as 0, 0,
    // m_width, m_height, with the given position dropped too.
    if (width <= 0 || height <= 0) {
        x = 0;
        y = 0;
        width = m_width;
        height = m_height;
    }
    m_backingStore->PaintToWindow(x, y, width, height, true, true);
    return WEBCONTROL_OK;
}

int32_t WebControl::paintScreenTo(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Differs from paintScreen in two ways: the target is the caller's, and an empty rectangle is
    // passed on as it is instead of being widened to the window.
    if (!m_backingStore || m_backingStore->updateBackingStore(false) < 0)
        return WEBCONTROL_MISSING;
    return m_backingStore->paintToOtherGC(static_cast<QVBalGCHandle>(target), x, y, width, height) > 0 ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

// A resize is a rotation that keeps the position, so both take the same path and the same checks.
int32_t WebControl::resizeScreen(int32_t width, int32_t height) { return rotateScreen(m_x, m_y, width, height); }

int32_t WebControl::rotateScreen(int32_t x, int32_t y, int32_t width, int32_t height)
{
    QVBalDebug(184, "WebControl::rotateScreen \n");
    // Refused before a member is changed, so a bad size leaves the old geometry fully in force.
    if (width <= 0 || height <= 0)
        return WEBCONTROL_BAD_ARGUMENT;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    // The view takes the new size before the backing store is rebuilt, so that what is painted
    // next is laid out for the new width.
    if (Frame* frame = mainFrame()) {
        if (frame->view())
            frame->view()->resize(width, height);
    }
    if (m_backingStore)
        m_backingStore->RotateBackingStore(x, y, width, height, false);
    return WEBCONTROL_OK;
}

int32_t WebControl::showScreen(int32_t x, int32_t y, int32_t width, int32_t height)
{
    IControlListener* listener = controlListener();
    // The host may refuse while it has the control hidden; without a listener nobody objects. The
    // parent window must also be on top, so that the paint does not land over another window.
    if (listener && !listener->canShow(x, y, width, height)) {
        QVBalDebug(184, "WebControl::showScreen :  can't show now. WebControl might be hide state\n");
        return WEBCONTROL_MISSING;
    }
    if (!QVBalIsWindowOnTop(parentWindow()))
        return WEBCONTROL_MISSING;
    return paintScreen(x, y, width, height);
}

int32_t WebControl::showScreenTo(intptr_t, int32_t x, int32_t y, int32_t width, int32_t height) { return showScreen(x, y, width, height); }

int32_t WebControl::setViewRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return WEBCONTROL_MISSING; }

int32_t WebControl::getWindowGC(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = m_backingStore ? m_backingStore->windowGC() : -1;
    return WEBCONTROL_OK;
}

// Without a backing store the handle is -1 and the result is WEBCONTROL_MISSING, whereas
// getWindowGC reports the same -1 with WEBCONTROL_OK.
int32_t WebControl::getBackingStoreGC(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = m_backingStore ? m_backingStore->gc() : -1;
    return *out == -1 ? WEBCONTROL_MISSING : WEBCONTROL_OK;
}

int32_t WebControl::recalcDocumentStyle()
{
    Frame* frame = mainFrame();
    if (!frame)
        return WEBCONTROL_MISSING;
    // Force computes the style of the whole document again, also for elements not marked as
    // changed. Changed fonts and sizes in the settings mark no element, so a lighter pass would
    // miss them.
    if (Document* document = frame->document())
        document->recalcStyle(Document::Force);
    return WEBCONTROL_OK;
}

int32_t WebControl::setScrollbarsVisible(int32_t visible)
{
    Frame* frame = mainFrame();
    // Starting at the main frame, traverseNext visits the nested frames too. The engine's switch
    // is the opposite of the argument: visible 1 sets suppressed to false.
    for (; frame; frame = frame->tree()->traverseNext()) {
        if (frame->view())
            frame->view()->setScrollbarsSuppressed(!visible);
    }
    return WEBCONTROL_OK;
}

// setNavigationMode passes the host's number on with a plain cast, which is right only while both
// lists use the same values.
static_assert(static_cast<int>(NAVIGATION_MODE_SCROLL) == NavigationModeScroll && static_cast<int>(NAVIGATION_MODE_VIRTUAL_CURSOR) == NavigationModeVirtualCursor
        && static_cast<int>(NAVIGATION_MODE_FOUR_WAY) == NavigationModeFourWay,
    "the host's navigation modes are the page settings' modes");

int32_t WebControl::setNavigationMode(int32_t mode)
{
    if (!m_page)
        return WEBCONTROL_MISSING;
    if (mode != NAVIGATION_MODE_SCROLL && mode != NAVIGATION_MODE_VIRTUAL_CURSOR && mode != NAVIGATION_MODE_FOUR_WAY)
        return WEBCONTROL_BAD_ARGUMENT;
    m_page->settings()->setNavigationMode(static_cast<uint8_t>(mode));
    return WEBCONTROL_OK;
}

int32_t WebControl::setPageRenderingMode(int32_t mode)
{
    // A wrong mode is reported and then treated as 1, so the call goes on with the normal layout.
    if (mode != 1 && mode != 2) {
        QVBAL_NEVER_GET_HERE();
        mode = 1;
    }
    WMM::InstanceScope scope(m_instanceId);
    // The page learns the mode even when the frame check below fails; m_pageRenderingMode changes
    // only after that check, so it names a mode that was laid out.
    if (m_page)
        m_page->setRenderingMode(mode);
    Frame* frame = mainFrame();
    if (!frame || !frame->document() || !frame->view()) {
        QVBalDebug(184, "WebControl::setPageRenderingMode : condition check failed\n");
        return WEBCONTROL_MISSING;
    }
    m_pageRenderingMode = mode;
    frame->setSmallScreenMode(mode == 2 ? 1 : 0);
    // The new layout has other dimensions, so the backing store is rebuilt for it before the
    // navigation looks at the page.
    if (m_backingStore)
        m_backingStore->RotateBackingStore(0, 0, 0, 0, true);
    // The elements have moved, so the navigation reads the page again, and the cursor returns to
    // the top left corner because its old place may lie on something else now or outside the page.
    if (CNavigation* navigation = m_page->navigation()) {
        navigation->refresh(true);
        navigation->moveCursorTo(0, 0);
    }
    // The numbers found moved with the new layout: a finished page looks for them again.
    if (m_loadComplete) {
        for (Frame* f = frame; f; f = f->tree()->traverseNext())
            f->smartLinkMap()->start();
    }
    return WEBCONTROL_OK;
}

int32_t WebControl::setSmallScreenLayout(int32_t enabled)
{
    if (!m_page)
        return WEBCONTROL_MISSING;
    if (enabled != 0 && enabled != 1)
        return WEBCONTROL_BAD_ARGUMENT;
    // In mode 1 the value is just stored and takes effect when mode 2 is next set. In mode 2 the
    // page is on screen with the old rules, which is why the mode is set again below.
    m_page->settings()->setSmallScreenLayout(enabled);
    // A page shown small is laid out again with the rules or without them.
    if (m_pageRenderingMode == 2 && mainFrame())
        setPageRenderingMode(2);
    return WEBCONTROL_OK;
}

int32_t WebControl::setUserString(const char* text)
{
    // The copy is made first, so that a failed allocation keeps the old string, and so that text
    // may be the string already held. Null clears it.
    char* copy = text ? QVBalStrDup(text) : nullptr;
    if (text && !copy)
        return WEBCONTROL_NO_MEMORY;
    QVBalMemFree(m_userString);
    m_userString = copy;
    return WEBCONTROL_OK;
}

int32_t WebControl::setUserValue(uint8_t value)
{
    m_userValue = value;
    return WEBCONTROL_OK;
}

int32_t WebControl::cancelLingerTimer() { return QVBRmCancelLingerTimer(m_loadGroup); }

int32_t WebControl::InstanceExit()
{
    QVBalDebug(184, "WebControl::InstanceExit: Start: BAL_EVENT_BROWSER_EXIT_ENGINE Event sent \n");
    // A second request while the first exit event waits changes nothing.
    if (m_exitPosted)
        return WEBCONTROL_OK;
    m_instanceFlag = true;
    // The loads end here, but the control itself is not deleted: that is left to whoever handles
    // the exit event, when this call has returned to the host.
    if (Frame* frame = mainFrame()) {
        RefPtr<Frame> protect(frame);
        frame->loader()->stopAllLoaders();
    }
    // From here on isSuspended answers true.
    m_exitState = 1;
    // The result is kept and not just true: if the event could not be queued, a later call gets
    // past the test at the top and tries again.
    m_exitPosted = QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_BROWSER_EXIT_ENGINE, nullptr, 0, 0, this);
    QVBalDebug(184, "WebControl::InstanceExit: End: BAL_EVENT_BROWSER_EXIT_ENGINE Event sent \n");
    return WEBCONTROL_OK;
}

// While this is set, applySettings returns at once, so changes made meanwhile do not reach the
// page. Clearing it applies nothing by itself; the next change brings over all of the settings.
int32_t WebControl::setIgnoreSettingChanges(int32_t flag)
{
    m_ignoreSettings = flag;
    return WEBCONTROL_OK;
}

int32_t WebControl::getNormalizedURL(const char* url, char* buffer)
{
    if (!url || !buffer)
        return WEBCONTROL_NULL_POINTER;
    CString text = KURL(String::fromUTF8(url)).string().latin1();
    // The buffer needs room for WEBCONTROL_URL_MAX characters and the terminator, since its size
    // is not passed in. A longer URL is cut at that length and still reported as WEBCONTROL_OK.
    size_t length = strlen(text.data());
    if (length > WEBCONTROL_URL_MAX)
        length = WEBCONTROL_URL_MAX;
    memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return WEBCONTROL_OK;
}

int32_t WebControl::setAutomationMode(int32_t mode, int32_t depth, const char* startURL)
{
    // Switching off something that was never on should not cost an object, so mode 0 creates none.
    if (!m_automation && !mode)
        return WEBCONTROL_OK;
    if (!m_automation)
        m_automation = new WebControlAutoTesting(this);
    if (!m_automation)
        return WEBCONTROL_NO_MEMORY;
    return m_automation->setMode(mode, depth, startURL);
}

int32_t WebControl::savePage(const char* path)
{
    Frame* frame = mainFrame();
    WebChromeClient* chrome = m_page ? dynamic_cast<WebChromeClient*>(m_page->chromeClient()) : nullptr;
    if (!frame || !chrome)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_instanceId);
    // Saving builds the page's text in memory, so room for five times the main resource is asked
    // for beforehand: 200000 bytes ask for 1000000. A size that is unknown or negative counts as
    // 0, which leaves the shortage test as the real check.
    size_t needed = 5 * static_cast<size_t>(m_mainResourceSize > 0 ? m_mainResourceSize : 0);
    if (!WMM::Allocator::precheck(needed, false) || WMM::Allocator::isInOOMState())
        return WEBCONTROL_NO_MEMORY;
    WebPageSaver saver(chrome);
    return saver.collectPageData(7, frame, path);
}

int32_t WebControl::getAutomationMode() { return m_automation ? m_automation->mode() : 0; }

int32_t WebControl::writeAutomationResult(const char* text, int32_t kind)
{
    // Results can be written before an automation mode was set, so the object is made here too. If
    // that fails the answer is 0.
    if (!m_automation)
        m_automation = new WebControlAutoTesting(this);
    return m_automation ? m_automation->writeResult(text, kind) : 0;
}

int32_t WebControl::setInstanceFlag(uint8_t flag)
{
    m_instanceFlag = flag;
    return WEBCONTROL_OK;
}

int32_t WebControl::renderTreeAsText(char* buffer, size_t size, size_t* length)
{
    if (!buffer)
        return WEBCONTROL_NULL_POINTER;
    Frame* frame = mainFrame();
    RenderView* view = frame && frame->document() ? frame->document()->renderView() : nullptr;
    if (!view)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_instanceId);
    CString text = view->treeAsText().utf8();
    size_t textLength = text.length();
    // Written before the size is tested, so a caller whose buffer was too small learns how much it
    // needs: the length plus one.
    if (length)
        *length = textLength;
    // The terminator needs a byte as well: a text of 100 bytes fits in a size of 101 but not of
    // 100. Nothing is written to the buffer when it does not fit.
    if (textLength >= size)
        return WEBCONTROL_NO_MEMORY;
    memcpy(buffer, text.data(), textLength + 1);
    return WEBCONTROL_OK;
}

int32_t WebControl::memoryStatistics(size_t* peakBytes, size_t* currentBytes)
{
    if (!peakBytes || !currentBytes)
        return WEBCONTROL_NULL_POINTER;
    // The instance number may name an instance that is not there, as after releaseEngineObjects,
    // so it is checked before its figures are read.
    if (!WMM::HeapInstances::isLive(m_instanceId))
        return WEBCONTROL_MISSING;
    WMM::HeapInfo info = WMM::HeapInstances::info(m_instanceId);
    *peakBytes = info.usmblks;
    *currentBytes = info.arena;
    return WEBCONTROL_OK;
}

// Settings

void WebControl::settingChanged(ISetting* setting, int32_t) { applySettings(setting); }

int32_t WebControl::applySettings(ISetting* setting)
{
    // Which setting changed does not matter here: settingChanged drops the number and the whole
    // set is applied again. A setting for which intValue or stringValue gives false leaves the
    // engine's value as it was.
    WebPreferences* preferences = WebPreferences::fromSetting(setting);
    if (m_ignoreSettings || !preferences || !m_page)
        return WEBCONTROL_OK;
    // A load under way would mix old and new settings, so it is stopped. abort does nothing for a
    // finished page. A widget is left loading, because abort would stop it in either state.
    if (!isWidget())
        abort();
    Settings* settings = m_page->settings();
    int32_t value = 0;
    String text;
    if (preferences->intValue(SETTING_LOAD_IMAGES, value)) {
        settings->setLoadsImagesAutomatically(value);
        settings->setShouldPrintBackgrounds(value);
    }
    if (preferences->intValue(SETTING_MINIMUM_FONT_SIZE, value))
        settings->setMinimumFontSize(value);
    // The flags are read once, changed bit by bit as the settings come up and written back
    // together. Starting from the present value keeps the bit of setPageSettingFlag: 2 with plugin
    // audio and ad blocking on becomes 2 + 1 + 8 = 11.
    uint8_t flags = settings->portFlags();
    if (preferences->intValue(SETTING_PLUGIN_AUDIO, value))
        flags = value ? (flags | 1) : (flags & ~1);
    if (preferences->intValue(SETTING_MINIMUM_LOGICAL_FONT_SIZE, value))
        settings->setMinimumLogicalFontSize(value);
    if (preferences->intValue(SETTING_JAVASCRIPT, value))
        settings->setJavaScriptEnabled(value);
    if (preferences->intValue(SETTING_DEFAULT_FIXED_FONT_SIZE, value))
        settings->setDefaultFixedFontSize(value);
    if (preferences->intValue(SETTING_DEFAULT_FONT_SIZE, value))
        settings->setDefaultFontSize(value);
    if (preferences->intValue(SETTING_PLUGINS, value))
        settings->setPluginsEnabled(value);
    if (preferences->intValue(SETTING_PORT_FLAG_2, value))
        flags = value ? (flags | 4) : (flags & ~4);
    if (preferences->stringValue(SETTING_SANS_SERIF_FONT, text))
        settings->setSansSerifFontFamily(AtomicString(text));
    if (preferences->stringValue(SETTING_FIXED_FONT, text))
        settings->setFixedFontFamily(AtomicString(text));
    if (preferences->stringValue(SETTING_STANDARD_FONT, text))
        settings->setStandardFontFamily(AtomicString(text));
    if (preferences->intValue(SETTING_AD_BLOCK, value))
        flags = value ? (flags | 8) : (flags & ~8);
    if (preferences->intValue(SETTING_PORT_FLAG_4, value))
        flags = value ? (flags | 16) : (flags & ~16);
    settings->setPortFlags(flags);
    if (preferences->intValue(SETTING_NAVIGATION_MODE, value)) {
        // The stored numbers 1502, 1503 and 1504 are not the engine's: they become 1, 2 and 4.
        // Another number leaves the mode as it is.
        if (value == 1502)
            settings->setNavigationMode(1);
        else if (value == 1503)
            settings->setNavigationMode(2);
        else if (value == 1504)
            settings->setNavigationMode(4);
    }
    if (preferences->stringValue(SETTING_DEFAULT_ENCODING, text))
        settings->setDefaultTextEncodingName(text);
    // Comes last, so that one pass over the document takes in the fonts, sizes and the rest set
    // above.
    recalcDocumentStyle();
    return WEBCONTROL_OK;
}

bool WebControl::cookiesEnabled() const
{
    IControlListener* listener = controlListener();
    return listener && listener->cookiesEnabled();
}

int WebControl::checkURL(const char* url)
{
    IControlListener* listener = controlListener();
    if (!listener)
        return -1;
    int32_t answer = listener->checkURL(url, 0);
    // An answer of 0 is reported as -1, the same as having no listener, so the caller sees no
    // difference between a host without an opinion and no host.
    return answer ? answer : -1;
}

// Windows

// Stops and destroys a timer of the control, when there is one.
static void destroyTimer(QVBalTimerHandle& timer)
{
    // -1 stands for no timer. The handle comes in by reference and is set back to -1 below, so
    // destroying twice is harmless and a later start creates a new timer.
    if (timer == -1)
        return;
    QVBalStopTimer(timer);
    QVBalDestroyTimer(timer);
    timer = -1;
}

static void closeTimerFired(QVBalTimerHandle, void* param)
{
    // The control may have been deleted after the timer was started, so the pointer is looked up
    // among the live controls before it is used. The other timer callbacks do the same.
    if (WebMultiInstance::contains(param))
        static_cast<WebControl*>(param)->closeWindowNow();
}

void WebControl::closeWindowSoon()
{
    // The closing is noted at once but carried out from the timer: the host may delete the control
    // in its close callback, and the engine code that asked for the closing must have returned by
    // then. A second call starts the same timer again instead of adding one.
    m_closing = true;
    if (m_closeTimer == -1)
        m_closeTimer = QVBalCreateTimer(closeTimerName);
    if (m_closeTimer != -1)
        QVBalStartTimer(m_closeTimer, 1, closeTimerFired, this);
}

void WebControl::destroyCloseTimer() { destroyTimer(m_closeTimer); }

// A URL as traces may show it: without the user name and password of its authority.
static std::string withoutUserInfo(const char* url)
{
    std::string text = url ? url : "";
    size_t start = text.find("://");
    if (start == std::string::npos)
        return text;
    start += 3;
    size_t end = text.find_first_of("/?#", start);
    size_t at = text.rfind('@', end == std::string::npos ? text.size() : end);
    // An at sign before the start, or none at all, means that there is no user part to remove.
    if (at == std::string::npos || at < start)
        return text;
    return text.substr(0, start) + text.substr(at + 1);
}

WebContentsSender* WebControl::questionSender(int32_t client, int32_t request, intptr_t value)
{
    // Null means that the question cannot be asked, and the confirm methods below then return
    // false to their caller. A sender that is not null also proves that there is a listener, so
    // they use it without a further test.
    if (!controlListener())
        return nullptr;
    return WebContentsSender::create(this, client, request, value);
}

bool WebControl::receivedAuthenticationChallenge(int32_t client, int32_t request, const char* realm, const char* url, int32_t flags, QVBRmPasswordContinuation answer)
{
    std::string shown = withoutUserInfo(url);
    QVBalDebug(64, "ReceivedAuthenticationChallenge:RequestedUrl [%s] \n", shown.c_str());
    WebContentsSender* sender = questionSender(client, request, flags);
    if (!sender)
        return false;
    IControlListener* listener = controlListener();
    // Set before the listener is called, because the host may answer from inside that call;
    // without its continuation the answer would be used up and lost. The same order holds for the
    // questions below.
    sender->setAuthentication(answer);
    listener->authenticate(realm, shown.c_str(), flags, 0, sender);
    return true;
}

void WebControl::handleRmEvent(const QVBRmClientEvent& event)
{
    IControlListener* listener = controlListener();
    if (!listener)
        return;
    // The two data events become plain notices without a sender, as they expect no answer.
    if (event.kind == QVB_RM_CLIENT_EVENT_DATA_ON || event.kind == QVB_RM_CLIENT_EVENT_DATA_OFF) {
        listener->notify(event.kind == QVB_RM_CLIENT_EVENT_DATA_ON ? NOTIFY_RM_EVENT_6 : NOTIFY_RM_EVENT_7, 0, 0);
        return;
    }
    if (event.kind != QVB_RM_CLIENT_EVENT_WLAN_FAILURE)
        return;
    // A notice only: the sender has no continuation.
    if (WebContentsSender* sender = WebContentsSender::create(this, m_loadGroup, 0, event.value))
        listener->confirm(CONFIRM_WLAN_FAILURE, nullptr, nullptr, sender, 0);
}

static void otherNetTimerFired(QVBalTimerHandle, void* param)
{
    if (WebMultiInstance::contains(param))
        static_cast<WebControl*>(param)->confirmOtherNetNow();
}

void WebControl::confirmOtherNetSoon()
{
    // The question is put from a timer, so that the network code that raised it has returned
    // before the host's dialog opens. Repeated requests before it fires start the same timer again
    // and lead to one question.
    if (m_otherNetTimer == -1)
        m_otherNetTimer = QVBalCreateTimer("WebControlOtherNet");
    if (m_otherNetTimer != -1) {
        QVBalStartTimer(m_otherNetTimer, 1, otherNetTimerFired, this);
        return;
    }
    // Without a timer the question cannot be asked, and the network code still waits for an
    // answer, so it is told no.
    QVBRmDisconnectOtherNetCallback(m_loadGroup, 0);
}

void WebControl::destroyOtherNetTimer() { destroyTimer(m_otherNetTimer); }

void WebControl::confirmOtherNetNow()
{
    destroyOtherNetTimer();
    WebContentsSender* sender = questionSender(m_loadGroup, 0, 0);
    IControlListener* listener = controlListener();
    // With nobody to ask, the answer is no as well, so that the waiting request does not hang.
    if (!sender) {
        QVBRmDisconnectOtherNetCallback(m_loadGroup, 0);
        return;
    }
    // The continuation gets the load group as its first argument, because questionSender was given
    // it as the client.
    sender->setDataConnection(QVBRmDisconnectOtherNetCallback);
    listener->confirm(CONFIRM_PDP_OTHERUSE, nullptr, nullptr, sender, 0);
}

bool WebControl::confirmCookie(int32_t client, int32_t request, const char* domain, const char* url, QVBCookie* cookie, QVBRmCookieDecision answer)
{
    WebContentsSender* sender = questionSender(client, request, 0);
    if (!sender)
        return false;
    IControlListener* listener = controlListener();
    // The sender keeps the cookie with the continuation, so that detachAll can refuse it by name
    // if the control goes before the host has answered.
    sender->setCookie(answer, cookie);
    std::string shown = withoutUserInfo(url);
    listener->confirmCookie(domain, shown.c_str(), sender, reinterpret_cast<intptr_t>(cookie));
    return true;
}

bool WebControl::confirmRedirect(int32_t client, int32_t request, void* appData, const char* location, QVBRmRedirectContinuation answer)
{
    WebContentsSender* sender = questionSender(client, request, 0);
    if (!sender)
        return false;
    IControlListener* listener = controlListener();
    sender->setRedirect(answer, appData);
    // The host may answer inside the call and still return 0. The continuation has run by then, so
    // the question counts as taken; a false would make the caller decide the same redirect a
    // second time.
    if (listener->confirmRedirect(location, sender) || sender->isAnswered())
        return true;
    // The host did not take the question: its sender's answers do nothing from now on.
    sender->drop();
    return false;
}

bool WebControl::confirmCertificate(int32_t client, int32_t request, const char* certificate, int32_t reason, QVBRmCertContinuation answer)
{
    WebContentsSender* sender = questionSender(client, request, 0);
    if (!sender)
        return false;
    IControlListener* listener = controlListener();
    // This continuation is called with the request and the decision only; the client given to the
    // sender is not passed on.
    sender->setCertificate(answer);
    listener->confirm(CONFIRM_CERTIFICATE, nullptr, certificate, sender, reason);
    return true;
}

void WebControl::resetPostDataProgress()
{
    if (IControlListener* listener = controlListener())
        listener->postDataStarting(0);
}

void WebControl::reportPostDataProgress(int32_t, int32_t, int32_t posted, int32_t total)
{
    if (IControlListener* listener = controlListener())
        listener->postDataProgress(posted, total, 0);
}

static void errorPageTimerFired(QVBalTimerHandle, void* param)
{
    if (WebMultiInstance::contains(param))
        static_cast<WebControl*>(param)->showErrorPageNow();
}

void WebControl::showErrorPageSoon(int32_t code, const char* url)
{
    // A second error before the timer fires replaces the address and the code of the first, so one
    // page is shown, for the latest error. A null address is kept as an empty text, since null
    // means that no error page is waiting.
    QVBalMemFree(m_errorPageURL);
    m_errorPageURL = QVBalStrDup(url ? url : "");
    m_errorPageCode = code;
    if (m_errorPageTimer == -1)
        m_errorPageTimer = QVBalCreateTimer(errorPageTimerName);
    if (m_errorPageTimer != -1)
        QVBalStartTimer(m_errorPageTimer, 1, errorPageTimerFired, this);
}

void WebControl::showErrorPageNow()
{
    destroyErrorPageTimer();
    if (!m_errorPageURL)
        return;
    std::string html = errorPageHTML(m_errorPageCode, m_errorPageURL);
    char* url = m_errorPageURL;
    // The member is emptied before the load starts: an error during loadData may put a new address
    // there, and the one in use here must not be freed by that. The local pointer frees it
    // afterwards.
    m_errorPageURL = nullptr;
    loadData(url, html.data(), static_cast<int32_t>(html.size()), "text/html", "utf-8");
    QVBalMemFree(url);
}

void WebControl::destroyErrorPageTimer() { destroyTimer(m_errorPageTimer); }

void WebControl::closeWindowNow()
{
    // The load is stopped while the control surely still exists; after the close callback below,
    // nothing of the control is used.
    abort();
    // The host usually destroys the control from its close callback: the timer goes first.
    destroyCloseTimer();
    if (IControlListener* listener = controlListener())
        listener->closeWindow();
}

// Memory

void WebControl::notifyOutOfMemory()
{
    // A bitmap larger than the window is the first thing to give back.
    if (m_backingStore)
        m_backingStore->useMiniBackingStore();
    IControlListener* listener = controlListener();
    if (!listener)
        return;
    // No engine timer runs until a new load brings the engine back.
    if (SharedTimer* timer = sharedTimer())
        timer->stop();
    // Comes last, after memory was given back and the timer stopped, so that the host's reaction
    // does not compete with engine work. Without a listener the method has returned before the
    // timer was stopped.
    listener->reportError(ERROR_OUT_OF_MEMORY, nullptr, 0);
}

void WebControl::stopForOutOfMemory()
{
    // Unlike abort, this keeps the shortage state set and stops a finished page too, since the aim
    // is to end work and not to make ready for a new load.
    stopLoading();
    // Looking for numbers lays pages out again: it stops with the rest.
    for (Frame* frame = mainFrame(); frame; frame = frame->tree()->traverseNext())
        frame->smartLinkMap()->clear();
}

void WebControl::paintExposedRect(const int32_t*)
{
    // The pending marks are cleared even for a hidden control, because the event has been used up;
    // otherwise they would stand for one that no longer exists. The paint itself is left out until
    // Expose.
    m_paintPending = false;
    if (m_page)
        m_page->setExposeFlags(m_page->exposeFlags() & ~WebChromeClient::ExposePending);
    if (m_backingStore && !m_hidden)
        m_backingStore->repaintRequest();
}

void WebControl::pageLoadStarted()
{
    // Without a backing store there is neither a view to save nor one to reset.
    if (!m_backingStore)
        return;
    // The page being left keeps how it was shown; the loader's own save comes after the
    // reset, too late.
    if (Frame* frame = mainFrame())
        m_backingStore->saveViewState(frame->loader()->currentHistoryItem());
    m_backingStore->resetForNewPage();
}

void WebControl::pageLoadFinished()
{
    if (m_backingStore)
        m_backingStore->loadFinished();
}

} // namespace WebControl
