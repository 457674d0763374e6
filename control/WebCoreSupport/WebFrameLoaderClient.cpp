/*
 * Carries an engine frame's loader events to the control and its host listeners, and the host's
 * answers back into the loader. Navigation and MIME questions pass through askPolicy, which lists
 * a sender and hands it to the policy listener; decide later unlists it and calls the engine
 * function it holds. Progress runs from started through estimates to finished, updating control,
 * page and host together. Most methods first ask control(), so they do nothing once the control is
 * gone. The client ends itself in frameLoaderDestroyed, which also invalidates questions still
 * open.
 */
#include "control/WebCoreSupport/WebFrameLoaderClient.h"

#include "control/WebBackingStore.h"
#include "control/WebControl.h"
#include "control/WebControlAutoTesting.h"
#include "control/WebCoreSupport/WebFrameDecisionSender.h"
#include "control/WebDownload.h"
#include "control/WebFrame.h"
#include "control/WidgetObject.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/MainResourceLoader.h"
#include "engine/loader/NavigationAction.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/MIMETypeRegistry.h"
#include "engine/platform/SharedTimer.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/CurrentTime.h"
#include "memory/Allocator.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalRmConfig.h"
#include "port/loader/icon/IconStorageKrt.h"

#include <math.h>
#include <string>

using namespace WebCore;

namespace WebControl {

// Shared by cancelledError, which puts it into the error, and reportError, which drops errors
// carrying it. The two must agree, or a cancelled load would be shown to the host as a failure.
static const int cancelledErrorCode = -600;
// Upper limit on the bytes looksBinary examines in a chunk: of 5000 bytes it reads the first 1024,
// of 200 bytes it reads 200.
static const size_t sniffLength = 1024;

WebFrameLoaderClient::WebFrameLoaderClient(WebFrame* webFrame)
    : m_webFrame(webFrame)
{
}

// Senders may outlive the client, since the host holds them until it answers. Invalidating them
// here tells them that the client they point to is gone.
WebFrameLoaderClient::~WebFrameLoaderClient() { invalidateSenders(); }

// A control that still exists but is no longer alive counts as none. Callers therefore have one
// null test that covers a missing frame record, a detached record and a control being torn down.
WebControl* WebFrameLoaderClient::control() const
{
    WebControl* owner = m_webFrame ? m_webFrame->control() : nullptr;
    return owner && owner->isAlive() ? owner : nullptr;
}

bool WebFrameLoaderClient::isMainFrame() const { return m_webFrame && m_webFrame->isMainFrame(); }

// A missing control vetoes as well as a suspended one. A false result therefore also proves that
// control() is not null, and the progress methods rely on this when they use the pointer without
// testing it.
bool WebFrameLoaderClient::isVetoed() const
{
    WebControl* owner = control();
    return !owner || owner->isSuspended();
}

// Gives -1 without a control and also for load group 0 or below, so the request manager is asked
// only about positive groups.
int32_t WebFrameLoaderClient::networkProfile() const
{
    WebControl* owner = control();
    if (!owner || owner->getLoadGroup() <= 0)
        return -1;
    return QVBRmGetNetworkInfo(owner->getLoadGroup());
}

// Ends the client together with the engine's loader. The record pointer is cleared before the
// record is told, so a call back into this client from there finds no frame. A child frame's
// record is deleted here, while the main frame's record is left to its owner.
void WebFrameLoaderClient::frameLoaderDestroyed()
{
    WebFrame* record = m_webFrame;
    m_webFrame = nullptr;
    if (record) {
        record->frameDestroyed();
        if (!record->isMainFrame())
            delete record;
    }
    // The destructor invalidates the open senders. No member may be touched after this line, and
    // the caller must not use the client again.
    delete this;
}

// The list does not own the senders: they are told to forget the client and then dropped from the
// list, not deleted.
void WebFrameLoaderClient::invalidateSenders()
{
    for (WebFrameDecisionSender* sender : m_senders)
        sender->invalidate();
    m_senders.clear();
}

// Only unlists the sender and leaves the object itself alone. An unknown sender is ignored, which
// covers one that decide has already removed.
void WebFrameLoaderClient::senderFreed(WebFrameDecisionSender* sender)
{
    for (size_t i = 0; i < m_senders.size(); ++i) {
        if (m_senders[i] != sender)
            continue;
        // Erasing shifts the later entries down by one, so the loop must not go on with the old
        // index; it returns at once.
        m_senders.erase(m_senders.begin() + i);
        return;
    }
}

void WebFrameLoaderClient::cancelPolicyCheck() { invalidateSenders(); }

// Takes the host's answer back to the engine. The decision is recorded even when the frame has
// gone, but then there is no loader left to call.
void WebFrameLoaderClient::decide(WebFrameDecisionSender* sender, Decision decision)
{
    // Unlisted before the engine function runs, so that a cancelPolicyCheck made from inside it
    // does not reach a question already answered. The sender is still read below for its function.
    senderFreed(sender);
    m_lastDecision = decision;
    Frame* frame = m_webFrame ? m_webFrame->frame() : nullptr;
    if (!frame)
        return;
    // The engine function can navigate or tear down the frame. This reference keeps the frame, and
    // with it the loader being called, alive until the call returns.
    RefPtr<Frame> protect(frame);
    (frame->loader()->*sender->function())(static_cast<PolicyAction>(decision));
}

// The response's header fields as "name: value\r\n" lines and a final "\r\n".
static std::string headerText(const ResourceResponse& response)
{
    // A response without fields gives just "\r\n", the same text askPolicy uses when there is no
    // document loader. One field A with value b gives "A: b\r\n\r\n".
    std::string text;
    for (const auto& field : response.httpHeaderFields())
        text += field.first.utf8String() + ": " + field.second.utf8String() + "\r\n";
    return text + "\r\n";
}

// Puts one question to the host. For a navigation only url and navigationType reach the listener;
// for a MIME question the type, the response headers and a download hint do. The engine function
// is kept in the sender and runs when the host answers through decide, which may be during the
// listener call or later.
void WebFrameLoaderClient::askPolicy(FramePolicyFunction function, bool mime, const String& url, const String& MIMEType, uint8_t navigationType)
{
    WebControl* owner = control();
    IPolicyListener* listener = owner ? owner->policyListener() : nullptr;
    Frame* frame = m_webFrame ? m_webFrame->frame() : nullptr;
    if (!listener || !frame) {
        // Nobody to ask: the answer is "use", and it is recorded like a host's.
        m_lastDecision = DecisionUse;
        if (frame)
            (frame->loader()->*function)(PolicyUse);
        return;
    }
    m_policyKindMIME = mime;
    WebFrameDecisionSender* sender = new WebFrameDecisionSender(this, function);
    if (!sender) {
        // Without the question the load cannot go on; it ends short of memory, which the
        // host hears of, rather than as a load that finished.
        WMM::Allocator::setOOMState();
        (frame->loader()->*function)(PolicyIgnore);
        return;
    }
    // Listed before the listener is called, because the host may answer from inside that call.
    // Added afterwards, an answered sender would stay in the list and be invalidated later through
    // a stale pointer.
    m_senders.push_back(sender);
    if (!mime) {
        listener->decideNavigationPolicy(url.utf8String().c_str(), navigationType, sender);
        return;
    }
    // The hint is 1 for the main frame whatever the type. In a child frame it is 1 only for a type
    // the registry calls downloadable, with SVG and Flash excepted: an "image/svg+xml" child gives
    // 0.
    int32_t downloadHint = isMainFrame() ? 1 : 0;
    if (!isMainFrame() && MIMEType != "image/svg-xml" && MIMEType != "image/svg+xml" && MIMEType != "application/x-shockwave-flash" && !canShowMIMEType(MIMEType))
        downloadHint = 1;
    DocumentLoader* loader = frame->loader()->activeDocumentLoader();
    // Kept in a local so that the text and its length stay valid for the whole listener call
    // below.
    std::string headers = loader ? headerText(loader->response()) : std::string("\r\n");
    listener->decideMimePolicy(MIMEType.utf8String().c_str(), headers.c_str(), static_cast<int32_t>(headers.size()), sender, downloadHint);
}

void WebFrameLoaderClient::dispatchDecidePolicyForMIMEType(FramePolicyFunction function, const String& MIMEType, const ResourceRequest& request)
{
    askPolicy(function, true, request.url().string(), MIMEType, 0);
}

// New windows are let through without a policy question. The host has its say in
// dispatchCreatePage, where it creates the window or returns none.
void WebFrameLoaderClient::dispatchDecidePolicyForNewWindowAction(FramePolicyFunction function, const NavigationAction&, const ResourceRequest&, const String&)
{
    Frame* frame = m_webFrame ? m_webFrame->frame() : nullptr;
    if (frame)
        (frame->loader()->*function)(PolicyUse);
}

// Settles the simple cases itself and asks the host about the rest. The order matters: without a
// policy listener the answer is use, even for an empty address, while a closing control refuses
// before the address is looked at.
void WebFrameLoaderClient::dispatchDecidePolicyForNavigationAction(FramePolicyFunction function, const NavigationAction& action, const ResourceRequest& request)
{
    Frame* frame = m_webFrame ? m_webFrame->frame() : nullptr;
    if (!function || !frame)
        return;
    WebControl* owner = control();
    if (!owner || !owner->policyListener()) {
        m_lastDecision = DecisionUse;
        (frame->loader()->*function)(PolicyUse);
        return;
    }
    if (owner->isClosing()) {
        (frame->loader()->*function)(PolicyIgnore);
        return;
    }
    const String& url = request.url().string();
    // Nothing to load: the navigation is refused rather than left waiting.
    if (url.isEmpty()) {
        (frame->loader()->*function)(PolicyIgnore);
        return;
    }
    // Child frames load web addresses without a question, and "http" as a prefix matches "https"
    // too. A child going to a "mailto:" address falls through and is put to the host. These
    // shortcuts leave m_lastDecision as it was.
    if (!isMainFrame() && (url.startsWith("http") || url.startsWith("about:blank") || url.startsWith("javascript"))) {
        (frame->loader()->*function)(PolicyUse);
        return;
    }
    // Set before the question goes out, so the control already knows the address if the host looks
    // at it while deciding. Child frames must not overwrite it.
    if (isMainFrame())
        owner->setRequestedURL(url.utf8String().c_str());
    askPolicy(function, false, url, String(), static_cast<uint8_t>(action.type()));
}

PassRefPtr<DocumentLoader> WebFrameLoaderClient::createDocumentLoader(const ResourceRequest& request, const SubstituteData& data)
{
    return DocumentLoader::create(request, data);
}

// Builds a child frame and starts its load. The frame is named and put into the tree before
// loading, because scripts and the loader find it there, and the check after the load reads its
// place in the tree. Returns null when a needed object is missing or the frame did not survive its
// load.
PassRefPtr<Frame> WebFrameLoaderClient::createFrame(const KURL& url, const String& name, HTMLFrameOwnerElement* ownerElement, const String& referrer, bool allowsScrolling, int marginWidth, int marginHeight)
{
    WebControl* owner = control();
    Frame* parent = m_webFrame ? m_webFrame->frame() : nullptr;
    if (!owner || !parent || !ownerElement)
        return nullptr;
    RefPtr<Frame> child;
    WebFrame* record = WebFrame::create(owner, ownerElement, child);
    if (!record)
        return nullptr;
    child->tree()->setName(name);
    parent->tree()->appendChild(child);
    if (FrameView* view = child->view()) {
        // View settings go in before the load, so that the first layout already uses them. A
        // margin of -1 means none was given and leaves the view's own value; 0 is a real margin
        // and is applied.
        view->setCanHaveScrollbars(allowsScrolling);
        if (marginWidth != -1)
            view->setMarginWidth(marginWidth);
        if (marginHeight != -1)
            view->setMarginHeight(marginHeight);
    }
    parent->loader()->loadURLIntoChildFrame(url, referrer, child.get());
    // The load may have removed the frame again (a script, a refused address).
    if (!child->tree()->parent())
        return nullptr;
    // Hands the local reference over to the caller instead of dropping it.
    return child.release();
}

// The host makes the new control, and the engine continues in that control's main frame. Null
// means no window was opened: there was no listener, or the host returned nothing usable.
Frame* WebFrameLoaderClient::dispatchCreatePage()
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (!listener)
        return nullptr;
    IControl* created = listener->createWindow();
    WebControl* window = WebMultiInstance::fromInterface(created);
    if (!window)
        return nullptr;
    return window->mainFrame();
}

bool WebFrameLoaderClient::canShowMIMEType(const String& MIMEType) const { return !MIMETypeRegistry::isDownloadableMIMEType(MIMEType); }

// Turns a load into a download without losing bytes. The pending data is collected, the running
// request moves to the WebDownload, and that object reports to the host's download listener.
// Without a frame or a handle no download is made, and a handle that is there gets cancelled.
void WebFrameLoaderClient::download(ResourceHandle* handle, const ResourceRequest& request, const ResourceRequest&, const ResourceResponse& response)
{
    Frame* frame = m_webFrame ? m_webFrame->frame() : nullptr;
    WebDownload* download = frame && handle ? new WebDownload(control(), request, response) : nullptr;
    if (!download) {
        QVBalDebug(184, "WebFrameLoaderClient::download :  pWebDownload == NULL\n");
        if (handle)
            handle->cancel();
        return;
    }
    // What reached the engine while the host decided goes to the download first.
    DocumentLoader* documentLoader = frame->loader()->activeDocumentLoader();
    MainResourceLoader* mainLoader = documentLoader ? documentLoader->mainResourceLoader() : nullptr;
    // Copied out of the main loader before the request is redirected, so the bytes do not depend
    // on what the loader does with its own buffer afterwards.
    Vector<char> received;
    bool finished = false;
    if (mainLoader) {
        received = mainLoader->pendingData();
        finished = mainLoader->hasPendingFinish();
    }
    // No engine timer may run into the loader while its request changes hands.
    stopSharedTimer();
    int32_t result = download->RedirectStream(frame->bridge(), handle->client(), received.data(), static_cast<int32_t>(received.size()), finished);
    // Arms the shared timer for the present moment, so engine timers that came due during the
    // handover run promptly. This happens on success and failure alike; otherwise the engine's
    // timers would stay stopped.
    setSharedTimerFireTime(currentTime());
    // After success the host has been given the download and may even have deleted it during
    // delivery, so the pointer is not used again here. Only after a failure does this method still
    // own it.
    if (result == WEBCONTROL_OK)
        return;
    QVBalDebug(184, "WebFrameLoaderClient::download :  RedirectStream failed\n");
    delete download;
}

// Whether data that claims to be text (no type or "text/plain") holds control characters
// other than TAB, LF, VT, FF and CR in its first bytes.
static bool looksBinary(const String& MIMEType, const char* data, int length)
{
    if (!MIMEType.isEmpty() && MIMEType != "text/plain")
        return false;
    size_t limit = length < 0 ? 0 : static_cast<size_t>(length);
    if (limit > sniffLength)
        limit = sniffLength;
    for (size_t i = 0; i < limit; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the "<= 8" test. As
        // unsigned it is 233, so UTF-8 and Latin-1 text is not taken for binary.
        unsigned char byte = static_cast<unsigned char>(data[i]);
        if (byte <= 8 || (byte >= 14 && byte <= 31))
            return true;
    }
    return false;
}

// Decides whether arriving data may go into the document. WMLScript is refused silently; data that
// looks binary is refused with an error to the host and an abort event to the browser.
bool WebFrameLoaderClient::committedLoad(DocumentLoader* loader, const char* data, int length)
{
    const ResourceResponse& response = loader->response();
    if (response.mimeType() == "text/vnd.wap.wmlscript")
        return false;
    if (!looksBinary(response.mimeType(), data, length)) {
        WebControl* owner = control();
        // Holds only while the loader has no main resource data yet, so later chunks do not
        // overwrite the size.
        if (owner && isMainFrame() && !loader->mainResourceDataSize())
            owner->setMainResourceSize(length);
        return true;
    }
    // Called for its report to the host; the error it returns is not needed. The control is looked
    // up afresh afterwards, since the host has run in between.
    cannotShowMIMETypeError(response);
    if (WebControl* owner = control())
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_ABORT_LOAD, nullptr, 0, 0, owner);
    return false;
}

void WebFrameLoaderClient::dispatchDidStartProvisionalLoad()
{
    if (WebControl* owner = control())
        owner->setLoadComplete(false);
}

void WebFrameLoaderClient::dispatchDidReceiveTitle(const String& title)
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (listener && isMainFrame())
        listener->reportString(title.utf8String().c_str());
}

// A child frame's commit leaves the reload flag and the navigation alone, because the main
// document they belong to still stands.
void WebFrameLoaderClient::dispatchDidCommitLoad()
{
    WebControl* owner = control();
    if (!owner || !isMainFrame())
        return;
    owner->setReloadInProgress(false);
    // The old document is gone: the navigation lets go of its nodes.
    if (CNavigation* navigation = owner->page() ? owner->page()->navigation() : nullptr)
        navigation->reset();
}

void WebFrameLoaderClient::restoreViewState()
{
    WebControl* owner = control();
    Frame* frame = owner && isMainFrame() ? owner->mainFrame() : nullptr;
    if (!frame || !owner->backingStore())
        return;
    // The backing store scrolls the page; the main frame's view stays at its origin.
    if (frame->view())
        frame->view()->setScrollPosition(IntPoint());
    owner->backingStore()->restoreViewState(frame->loader()->currentHistoryItem());
}

// Filters what the host hears. Cancellations and policy changes are no failures to the user and
// are dropped, as are codes 73 and 305 before a commit; after a commit those two are reported. A
// child frame's failure stays silent.
void WebFrameLoaderClient::reportError(const ResourceError& error, bool provisional)
{
    if (error.domain() == "PolicyChangeError" || error.errorCode() == cancelledErrorCode || error.isCancellation())
        return;
    if (provisional && (error.errorCode() == 73 || error.errorCode() == 305))
        return;
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (!listener || !isMainFrame())
        return;
    std::string url = error.failingURL().utf8String();
    listener->reportError(error.errorCode(), url.c_str(), 0);
    // A page that never arrived is replaced by one saying so; a page that failed half way
    // keeps what it showed.
    if (provisional)
        owner->showErrorPageSoon(error.errorCode(), url.c_str());
}

void WebFrameLoaderClient::dispatchDidFailProvisionalLoad(const ResourceError& error) { reportError(error, true); }

void WebFrameLoaderClient::dispatchDidFailLoad(const ResourceError& error) { reportError(error, false); }

// The identifier is cut to 32 bits here and in dispatchDidFinishLoading in the same way, so the
// host can pair the start of a request with its end.
void WebFrameLoaderClient::assignIdentifierToInitialRequest(unsigned long identifier, DocumentLoader*, const ResourceRequest& request)
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (!listener)
        return;
    std::string url = request.url().string().utf8String();
    listener->requestStarted(request.httpMethod().utf8String().c_str(), url.c_str(), static_cast<uint32_t>(identifier));
}

void WebFrameLoaderClient::dispatchDidReceiveResponse(DocumentLoader*, unsigned long, const ResourceResponse&)
{
    if (WebControl* owner = control())
        owner->setLoadComplete(false);
}

void WebFrameLoaderClient::dispatchDidFinishLoading(DocumentLoader*, unsigned long identifier)
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (listener)
        listener->requestFinished(static_cast<uint32_t>(identifier));
}

// Opens a page load: icon and feed state of the old page is dropped first, then the host is told,
// and page and control are marked as loading. Clearing m_iconNotified lets dispatchDidReceiveIcon
// report once more for the new page.
void WebFrameLoaderClient::postProgressStartedNotification()
{
    if (isVetoed())
        return;
    WebControl* owner = control();
    m_iconNotified = false;
    // The feed links found belong to the page that is being left.
    if (IFeatures* features = owner->getFeatures())
        features->clearRssLinks();
    if (IControlListener* listener = owner->controlListener()) {
        listener->notify(NOTIFY_LOAD_STARTED, 0, 0);
        m_stopped = false;
    }
    if (Page* page = owner->page())
        page->setFinished(false);
    owner->pageLoadStarted();
}

void WebFrameLoaderClient::postProgressEstimateChangedNotification()
{
    if (isVetoed())
        return;
    WebControl* owner = control();
    Page* page = owner->page();
    IControlListener* listener = owner->controlListener();
    // The estimate is a fraction and the host gets whole percent, rounded to nearest: 0.456
    // becomes 46.
    if (listener && page)
        listener->notify(NOTIFY_PROGRESS, static_cast<int32_t>(lround(page->progress()->estimatedProgress() * 100)), 0);
    m_stopped = false;
}

// Closes the load in a fixed order: page flag, automation, host, control flag, repaint,
// navigation. The host is told before the control counts as complete.
void WebFrameLoaderClient::postProgressFinishedNotification()
{
    if (isVetoed())
        return;
    WebControl* owner = control();
    Page* page = owner->page();
    if (page)
        page->setFinished(true);
    // Must come before setLoadComplete(true) below. That flag keeps automation from being told
    // again when progress finishes once more without a new load having started.
    if (owner->getAutomationMode() == 1 && !owner->isLoadComplete())
        owner->automation()->pageFinished();
    if (IControlListener* listener = owner->controlListener()) {
        listener->notify(NOTIFY_LOAD_FINISHED, 0, 0);
        m_stopped = true;
        QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_LOAD_CLEANUP, nullptr, 0, 0, owner);
    }
    owner->setLoadComplete(true);
    Frame* mainFrame = owner->mainFrame();
    // Asked for before the backing store's own full update, which then covers it.
    if (mainFrame && mainFrame->view())
        mainFrame->view()->repaintAll();
    owner->pageLoadFinished();
    if (CNavigation* navigation = page && mainFrame ? page->navigation() : nullptr) {
        // The navigation gets its frame even while disabled, so it has one if it is enabled later;
        // it is activated here only if already enabled.
        navigation->setFrame(mainFrame);
        if (navigation->isEnabled())
            navigation->activate();
    }
}

// Must have returned true before startSmartLinkDetection is called, which uses control() without
// testing it.
bool WebFrameLoaderClient::wantsSmartLinkDetection() { return !isVetoed() && control()->mainFrame(); }

void WebFrameLoaderClient::startSmartLinkDetection()
{
    // Numbers in the text of every frame are looked for once the page stands; a search that
    // is already queued goes on.
    for (Frame* frame = control()->mainFrame(); frame; frame = frame->tree()->traverseNext()) {
        if (!frame->smartLinkMap()->isRunning())
            frame->smartLinkMap()->start();
    }
}

// Keeps the control's security state: 0 plain, 1 secure, 2 mixed. Starting at 0, a secure main
// frame gives 1 and SECURE 1. An insecure part then gives 2 and MIXED_CONTENT 1. If the next main
// frame is plain, previous is 2 and current 0, so MIXED_CONTENT 0 goes out.
void WebFrameLoaderClient::setSecureState(Frame* frame, bool secure)
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (!listener)
        return;
    int32_t* state = owner->securityState();
    int32_t& changed = state[0];
    int32_t& current = state[1];
    int32_t& previous = state[2];
    if ((secure ? 1 : 0) == current)
        return;
    bool main = frame && frame->isMainFrame();
    // Only insecure parts make a page mixed; a secure part of a plain page changes nothing.
    if (!main && secure)
        return;
    if (main) {
        previous = current;
        current = secure ? 1 : 0;
        changed = 0;
    } else {
        // The first insecure part has already made the page mixed; further ones would send the
        // same notice again. A change of the main frame's state resets this flag.
        if (changed)
            return;
        current = 2;
        changed = 1;
    }
    if (current == 1) {
        listener->notify(NOTIFY_SECURE, 1, 0);
        return;
    }
    if (current == 2) {
        if (previous == 1)
            listener->notify(NOTIFY_SECURE, 1, 0);
        else
            listener->notify(NOTIFY_MIXED_CONTENT, 1, 0);
        return;
    }
    // Reached only when the main frame has become plain, so the certificate kept for the earlier
    // page no longer applies.
    owner->forgetCertificate();
    if (previous == 2)
        listener->notify(NOTIFY_MIXED_CONTENT, 0, 0);
    else
        listener->notify(NOTIFY_SECURE, 0, 0);
}

void WebFrameLoaderClient::reportURL(const String& url)
{
    WebControl* owner = control();
    if (IControlListener* listener = owner ? owner->controlListener() : nullptr)
        listener->reportURL(url.utf8String().c_str());
}

void WebFrameLoaderClient::noPagesBackward()
{
    WebControl* owner = control();
    if (IControlListener* listener = owner ? owner->controlListener() : nullptr)
        listener->showInfo("No Title", "No Pages Backward", 0);
}

void WebFrameLoaderClient::noHomepage() { showMessage("No Homepage URL"); }

// Without a control, or without an address from the request manager, the result is an empty
// string.
String WebFrameLoaderClient::homePageURL()
{
    WebControl* owner = control();
    const char* address = owner ? QVBRmGetHomepageURL(owner->requestManagerClient()) : nullptr;
    return String::fromUTF8(address ? address : "");
}

void WebFrameLoaderClient::showMessage(const String& text)
{
    WebControl* owner = control();
    if (IControlListener* listener = owner ? owner->controlListener() : nullptr)
        listener->showMessage(text.utf8String().c_str());
}

// A platform-heap text as an engine string; the text is freed.
static String takeText(char* text)
{
    // The engine string must be made before the platform text is freed on the next line. Callers
    // hand over ownership and must not keep the pointer.
    String value(text ? text : "");
    QVBalMemFree(text);
    return value;
}

String WebFrameLoaderClient::applicationName() const { return takeText(QVBalGetAppName()); }

String WebFrameLoaderClient::applicationVersion() const { return takeText(QVBalGetAppVersion()); }

void WebFrameLoaderClient::shortLinger()
{
    if (WebControl* owner = control())
        owner->setShortLinger();
}

// Returns -1 when there is no control.
int32_t WebFrameLoaderClient::loadGroup() const
{
    WebControl* owner = control();
    return owner ? owner->getLoadGroup() : -1;
}

void WebFrameLoaderClient::documentNotification(intptr_t a, intptr_t b)
{
    WebControl* owner = control();
    if (IControlListener* listener = owner ? owner->controlListener() : nullptr)
        listener->documentNotification(a, b);
}

void WebFrameLoaderClient::forwardFrameLoaderNotice(intptr_t a, intptr_t b)
{
    WebControl* owner = control();
    if (IControlListener* listener = owner ? owner->controlListener() : nullptr)
        listener->forwardFrameLoaderNotice(a, b);
}

void WebFrameLoaderClient::setPaintPending(bool pending)
{
    if (WebControl* owner = control())
        owner->setPaintPending(pending);
}

bool WebFrameLoaderClient::isPaintPending() const
{
    WebControl* owner = control();
    return owner && owner->isPaintPending();
}

String WebFrameLoaderClient::userAgent(const KURL&)
{
    return takeText(QVBalGetUserAgent());
}

// Carries both the cancel code and the cancellation flag; reportError accepts either as a reason
// to stay silent.
ResourceError WebFrameLoaderClient::cancelledError(const ResourceRequest& request)
{
    ResourceError error("", cancelledErrorCode, request.url().string(), "");
    error.setIsCancellation(true);
    return error;
}

ResourceError WebFrameLoaderClient::interruptForPolicyChangeError(const ResourceRequest& request)
{
    // reportError recognises this error by its domain text alone, so the string must be the same
    // in both places.
    return ResourceError("PolicyChangeError", -1, request.url().string(), "");
}

// Tells the host at once and returns an empty error. A caller that wants only the report can
// ignore the result.
ResourceError WebFrameLoaderClient::cannotShowMIMETypeError(const ResourceResponse& response)
{
    WebControl* owner = control();
    IControlListener* listener = owner ? owner->controlListener() : nullptr;
    if (listener && m_webFrame)
        listener->reportError(ERROR_CANNOT_SHOW, response.url().string().utf8String().c_str(), 0);
    return ResourceError();
}

// Once per page: the host hears that the main page's icon has its file.
void WebFrameLoaderClient::dispatchDidReceiveIcon()
{
    if (m_iconNotified || !isMainFrame() || !m_webFrame || !m_webFrame->frame())
        return;
    KURL iconURL = m_webFrame->frame()->loader()->iconURLForPage();
    // Returns without setting the flag when the icon's file is not there yet, so a later call for
    // the same page can still report it.
    if (iconURL.isEmpty() || IconStorageKrt::instance()->iconFileForURL(iconURL.string()).isEmpty())
        return;
    IControlListener* listener = control()->controlListener();
    if (!listener)
        return;
    // Set before the host is called, so an icon event raised from inside the notification does not
    // report twice.
    m_iconNotified = true;
    listener->notify(NOTIFY_ICON_KNOWN, 0, 0);
}

void WebFrameLoaderClient::windowObjectCleared()
{
    if (m_webFrame && m_webFrame->frame())
        WidgetObject::install(m_webFrame->frame());
}

} // namespace WebControl
