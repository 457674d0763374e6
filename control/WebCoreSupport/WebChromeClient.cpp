/*
 * Passes requests from pages and the engine to the host's listener, and answers others from the
 * control and its backing store. The listener is looked up anew for each request; without one the
 * request is dropped or gets a default, mostly 0 or false but true for the WMLScript confirm and
 * prompt. Dialog answers come back through the control: the host's call returns first, then
 * userValue or userString is read. Repaints record their rectangle in the backing store and post
 * an event, so the painting itself is done later.
 */
#include "control/WebCoreSupport/WebChromeClient.h"

#include "control/WebBackingStore.h"
#include "control/WebControl.h"
#include "control/WebFrame.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/network/ResourceRequest.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "platform/QVBalSystem.h"

#include <string.h>
#include <string>
#include <strings.h>

using namespace WebCore;

namespace WebControl {

// The control is borrowed: the client does not free it, and it has to outlive the client because
// many methods use the pointer unchecked.
WebChromeClient::WebChromeClient(WebControl* control)
    : m_control(control)
{
}

// Null without a control as well as without a listener, so callers need only one check.
IControlListener* WebChromeClient::listener() const { return m_control ? m_control->controlListener() : nullptr; }

uint8_t WebChromeClient::controlType() const { return m_control->kind(); }

int32_t WebChromeClient::setPreferenceForKey(const char* key, const char* value)
{
    IControlListener* host = listener();
    return host ? host->setPreferenceForKey(key, value) : 0;
}

intptr_t WebChromeClient::preferenceForKey(const char* key)
{
    IControlListener* host = listener();
    // Preset so that the answer is 0 when there is no host or the host writes nothing.
    intptr_t value = 0;
    if (host)
        host->preferenceForKey(key, &value);
    return value;
}

bool WebChromeClient::maximizeWindow(const char* text)
{
    IControlListener* host = listener();
    return host && host->maximizeWindow(text);
}

bool WebChromeClient::isNetworkAvailable()
{
    IControlListener* host = listener();
    return host && host->isNetworkAvailable();
}

int32_t WebChromeClient::language(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host ? host->getLanguage(a, b) : 0;
}

int32_t WebChromeClient::resizeWindow(int32_t width, int32_t height)
{
    IControlListener* host = listener();
    return host ? host->resizeWindow(width, height) : 0;
}

// Whether url, after leading white space, uses the script scheme (in any case).
static bool isScriptURL(const char* url)
{
    while (*url == ' ' || *url == '\t' || *url == '\n' || *url == '\r' || *url == '\f')
        ++url;
    return !strncasecmp(url, "javascript:", 11);
}

void WebChromeClient::openURL(const char* url)
{
    IControlListener* host = listener();
    if (!host || !url || isScriptURL(url))
        return;
    host->openURL(url);
}

void WebChromeClient::notify(int32_t value)
{
    // Values other than 1 are ignored: they neither reach the host nor touch the control.
    if (value != 1)
        return;
    if (IControlListener* host = listener())
        host->notify(NOTIFY_LOAD_FINISHED, 0, 0);
    // Done even when no listener is there to hear of the finished load.
    m_control->setShortLinger();
}

void WebChromeClient::setScroll(int32_t value)
{
    if (IControlListener* host = listener())
        host->setScroll(value);
}

int32_t WebChromeClient::mccMnc(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host ? host->getMccMnc(a, b) : 0;
}

void WebChromeClient::launchNavigationApp(int32_t value)
{
    if (IControlListener* host = listener())
        host->launchNavigationApp(value);
}

void WebChromeClient::launchCommunities(const char* text)
{
    if (IControlListener* host = listener())
        host->launchCommunities(text);
}

void WebChromeClient::launchFacebook(const char* text)
{
    if (IControlListener* host = listener())
        host->launchFacebook(text);
}

void WebChromeClient::launchMySpace(const char* first, const char* second)
{
    if (IControlListener* host = listener())
        host->launchMySpace(first, second);
}

int32_t WebChromeClient::memoryAvailable(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host ? host->getMemoryAvailable(a, b) : 0;
}

intptr_t WebChromeClient::memoryStatusView(int32_t value)
{
    IControlListener* host = listener();
    return host ? host->memoryStatusView(value) : 0;
}

void WebChromeClient::singleSignOn(const char* t1, const char* t2, const char* t3, const char* t4)
{
    IControlListener* host = listener();
    // Checked before the copies are made, since without a host nobody would free them.
    if (!host)
        return;
    // The host takes the four copies and frees them with the platform's free.
    host->singleSignOn(QVBalStrDup(t1 ? t1 : ""), QVBalStrDup(t2 ? t2 : ""), QVBalStrDup(t3 ? t3 : ""), QVBalStrDup(t4 ? t4 : ""));
}

void WebChromeClient::forwardWidgetValue(intptr_t value)
{
    IControlListener* host = listener();
    // A value of 0 is not forwarded, so the host's call does not have to expect it.
    if (host && value)
        host->forwardWidgetValue(value);
}

// Makes every folder of path that is missing.
static void makeFolders(const char* path)
{
    // The path grows one character at a time and is tested at each slash. For "/a/b" the first
    // slash is skipped because folder is still empty, "/a" is tested at the second slash, and
    // "/a/b" after the loop. Parents therefore come before their children. A failed creation is
    // not reported here.
    std::string folder;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' && !folder.empty() && !QVBalDirExists(folder.c_str()))
            QVBalDirCreate(folder.c_str());
        folder += *p;
    }
    if (!folder.empty() && !QVBalDirExists(folder.c_str()))
        QVBalDirCreate(folder.c_str());
}

// Resets the slot as well as closing the file, so a repeated close does nothing and the next piece
// with data opens a file again.
static void closeSaveFile(int32_t* fileSlot)
{
    if (*fileSlot != QVBAL_INVALID_FILE_HANDLE)
        QVBalFileClose(*fileSlot);
    *fileSlot = QVBAL_INVALID_FILE_HANDLE;
}

// The caller keeps *fileSlot between the pieces and must start it at QVBAL_INVALID_FILE_HANDLE,
// because that value is what makes a call open the file. Only the opening call reads name and
// folder; later pieces go to the open handle whatever names they bring.
bool WebChromeClient::writeSavePageFile(int32_t* fileSlot, const char* name, const char* folder, const char* data, int32_t length, bool last)
{
    if (!fileSlot)
        return false;
    // A call without data closes the file whatever last says, and succeeds even when no file was
    // open.
    if (!data || length <= 0) {
        closeSaveFile(fileSlot);
        return true;
    }
    if (*fileSlot == QVBAL_INVALID_FILE_HANDLE) {
        // The name comes from the page: it names one file inside the folder and nothing else.
        if (!name || !folder || strchr(name, '/') || !strcmp(name, ".") || !strcmp(name, "..") || QVBalIsValidEntryName(name) <= 0)
            return false;
        // Adds a slash only where folder lacks one: "/save" and "/save/" with the name "a.htm"
        // both give "/save/a.htm". An empty folder gives "/a.htm".
        std::string path = std::string(folder) + (*folder && folder[strlen(folder) - 1] == '/' ? "" : "/") + name;
        // Tested before makeFolders, so a refused path leaves no new folders behind.
        if (!QVBalIsValidPathName(path.c_str(), QVBAL_PATH_FILE))
            return false;
        makeFolders(folder);
        *fileSlot = QVBalFileCreate(path.c_str(), QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
        if (*fileSlot == QVBAL_INVALID_FILE_HANDLE)
            return false;
    }
    bool written = QVBalFileWrite(*fileSlot, data, length) != 0;
    // A failed write closes the file too, so the caller has no handle to release after a false
    // answer.
    if (!written || last)
        closeSaveFile(fileSlot);
    return written;
}

void WebChromeClient::checkableChanged() { QVBalPostSystemMessage(nullptr); }

// Slots 32 to 37 each pick one host query. The host's return value says whether it answered, and
// the value itself comes through the pointer. The caller cannot tell a written 0 from an unknown
// slot, a missing host or a host that did not answer.
intptr_t WebChromeClient::widgetValue(int32_t slot)
{
    IControlListener* host = listener();
    if (!host)
        return 0;
    intptr_t value = 0;
    int32_t answered = 0;
    switch (slot) {
    case 32:
        answered = host->readSNSKey(&value);
        break;
    case 33:
        answered = host->checkIdleStatus(&value);
        break;
    case 34:
        answered = host->getHashedIMEI(&value);
        break;
    case 35:
        answered = host->getOSInfo(&value);
        break;
    case 36:
        answered = host->getCurrentDirection(&value);
        break;
    case 37:
        answered = host->getWidgetInfo(&value);
        break;
    default:
        return 0;
    }
    // Whatever the host wrote is dropped when it returned 0.
    return answered ? value : 0;
}

intptr_t WebChromeClient::forwardChromeRequest(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host ? host->forwardChromeRequest(a, b) : 0;
}

int32_t WebChromeClient::savePageFailed(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host ? host->savePageFailed(a, b) : 0;
}

void WebChromeClient::wmlsAlert(const char* message)
{
    if (IControlListener* host = listener())
        host->wmlsAlert(message);
}

bool WebChromeClient::wmlsConfirm(intptr_t a, intptr_t b, intptr_t c)
{
    IControlListener* host = listener();
    return !host || host->wmlsConfirm(a, b, c);
}

bool WebChromeClient::wmlsPrompt(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return !host || host->wmlsPrompt(a, b);
}

bool WebChromeClient::wmlsConfirm(const char* message, const char* ok, const char* cancel, String& answer, bool& answered)
{
    // Set before the host is looked up, so the early return without a host also leaves it defined.
    answered = false;
    IControlListener* host = listener();
    if (!host)
        return true;
    int32_t shown = host->wmlsConfirm(reinterpret_cast<intptr_t>(message), reinterpret_cast<intptr_t>(ok), reinterpret_cast<intptr_t>(cancel));
    answered = shown == WMLS_DIALOG_ANSWERED;
    if (answered)
        answer = m_control->userValue() ? "true" : "false";
    // Anything but a refusal counts as accepted. When the host returns neither WMLS_DIALOG_REFUSED
    // nor WMLS_DIALOG_ANSWERED, the caller gets true with answered false and answer untouched, so
    // it has to test answered before using the text.
    return shown != WMLS_DIALOG_REFUSED;
}

bool WebChromeClient::wmlsPrompt(const char* message, const char* defaultInput, String& answer, bool& answered)
{
    answered = false;
    IControlListener* host = listener();
    if (!host)
        return true;
    int32_t shown = host->wmlsPrompt(reinterpret_cast<intptr_t>(message), reinterpret_cast<intptr_t>(defaultInput));
    answered = shown == WMLS_DIALOG_ANSWERED;
    // A missing text becomes an empty answer, so answer is always written when answered is true.
    if (answered)
        answer = String::fromUTF8(m_control->userString() ? m_control->userString() : "");
    return shown != WMLS_DIALOG_REFUSED;
}

bool WebChromeClient::subscribeFeed(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return !host || host->subscribeFeed(a, b);
}

// Posts an event instead of reloading here. The event goes to the control that owns the frame's
// record, and a frame without a record is ignored.
void WebChromeClient::scheduleReload(Frame* frame)
{
    WebFrame* record = WebFrame::fromCoreFrame(frame);
    if (!record)
        return;
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, record->control());
}

void WebChromeClient::getWindowHandles(int32_t& window, int32_t& graphicsContext)
{
    window = m_control->parentWindow();
    WebBackingStore* store = m_control->backingStore();
    // Without a backing store the window is still filled in, and -1 marks the missing graphics
    // context.
    graphicsContext = store ? store->windowGC() : -1;
}

float WebChromeClient::getZoomFactor()
{
    WebBackingStore* store = m_control->backingStore();
    // Without a backing store the page counts as unscaled, so callers can multiply or divide by
    // the answer.
    return store ? store->zoom() : 1.0f;
}

// The view's rectangle in the main frame's contents; false without a backing store.
bool WebChromeClient::getBackingStoreViewRect(IntRect& rect)
{
    WebBackingStore* store = m_control->backingStore();
    if (!store)
        return false;
    rect = store->viewRect();
    return true;
}

void WebChromeClient::setWindowHandle(int32_t handle) { m_control->setApplicationWindow(handle); }

int32_t WebChromeClient::controlWidth() const { return m_control->width(); }

// Clears the control's event block; the page's ExposePending bit is a different flag and is left
// alone.
void WebChromeClient::clearPendingFlag() { m_control->clearEventBlock(); }

bool WebChromeClient::isUserEventActive() const { return m_control->userEventWord(); }

int32_t WebChromeClient::confirmSmartLink(int32_t kind, intptr_t extra)
{
    // The return value tells whether this kind of control takes smart links, not what the user
    // chose: a browser control answers 1 even without a listener, and the result of confirm is not
    // read.
    if (m_control->kind() != CONTROL_KIND_BROWSER)
        return 0;
    if (IControlListener* host = listener())
        host->confirm(303, "SMART LINK", kind ? "SEND MAIL?" : "MAKE CALL?", nullptr, extra);
    return 1;
}

bool WebChromeClient::isScriptEventBlocked() const { return m_control->isSuspended() || m_control->isReloadInProgress(); }

bool WebChromeClient::isWidget() const { return m_control->isWidget(); }

bool WebChromeClient::isMessenger() const { return m_control->kind() == CONTROL_KIND_MESSENGER; }

void WebChromeClient::relayoutBackingStore()
{
    if (WebBackingStore* store = m_control->backingStore())
        store->RotateBackingStore(0, 0, 0, 0, false);
}

int32_t WebChromeClient::backingStorePoint(int x, int y)
{
    WebBackingStore* store = m_control->backingStore();
    if (!store)
        return 0;
    IntRect view = store->viewRect();
    // scrollBy takes a distance, not a position: with the view at (100, 200) and the point (130,
    // 180) it gets 30 and -20. It has to run before the navigation update, which would otherwise
    // see the old rectangle.
    store->scrollBy(x - view.x(), y - view.y());
    // The navigation mode learns the rectangle now shown.
    if (CNavigation* navigation = m_control->page() ? m_control->page()->navigation() : nullptr)
        navigation->updateVisibleRect();
    return 1;
}

bool WebChromeClient::openTextEditor(intptr_t a, intptr_t b)
{
    IControlListener* host = listener();
    return host && host->openTextEditor(a, b);
}

void WebChromeClient::forwardTextEditorNotice(intptr_t a, intptr_t b)
{
    if (IControlListener* host = listener())
        host->forwardTextEditorNotice(a, b);
}

void WebChromeClient::forwardTextEditorEvent(intptr_t a, intptr_t b, intptr_t c)
{
    if (IControlListener* host = listener())
        host->forwardTextEditorEvent(a, b, c);
}

void WebChromeClient::setScriptEventFlag(uint8_t flag) { m_control->setScriptEventFlag(flag); }

uint8_t WebChromeClient::scriptEventFlag() const { return m_control->scriptEventFlag(); }

// The client frees itself here, so it must be made with new and not be used after this call.
void WebChromeClient::chromeDestroyed() { delete this; }

// Tries an existing window of the same kind first, then refuses a name held by another kind, and
// only then asks the host for a new window. An empty name and "_blank" go straight to the host.
// Null means that no window was obtained. The resource request is not read here.
Page* WebChromeClient::createWindow(Frame*, const ResourceRequest&, const String& frameName)
{
    if (!frameName.isEmpty() && frameName != "_blank") {
        if (WebControl* named = WebMultiInstance::findByFrameName(frameName.utf8String().c_str(), m_control->kind()))
            return named->page();
        // The name belongs to a window of another kind: that window is not shared, and no
        // new one is opened under its name.
        for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
            WebControl* other = WebMultiInstance::at(i);
            Frame* frame = other->mainFrame();
            // Controls that are exiting or closing do not hold on to the name, so it can be used
            // again before they are gone. A control without a main frame has no name to compare
            // and is passed over.
            if (other->kind() != m_control->kind() && !other->isExiting() && !other->isClosing() && frame && frame->tree()->name() == frameName)
                return nullptr;
        }
    }
    IControlListener* host = listener();
    IControl* created = host ? host->createWindow() : nullptr;
    // The host hands back its interface pointer; the lookup finds the control behind it, whose
    // page the engine needs.
    WebControl* window = WebMultiInstance::fromInterface(created);
    if (!window)
        return nullptr;
    return window->page();
}

void WebChromeClient::show()
{
    if (IControlListener* host = listener())
        host->showWindow(0, 0);
}

void WebChromeClient::closeWindowSoon() { m_control->closeWindowSoon(); }

void WebChromeClient::runJavaScriptAlert(Frame*, const String& message)
{
    if (IControlListener* host = listener())
        host->alert(message.utf8String().c_str());
}

bool WebChromeClient::runJavaScriptConfirm(Frame*, const String& message)
{
    IControlListener* host = listener();
    // userValue is read only after a nonzero result, so a value left by an earlier dialog is not
    // taken for this one's answer. The caller sees false both for a dialog that failed and for a
    // user who declined.
    if (!host || !host->confirmScript(message.utf8String().c_str()))
        return false;
    return m_control->userValue();
}

bool WebChromeClient::runJavaScriptPrompt(Frame*, const String& message, const String& defaultValue, String& result)
{
    IControlListener* host = listener();
    if (!host || !host->prompt(message.utf8String().c_str(), defaultValue.utf8String().c_str()))
        return false;
    const char* text = m_control->userString();
    // An empty or missing text leaves result as the caller passed it, and the prompt still answers
    // true.
    if (text && *text)
        result = String::fromUTF8(text);
    return true;
}

// Posts a browser event of type to control with the rectangle as its owned data (x, y, width,
// height); true when it was queued.
static bool postRectEvent(uint8_t type, const IntRect& rect, WebControl* control)
{
    // The rectangle goes into a heap block because the event outlives this call. When the
    // allocation fails nothing is posted, and the false answer keeps repaint from marking an
    // expose as pending.
    int32_t* block = static_cast<int32_t*>(QVBalMemAlloc(4 * sizeof(int32_t)));
    if (!block)
        return false;
    block[0] = rect.x();
    block[1] = rect.y();
    block[2] = rect.width();
    block[3] = rect.height();
    return QVBalSendEvent(BAL_APPID_BROWSER, type, block, 0, 0, control);
}

// Merges repaints: two calls before the expose is handled add two rectangles to the backing store
// but post one event. The three flags from the engine are not used.
void WebChromeClient::repaint(const IntRect& rect, bool, bool, bool)
{
    Page* page = m_control->page();
    // A hidden control records nothing, so rectangles reported while it is hidden are not kept for
    // later.
    if (rect.isEmpty() || !page || m_control->isHidden())
        return;
    // The rectangle is kept even when an expose is already queued: that expose paints it.
    if (WebBackingStore* store = m_control->backingStore())
        store->invalidateContentRect(rect);
    // The mask is 3: flags of 0 go on to post, while 1, 2 or 3 stop here with the rectangle
    // already recorded.
    if (page->exposeFlags() & (ExposeRefused | ExposePending))
        return;
    // The bit is set only once the event is queued; after a failed post it would hold back later
    // repaints with no expose on its way. This method does not clear it, so it must be cleared
    // elsewhere before repaint posts again.
    if (postRectEvent(BAL_EVENT_BROWSER_EXPOSE, rect, m_control))
        page->setExposeFlags(page->exposeFlags() | ExposePending);
}

// Unlike repaint, this neither reads nor sets the expose flags: each accepted call posts its own
// event, even while a browser expose is pending. A failed post is not reported, but the rectangle
// stays recorded in the backing store.
void WebChromeClient::postExposeEvent(const IntRect& rect)
{
    if (rect.isEmpty() || !m_control->page() || m_control->isHidden())
        return;
    if (WebBackingStore* store = m_control->backingStore())
        store->invalidateContentRect(rect);
    postRectEvent(BAL_EVENT_VIEW_EXPOSE, rect, m_control);
}

} // namespace WebControl

namespace WebControl {

// Accepts a missing control, for which it answers -1; getWindowHandles reads the same parent
// window but needs the control.
int32_t WebChromeClient::getOwnWindow() { return m_control ? m_control->parentWindow() : -1; }

// The rectangle is in the main frame's contents: the backing store moves its view to it.
void WebChromeClient::scrollRectIntoView(int x, int y, int width, int height)
{
    // Without a backing store there is no view to move, and the request is dropped.
    if (WebBackingStore* store = m_control->backingStore())
        store->scrollRectIntoView(IntRect(x, y, width, height));
}

} // namespace WebControl
