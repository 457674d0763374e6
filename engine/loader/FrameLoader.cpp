/*
 * Drives a frame through its loads: asks the host whether a navigation may go on, fetches the
 * document, commits it in place of the old one, feeds its bytes to the parser and reports the end.
 * A DocumentLoader moves from m_policyDocumentLoader to m_provisionalDocumentLoader and on to
 * m_documentLoader. Questions to the host wait in m_policyCheck, which holds one at a time.
 * checkCompleted decides when the frame is done, so code that may have removed the last obstacle
 * calls it. Timed redirects and location changes wait in m_scheduledRedirection and then come back
 * through loadWithDocumentLoader.
 */
#include "engine/loader/FrameLoader.h"

#include "engine/bindings/ScriptController.h"
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/Tokenizer.h"
#include "engine/history/BackForwardList.h"
#include "engine/history/HistoryItem.h"
#include "engine/html/HTMLFrameElementBase.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/loader/DocLoader.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/MainResourceLoader.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/loader/icon/IconLoader.h"
#include "engine/loader/icon/IconStorage.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameBridge.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "engine/wtf/CurrentTime.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"

namespace WebCore {

FrameLoader::FrameLoader(Frame* frame, FrameLoaderClient* client)
    : m_frame(frame)
    , m_client(client)
    , m_redirectionTimer(this, &FrameLoader::redirectionTimerFired)
{
}

FrameLoader::~FrameLoader()
{
    // The timer calls back into this object, so it must not fire once the object is gone.
    m_redirectionTimer.stop();
    m_iconLoader = nullptr;
}

// Cuts the loader off from its host. The client is told while the pointer still stands; afterwards
// m_client is null, and loadWithDocumentLoader and checkCompleted return without acting.
void FrameLoader::frameDestroyed()
{
    if (m_iconLoader)
        m_iconLoader->stopLoading();
    if (m_client)
        m_client->frameLoaderDestroyed();
    m_client = nullptr;
}

// The decoded path of a file address with its segments; false when it has "." or "..".
static bool fileSegments(const KURL& url, Vector<String>& segments)
{
    String path = url.fileSystemPath();
    path.split('/', segments);
    // canLoad compares paths segment by segment, which such names would mislead: docs, a, .., b
    // matches the folder docs, a at its start but lies outside it. A backslash can act as a
    // separator on some systems, so a segment with one is refused as well.
    for (const String& segment : segments) {
        if (segment == "." || segment == ".." || segment.contains('\\'))
            return false;
    }
    return true;
}

// Decides whether a document at origin may lead to url. Addresses that are not local files pass. A
// local file passes for an empty, invalid or about: origin, and for a local origin whose folder
// holds it at some depth. A page from the network is therefore refused a local file.
bool FrameLoader::canLoad(const KURL& url, const KURL& origin)
{
    if (!url.isLocalFile())
        return true;
    // Typed by the user or opened by the host: no page to protect.
    if (origin.isEmpty() || !origin.isValid() || origin.protocolIs("about"))
        return true;
    if (!origin.isLocalFile())
        return false;
    Vector<String> target;
    Vector<String> source;
    if (!fileSegments(url, target) || !fileSegments(origin, source))
        return false;
    // The origin's folder is every segment but the last (the file itself).
    size_t folderDepth = source.empty() ? 0 : source.size() - 1;
    // An origin that ends in a slash is itself a folder, so its last segment counts too.
    if (origin.path().endsWith("/"))
        folderDepth = source.size();
    // The target must lie below the folder or be the folder itself, written with a final slash.
    // For an origin with the segments docs, a, index.html the depth is 2: docs, a, b.png has three
    // segments and goes on to the comparison, while docs alone is refused.
    if (target.size() <= folderDepth && !(target.size() == folderDepth && url.path().endsWith("/")))
        return false;
    // With the same origin, docs, b, x.png fails here at index 1, where b meets a.
    for (size_t i = 0; i < folderDepth; ++i) {
        if (target[i] != source[i])
            return false;
    }
    return true;
}

// The provisional loader counts only while the state is provisional too. Otherwise this is the
// committed loader, which is null before the first commit.
DocumentLoader* FrameLoader::activeDocumentLoader() const
{
    if (m_state == FrameStateProvisional && m_provisionalDocumentLoader)
        return m_provisionalDocumentLoader.get();
    return m_documentLoader.get();
}

bool FrameLoader::isLoading() const
{
    // Both loaders are asked, since the page on show may still fetch subresources while its
    // successor is on the way.
    if (m_provisionalDocumentLoader && m_provisionalDocumentLoader->isLoading())
        return true;
    if (m_documentLoader && m_documentLoader->isLoading())
        return true;
    return m_frame->document() && m_frame->document()->hasPendingSubresources();
}

bool FrameLoader::isLoadingMainResource() const
{
    DocumentLoader* loader = activeDocumentLoader();
    return loader && loader->isLoadingMainResource();
}

String FrameLoader::referrer() const { return m_documentLoader ? m_documentLoader->request().httpReferrer() : String(""); }

String FrameLoader::userAgent(const KURL& url) const
{
    // The host may name an agent for a single address. An empty answer falls back to the settings,
    // and without settings the result is an empty string.
    if (m_client) {
        String agent = m_client->userAgent(url);
        if (!agent.isEmpty())
            return agent;
    }
    Settings* settings = m_frame->settings();
    return settings ? settings->userAgent() : String("");
}

String FrameLoader::encoding() const
{
    // The decoder exists from begin onwards. Before that the settings' default is reported, or
    // ISO-8859-1 without settings.
    if (m_decoder)
        return m_decoder->encoding().name();
    Settings* settings = m_frame->settings();
    return settings ? settings->defaultTextEncodingName() : String("ISO-8859-1");
}

void FrameLoader::setState(FrameState state)
{
    m_state = state;
    // Reopens completion, as checkCompleted returns early for a frame already marked complete.
    if (state == FrameStateProvisional)
        m_isComplete = false;
}

void FrameLoader::setProvisionalDocumentLoader(DocumentLoader* loader)
{
    // The replaced loader loses its frame, so data that still reaches it goes no further. A loader
    // that is also the committed one keeps its frame.
    if (m_provisionalDocumentLoader && m_provisionalDocumentLoader != m_documentLoader)
        m_provisionalDocumentLoader->setFrame(nullptr);
    m_provisionalDocumentLoader = loader;
}

void FrameLoader::setDocumentLoader(DocumentLoader* loader)
{
    // Without this test, setting the same loader again would stop it and take away its frame.
    if (m_documentLoader == loader)
        return;
    if (m_documentLoader) {
        // Stopped before the frame is taken away, so that the cancelling still runs with the frame
        // known.
        m_documentLoader->stopLoading();
        m_documentLoader->setFrame(nullptr);
    }
    m_documentLoader = loader;
}

// Starting loads.

void FrameLoader::load(const ResourceRequest& request) { load(request, SubstituteData()); }

void FrameLoader::loadHomePage()
{
    String address = m_client->homePageURL();
    if (address.isEmpty()) {
        m_client->noHomepage();
        return;
    }
    load(ResourceRequest(KURL(address)));
}

void FrameLoader::load(const ResourceRequest& request, const SubstituteData& substituteData)
{
    if (!m_client)
        return;
    ResourceRequest r = request;
    // about:blank is a document of its own, empty.
    if (!substituteData.isValid() && r.url().protocolIs("about")) {
        RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(r, SubstituteData(SharedBuffer::create(), "text/html", "UTF-8"));
        loadWithDocumentLoader(loader.get(), FrameLoadTypeStandard);
        return;
    }
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(r, substituteData);
    // The locked type makes updateHistoryForCommit rewrite the current history item, where the
    // standard type adds a new one.
    loadWithDocumentLoader(loader.get(), m_lockHistoryForPolicyLoad ? FrameLoadTypeRedirectWithLockedHistory : FrameLoadTypeStandard);
}

bool FrameLoader::isBlockedAd(const KURL& url, const char* typeWord) const
{
    Settings* settings = m_frame->settings();
    FrameBridge* bridge = m_frame->bridge();
    // Nothing is blocked unless the settings have the flag on and a bridge is there to ask. The
    // document's domain tells the blocker which site wants the resource.
    if (!settings || !(settings->portFlags() & Settings::adBlockPortFlag) || !bridge)
        return false;
    Document* document = m_frame->document();
    return bridge->isAdvertisement(url, typeWord, document ? document->domain() : String(""));
}

bool FrameLoader::isHandsetURL(const KURL& url)
{
    String text = url.string();
    return text.startsWith("mailto", false) || text.startsWith("tel", false) || text.startsWith("wtai", false);
}

// Loads url in the frame that frameName stands for. An empty name or _self means this frame. A
// name that finds another frame hands the load to that frame's loader, with an empty name so that
// the search is not repeated. A name that finds none leads to the new window policy. Form data
// turns the request into a POST.
void FrameLoader::load(const KURL& url, const String& referrer, FrameLoadType type, const String& frameName, Event* event, PassRefPtr<FormData> passedData, const String& contentType)
{
    // A PassRefPtr gives its pointer away when it is read, and the data is needed several times
    // below.
    RefPtr<FormData> formData = passedData;
    ResourceRequest request(url);
    // The address of a local or about: page is not sent to a server.
    if (!referrer.isEmpty() && KURL(referrer).protocolInHTTPFamily())
        request.setHTTPReferrer(referrer);
    if (formData) {
        request.setHTTPMethod("POST");
        request.setHTTPBody(formData);
        request.setHTTPContentType(contentType);
    }
    // A handset address goes to this frame's load, which offers it to the host, and opens no
    // window.
    if (!frameName.isEmpty() && frameName != "_self" && !(isHandsetURL(url) && !findFrameForNavigation(frameName))) {
        Frame* target = findFrameForNavigation(frameName);
        if (!target) {
            // The new window loads through load(request), which passes no referrer on as origin,
            // so the test against the page that asks has to be made here.
            if (!canLoad(url, KURL(referrer))) {
                m_client->dispatchUnableToImplementPolicy(m_client->blockedError(request));
                return;
            }
            checkNewWindowPolicy(NavigationAction(url, type, formData, event), request, frameName);
            return;
        }
        if (target != m_frame) {
            target->loader()->load(url, referrer, type, String(), event, formData, contentType);
            return;
        }
    }
    if (!m_client)
        return;
    // about:blank is a document of its own, empty.
    SubstituteData data = url.protocolIs("about") ? SubstituteData(SharedBuffer::create(), "text/html", "UTF-8") : SubstituteData();
    // The referrer goes along as the origin for canLoad even when it was not fit to be sent as a
    // header.
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, data);
    loader->setTriggeringAction(NavigationAction(url, type, formData, event));
    loadWithDocumentLoader(loader.get(), type, KURL(referrer));
}

// True when the load would only move within the document on show. With m_URL at page.html#a, a
// link to page.html#b scrolls, while page.html has no fragment and is loaded anew. Forms and
// reloads need fresh data, and a provisional load is about to replace the document, so neither
// case scrolls.
bool FrameLoader::shouldScrollToAnchor(bool isFormSubmission, FrameLoadType loadType, const KURL& url) const
{
    if (isFormSubmission || loadType == FrameLoadTypeReload || loadType == FrameLoadTypeSame)
        return false;
    Document* document = m_frame->document();
    if (!url.hasRef() || !document || m_provisionalDocumentLoader)
        return false;
    return equalIgnoringRef(url, m_URL) && !m_URL.isEmpty();
}

// The common path of new loads, reloads and history moves. It tests the address against origin,
// ties the loader to this frame and puts the navigation to the host. The rest happens in the
// function handed to checkNavigationPolicy, once the answer is there, so a caller must not expect
// the load to have started on return.
void FrameLoader::loadWithDocumentLoader(DocumentLoader* passedLoader, FrameLoadType type, const KURL& origin)
{
    RefPtr<DocumentLoader> loader = passedLoader;
    if (!loader || !m_client)
        return;
    if (!canLoad(loader->request().url(), origin)) {
        m_client->dispatchUnableToImplementPolicy(m_client->blockedError(loader->request()));
        return;
    }
    loader->setFrame(m_frame);
    // A loader that came without an action gets one made from its load type and method, so that
    // the host has something to judge.
    if (loader->triggeringAction().isEmpty())
        loader->setTriggeringAction(NavigationAction(loader->request().url(), type, loader->request().httpMethod() == "POST"));
    bool isFormSubmission = loader->request().httpMethod() == "POST" || loader->triggeringAction().type() == NavigationTypeFormSubmitted;
    // A jump within the page needs no new document, so the loader is not stored in
    // m_policyDocumentLoader and goes away when its last reference does.
    if (shouldScrollToAnchor(isFormSubmission, type, loader->request().url())) {
        m_policyLoadType = type;
        checkNavigationPolicy(loader->request(), [this](const ResourceRequest& request, bool shouldContinue) { continueFragmentScrollAfterNavigationPolicy(request, shouldContinue); });
        return;
    }
    // The question still open for an earlier load is answered "no" before this load takes
    // its place, so that answer cannot drop this load's document loader.
    cancelPolicyCheck();
    m_policyDocumentLoader = loader;
    // Becomes m_loadType only after the host agrees, so a refused load leaves the type of the
    // current document alone.
    m_policyLoadType = type;
    checkNavigationPolicy(loader->request(), [this](const ResourceRequest& request, bool shouldContinue) { continueLoadAfterNavigationPolicy(request, shouldContinue); });
}

void FrameLoader::continueFragmentScrollAfterNavigationPolicy(const ResourceRequest& request, bool shouldContinue)
{
    if (!shouldContinue)
        return;
    // The position is saved before scrollToAnchor moves the view; later it would be the new place,
    // not the one being left.
    RefPtr<HistoryItem> previous = m_currentHistoryItem;
    if (m_currentHistoryItem && !isBackForwardLoadType(m_policyLoadType))
        saveScrollPositionAndViewStateToItem(m_currentHistoryItem.get());
    scrollToAnchor(request.url());
    // Comes after scrollToAnchor, because addHistoryItemForCurrentLoad reads the address of a
    // completed page from m_URL, which that call has just changed. Back and forward moves already
    // have their item, and a locked history gets none.
    if (!isBackForwardLoadType(m_policyLoadType) && m_policyLoadType != FrameLoadTypeRedirectWithLockedHistory)
        addHistoryItemForCurrentLoad();
    m_client->dispatchDidChangeLocationWithinPage();
    m_client->frameLoadCompleted();
}

void FrameLoader::scrollToAnchor(const KURL& url)
{
    // The address changes even if no element has the name, so later comparisons with m_URL see the
    // new fragment.
    m_URL = url;
    Document* document = m_frame->document();
    if (!document)
        return;
    document->setURL(url);
    // The decoded name is tried first and the fragment as written second: for #a%20b first "a b",
    // then "a%20b".
    String name = decodeURLEscapeSequences(url.ref());
    if (!document->focusAndScrollToNamedElement(name) && !document->focusAndScrollToNamedElement(url.ref())) {
        // "#" or "#top" (or an unknown name) goes to the top.
        if (FrameView* view = m_frame->view())
            if (name.isEmpty() || equalIgnoringCase(name, "top"))
                view->setScrollPosition(IntPoint());
    }
}

// Answers the open question with a no: a navigation gets false, a content question gets
// PolicyIgnore, and a new window question is simply dropped.
void FrameLoader::cancelPolicyCheck()
{
    if (m_policyCheck.kind == PolicyCheck::None)
        return;
    // Copied and cleared before the decision runs, since the decision may lead back here. The
    // nested call then finds no open question and returns.
    PolicyCheck old = m_policyCheck;
    m_policyCheck.clear();
    if (m_client)
        m_client->cancelPolicyCheck();
    if (old.kind == PolicyCheck::Navigation && old.navigationDecision)
        old.navigationDecision(old.request, false);
    else if (old.kind == PolicyCheck::Content && old.contentDecision)
        old.contentDecision(PolicyIgnore);
}

void FrameLoader::checkNavigationPolicy(const ResourceRequest& request, NavigationPolicyDecision decision)
{
    // With nothing to judge or nobody to ask, the navigation goes on at once.
    if (request.url().isEmpty() || !m_client) {
        decision(request, true);
        return;
    }
    cancelPolicyCheck();
    DocumentLoader* loader = m_policyDocumentLoader ? m_policyDocumentLoader.get() : activeDocumentLoader();
    // The loader's own action tells more, such as the event behind it, but it is used only when it
    // belongs to this very address. Otherwise an action is built from the load type and the
    // method.
    NavigationAction action = loader && loader->request().url() == request.url() && !loader->triggeringAction().isEmpty() ? loader->triggeringAction() : NavigationAction(request.url(), m_policyLoadType, request.httpMethod() == "POST");
    // m_policyCheck is filled before the host is asked, so that an answer given during the call
    // already finds its question.
    m_policyCheck.kind = PolicyCheck::Navigation;
    m_policyCheck.request = request;
    m_policyCheck.navigationDecision = std::move(decision);
    m_policyCheck.action = action;
    m_client->dispatchDecidePolicyForNavigationAction(&FrameLoader::continueAfterNavigationPolicy, action, request);
}

void FrameLoader::continueAfterNavigationPolicy(PolicyAction policy)
{
    // An answer to a question that was cancelled or replaced by one of another kind finds no match
    // and is dropped.
    if (m_policyCheck.kind != PolicyCheck::Navigation)
        return;
    // The record is cleared before the decision runs, because the decision may start a load that
    // asks a question of its own.
    PolicyCheck check = m_policyCheck;
    m_policyCheck.clear();
    bool shouldContinue = policy == PolicyUse;
    // A download leaves the frame as it is: the request goes to the host, and the navigation
    // itself is answered with no.
    if (policy == PolicyDownload) {
        m_client->startDownload(check.request);
        shouldContinue = false;
    }
    check.navigationDecision(check.request, shouldContinue);
}

// Asks the host what to do with a response of this MIME type. Without a host the content is
// ignored. The answer comes back through continueAfterContentPolicy, which passes it unchanged to
// the stored decision.
void FrameLoader::checkContentPolicy(const String& MIMEType, std::function<void(PolicyAction)> decision)
{
    if (!m_client) {
        decision(PolicyIgnore);
        return;
    }
    m_policyCheck.clear();
    m_policyCheck.kind = PolicyCheck::Content;
    DocumentLoader* loader = activeDocumentLoader();
    m_policyCheck.request = loader ? loader->request() : ResourceRequest();
    m_policyCheck.contentDecision = std::move(decision);
    m_client->dispatchDecidePolicyForMIMEType(&FrameLoader::continueAfterContentPolicy, MIMEType, m_policyCheck.request);
}

void FrameLoader::continueAfterContentPolicy(PolicyAction policy)
{
    if (m_policyCheck.kind != PolicyCheck::Content)
        return;
    // As with navigations, the decision runs on a copy with the question already closed.
    PolicyCheck check = m_policyCheck;
    m_policyCheck.clear();
    check.contentDecision(policy);
}

// No decision function is stored for this kind. The request and the frame name kept here are what
// continueAfterNewWindowPolicy needs to open the window or start a download.
void FrameLoader::checkNewWindowPolicy(const NavigationAction& action, const ResourceRequest& request, const String& frameName)
{
    if (!m_client)
        return;
    cancelPolicyCheck();
    m_policyCheck.kind = PolicyCheck::NewWindow;
    m_policyCheck.request = request;
    m_policyCheck.action = action;
    m_policyCheck.frameName = frameName;
    m_client->dispatchDecidePolicyForNewWindowAction(&FrameLoader::continueAfterNewWindowPolicy, action, request, frameName);
}

void FrameLoader::continueAfterNewWindowPolicy(PolicyAction policy)
{
    if (m_policyCheck.kind != PolicyCheck::NewWindow)
        return;
    PolicyCheck check = m_policyCheck;
    m_policyCheck.clear();
    switch (policy) {
    case PolicyIgnore:
        return;
    case PolicyDownload:
        m_client->startDownload(check.request);
        return;
    case PolicyUse:
        loadInNewWindow(check.request, check.frameName);
        return;
    }
}

void FrameLoader::loadInNewWindow(const ResourceRequest& request, const String& frameName)
{
    Page* page = m_frame->page();
    Page* newPage = page ? page->chrome()->client()->createWindow(m_frame, request, frameName) : nullptr;
    // The client is asked for a page when this frame has none of its own or the chrome did not
    // create a window. If that gives no frame either, the request is dropped.
    Frame* newFrame = newPage ? newPage->mainFrame() : m_client->dispatchCreatePage();
    if (!newFrame)
        return;
    // The word _blank asks for an unnamed window, so it is not kept as the frame's name.
    if (frameName != "_blank")
        newFrame->tree()->setName(frameName);
    newFrame->loader()->client()->dispatchShow();
    newFrame->loader()->load(request);
}

// An empty target means this frame. Null means that no frame has the name, which load and
// submitForm take as a wish for a new window.
Frame* FrameLoader::findFrameForNavigation(const AtomicString& target) const
{
    if (target.isEmpty())
        return m_frame;
    return m_frame->tree()->find(target);
}

// Second half of loadWithDocumentLoader. After a yes, it stops what was loading and starts the
// main resource as the provisional load; the old document stays in the frame until the commit.
void FrameLoader::continueLoadAfterNavigationPolicy(const ResourceRequest& request, bool shouldContinue)
{
    // Taken out of the member first, as checkCompleted returns early while a loader waits there.
    RefPtr<DocumentLoader> loader = m_policyDocumentLoader;
    m_policyDocumentLoader = nullptr;
    if (!shouldContinue || !loader || !m_client) {
        // A refused move through history must not leave its target behind, or a later commit could
        // make it the current item.
        if (isBackForwardLoadType(m_policyLoadType))
            m_provisionalHistoryItem = nullptr;
        // The open question may have been the last thing that held completion back.
        checkCompleted();
        return;
    }
    RefPtr<Frame> protect(m_frame);
    loader->setRequest(request);
    // A new load replaces whatever was loading.
    stopAllLoaders();
    m_loadType = m_policyLoadType;
    // The new loader is installed after stopAllLoaders, which stops and clears whatever
    // provisional loader it finds.
    setProvisionalDocumentLoader(loader.get());
    setState(FrameStateProvisional);
    // Makes write call receivedFirstData once for this load.
    m_firstData = true;
    m_client->dispatchDidStartProvisionalLoad();
    if (Page* page = m_frame->page()) {
        page->progress()->progressStarted(m_frame);
        // Pairs this progressStarted with one progressCompleted, which comes from
        // checkLoadComplete, clearProvisionalLoad or detachFromParent.
        m_progressStarted = true;
    }
    // The client and the progress tracker were called above, and the load may have been stopped
    // from there.
    if (!m_provisionalDocumentLoader)
        return;
    m_provisionalDocumentLoader->startLoadingMainResource();
}

void FrameLoader::reload()
{
    if (!m_documentLoader || m_documentLoader->request().url().isEmpty() || !m_client)
        return;
    // A copy of the request that made the page, so a page that came from a POST is requested by
    // POST again. The changed cache policy later reaches the subresources through begin.
    ResourceRequest request = m_documentLoader->request();
    request.setCachePolicy(ReloadIgnoringCacheData);
    // A page made from substitute data is built from the same data again.
    SubstituteData data = m_documentLoader->substituteData();
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, data.isValid() ? data : SubstituteData());
    saveScrollPositionAndViewStateToItem(m_currentHistoryItem.get());
    loadWithDocumentLoader(loader.get(), FrameLoadTypeReload);
}

// Shows the page again in another encoding. The bytes may come from the cache, as only their
// decoding changes, and begin puts the override before the charset of the response.
void FrameLoader::reloadAllowingStaleData(const String& overrideEncoding)
{
    if (!m_documentLoader || !m_client)
        return;
    ResourceRequest request = m_documentLoader->request();
    request.setCachePolicy(ReturnCacheDataElseLoad);
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, SubstituteData());
    loader->setOverrideEncoding(overrideEncoding);
    loadWithDocumentLoader(loader.get(), FrameLoadTypeReloadAllowingStaleData);
}

void FrameLoader::urlSelected(const KURL& url, const String& target, Event* event, bool)
{
    if (!url.isValid())
        return;
    // Scripts in links are the script controller's; without one they do nothing.
    if (url.protocolIs("javascript"))
        return;
    // Serves twice in load: as the referrer sent along, if it belongs to the HTTP family, and as
    // the origin that canLoad tests.
    String referrer = m_frame->document() ? m_frame->document()->url().string() : String();
    load(url, referrer, FrameLoadTypeStandard, target, event);
}

// Sends a form. GET carries the data in the address, and another method value is sent as a POST
// with the data as its body. Both ways then look for the target frame, which runs the load with
// this document's address as its origin. Without such a frame the host is asked about a new
// window.
void FrameLoader::submitForm(const String& method, const KURL& action, PassRefPtr<FormData> passedData, const String& target, const String& contentType, Event* event, bool lockHistory)
{
    RefPtr<FormData> formData = passedData;
    if (!action.isValid() || action.protocolIs("javascript"))
        return;
    String referrer = m_frame->document() ? m_frame->document()->url().string() : String();
    FrameLoadType type = lockHistory ? FrameLoadTypeRedirectWithLockedHistory : FrameLoadTypeStandard;
    if (method == "GET") {
        // The data takes the place of a query the action already has: find?x=1 sent with q=a
        // becomes find?q=a.
        KURL url = action;
        url.setQuery(formData ? formData->flattenToString() : String(""));
        ResourceRequest request(url);
        if (KURL(referrer).protocolInHTTPFamily())
            request.setHTTPReferrer(referrer);
        Frame* targetFrame = findFrameForNavigation(target);
        NavigationAction navigation(url, NavigationTypeFormSubmitted, event);
        if (!targetFrame) {
            // Tested here for the same reason as in load: the new window's load no longer knows
            // which page asked.
            if (canLoad(url, KURL(referrer)))
                checkNewWindowPolicy(navigation, request, target);
            return;
        }
        RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, SubstituteData());
        // The ready-made action marks the load as a form submission, which keeps
        // shouldScrollToAnchor from treating it as a jump within the page.
        loader->setTriggeringAction(navigation);
        targetFrame->loader()->loadWithDocumentLoader(loader.get(), type, KURL(referrer));
        return;
    }
    ResourceRequest request(action);
    request.setHTTPMethod("POST");
    request.setHTTPBody(formData);
    request.setHTTPContentType(contentType);
    if (KURL(referrer).protocolInHTTPFamily())
        request.setHTTPReferrer(referrer);
    Frame* targetFrame = findFrameForNavigation(target);
    NavigationAction navigation(action, NavigationTypeFormSubmitted, event);
    if (!targetFrame) {
        if (canLoad(action, KURL(referrer)))
            checkNewWindowPolicy(navigation, request, target);
        return;
    }
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, SubstituteData());
    loader->setTriggeringAction(navigation);
    targetFrame->loader()->loadWithDocumentLoader(loader.get(), type, KURL(referrer));
}

bool FrameLoader::isLocalFrameAncestorURL(const KURL& url) const
{
    // Starts with this frame, which would be the parent of the new one. Fragments are ignored, so
    // page.html#x counts as page.html.
    for (Frame* frame = m_frame; frame; frame = frame->tree()->parent()) {
        if (frame->document() && equalIgnoringRef(frame->document()->url(), url))
            return true;
    }
    return false;
}

// Gives an owner element a frame that shows urlString, and returns false when the frame is refused
// or cannot be made. An element that already has a frame keeps it and only has its location
// changed. A new frame has to get past the tests for nesting, number, local files and
// advertisements before the client creates it.
bool FrameLoader::requestFrame(HTMLFrameOwnerElement* ownerElement, const String& urlString, const AtomicString& frameName)
{
    Document* document = m_frame->document();
    if (!document || !m_client)
        return false;
    // An empty address would resolve to the parent document itself, so it is taken as a blank page
    // instead.
    KURL url = urlString.isEmpty() || urlString == "about:blank" ? blankURL() : document->completeURL(urlString);
    if (!url.isValid())
        return false;
    if (Frame* existing = ownerElement->contentFrame()) {
        // History is locked, so a change of the element's address rewrites the child's entry and
        // adds no step to go back to.
        existing->loader()->scheduleLocationChange(url.string(), document->url().string(), true);
        return true;
    }
    // A frame showing one of its own ancestors would nest without end.
    if (!url.protocolIs("about") && isLocalFrameAncestorURL(url))
        return false;
    Page* page = m_frame->page();
    // The depth bounds one chain of parents, the count bounds the whole page. Without a page only
    // the depth is tested.
    if (m_frame->tree()->depth() >= maximumFrameDepth || (page && page->frameCount() >= maximumFrameCount))
        return false;
    if (!canLoad(url, document->url())) {
        m_client->dispatchUnableToImplementPolicy(m_client->blockedError(ResourceRequest(url)));
        return false;
    }
    bool allowsScrolling = true;
    int marginWidth = -1;
    int marginHeight = -1;
    // The cast is valid only for these two tags. Other owner elements keep the defaults set above.
    if (ownerElement->hasTagName(HTMLNames::frameTag) || ownerElement->hasTagName(HTMLNames::iframeTag)) {
        HTMLFrameElementBase* frameElement = static_cast<HTMLFrameElementBase*>(ownerElement);
        allowsScrolling = frameElement->scrollingMode() != ScrollbarAlwaysOff;
        marginWidth = frameElement->marginWidth();
        marginHeight = frameElement->marginHeight();
    }
    if (isBlockedAd(url, "SUBDOCUMENT"))
        return false;
    RefPtr<Frame> child = m_client->createFrame(url, frameName, ownerElement, document->url().string(), allowsScrolling, marginWidth, marginHeight);
    return child;
}

void FrameLoader::loadURLIntoChildFrame(const KURL& url, const String& referrer, Frame* childFrame)
{
    if (!childFrame)
        return;
    // Going back or forward, a frame shows what it showed then.
    HistoryItem* parentItem = m_currentHistoryItem.get();
    FrameLoadType childLoadType = FrameLoadTypeStandard;
    KURL target = url;
    // Say the markup names a.html, but the frame had moved on to b.html. The parent's item holds a
    // child item with b.html under the frame's name, and that address is loaded when the page is
    // reloaded or reached through history. A frame without such an item loads what the markup
    // says.
    if (parentItem && (isBackForwardLoadType(m_loadType) || m_loadType == FrameLoadTypeReload)) {
        if (HistoryItem* childItem = parentItem->childItemWithName(childFrame->tree()->name())) {
            target = childItem->url();
            childLoadType = m_loadType == FrameLoadTypeReload ? FrameLoadTypeReload : FrameLoadTypeIndexedBackForward;
            // In a move through history, the child's own updateHistoryForCommit makes this its
            // current item.
            childFrame->loader()->m_provisionalHistoryItem = childItem;
        }
    }
    if (childLoadType == FrameLoadTypeStandard) {
        childFrame->loader()->load(target, referrer, FrameLoadTypeStandard, String(), nullptr);
        return;
    }
    // A reload goes past the cache for the child as well, while a move through history prefers
    // what the cache still has.
    RefPtr<DocumentLoader> loader = childFrame->loader()->client()->createDocumentLoader(ResourceRequest(target, childLoadType == FrameLoadTypeReload ? ReloadIgnoringCacheData : ReturnCacheDataElseLoad), SubstituteData());
    childFrame->loader()->loadWithDocumentLoader(loader.get(), childLoadType, KURL(referrer));
}

void FrameLoader::detachChildren()
{
    // detachFromParent takes the child out of the tree, which is what brings this loop to its end.
    while (Frame* child = m_frame->tree()->lastChild())
        child->loader()->detachFromParent();
}

void FrameLoader::detachFromParent()
{
    // The parent's removeChild below may drop the last reference to the frame while this method is
    // still running.
    RefPtr<Frame> protect(m_frame);
    // Loads stop first, while the page and the client can still be told. The children go next,
    // then the document, and the client is cut off near the end.
    stopAllLoaders();
    detachChildren();
    cancelRedirection();
    if (Page* page = m_frame->page()) {
        if (page->focusController()->focusedFrame() == m_frame)
            page->focusController()->setFocusedFrame(nullptr);
    }
    m_frame->setDocument(nullptr);
    m_frame->disconnectOwnerElement();
    Frame* parent = m_frame->tree()->parent();
    // The page's progress no longer waits for this frame.
    if (m_progressStarted) {
        // Settled before pageDestroyed, while the frame can still be asked for its page.
        m_progressStarted = false;
        if (Page* page = m_frame->page())
            page->progress()->progressCompleted(m_frame);
    }
    m_frame->pageDestroyed();
    frameDestroyed();
    if (parent) {
        parent->tree()->removeChild(m_frame);
        // The parent may have been waiting for this frame alone.
        parent->loader()->checkCompleted();
    }
}

// Stopping.

void FrameLoader::stopAllLoaders()
{
    // Cancelling loads can lead back here, and the flag turns the nested call away. It also tells
    // receivedMainResourceError that a cancellation was made here and need not be reported as a
    // failure.
    if (m_isStoppingLoad)
        return;
    m_isStoppingLoad = true;
    RefPtr<Frame> protect(m_frame);
    cancelPolicyCheck();
    m_policyDocumentLoader = nullptr;
    for (Frame* child = m_frame->tree()->firstChild(); child; child = child->tree()->nextSibling())
        child->loader()->stopAllLoaders();
    // The local references keep the loaders alive while they stop, even if the members are cleared
    // meanwhile.
    if (RefPtr<DocumentLoader> provisional = m_provisionalDocumentLoader)
        provisional->stopLoading();
    if (RefPtr<DocumentLoader> current = m_documentLoader)
        current->stopLoading();
    if (Document* document = m_frame->document()) {
        if (document->docLoader())
            document->docLoader()->cancelAllLoads();
        if (Tokenizer* tokenizer = document->tokenizer())
            tokenizer->loadsCancelled();
    }
    clearProvisionalLoad();
    // Lowered before checkCompleted, so that a load begun from there can stop others again.
    m_isStoppingLoad = false;
    checkCompleted();
}

void FrameLoader::stopForUserCancel()
{
    // stopAllLoaders leaves a scheduled redirect in place, so it would still fire after the user's
    // stop if it were not cancelled here.
    cancelRedirection(true);
    stopAllLoaders();
}

void FrameLoader::stopLoading(bool) { stopAllLoaders(); }

void FrameLoader::clearProvisionalLoad()
{
    if (!m_provisionalDocumentLoader)
        return;
    // Also takes the frame away from the abandoned loader, so its late data no longer arrives
    // here.
    setProvisionalDocumentLoader(nullptr);
    if (m_state == FrameStateProvisional)
        m_state = m_documentLoader ? FrameStateComplete : FrameStateComplete;
    // With a committed document, checkLoadComplete ends the progress. A frame that never had one
    // has to end it here.
    if (m_progressStarted && !m_documentLoader) {
        m_progressStarted = false;
        if (Page* page = m_frame->page())
            page->progress()->progressCompleted(m_frame);
    }
    // Lets the checkCompleted that follows in stopAllLoaders and receivedMainResourceError do its
    // work for the document that stays.
    m_isComplete = false;
}

// Data of the document.

void FrameLoader::receivedData(DocumentLoader* loader, const char* data, int length)
{
    // The first bytes make the load take over the frame. A load that fails earlier therefore
    // leaves the old page in place.
    if (loader == m_provisionalDocumentLoader && !loader->isCommitted())
        commitProvisionalLoad();
    // Drops data of a loader that did not become the committed one, or no longer is.
    if (loader != m_documentLoader)
        return;
    // A false answer from the client keeps these bytes from the parser.
    if (m_client && !m_client->committedLoad(loader, data, length))
        return;
    write(data, length);
}

bool FrameLoader::hasHeadroomForUnload() const
{
    // Without an allocator there is no limit to ask about. Otherwise the question is put within
    // the scope of this frame's script instance, and widgets have a threshold of their own.
    if (!WMM::Allocator::exists())
        return true;
    Page* page = m_frame->page();
    WMM::InstanceScope scope(m_frame->script()->allocatorInstance());
    return WMM::Allocator::hasHeadroom(page && page->isWidget() ? widgetUnloadHeadroom : unloadHeadroom);
}

// Puts the provisional load in place of the current document. The old page is dealt with first:
// its view state is saved, its loads end, its unload handlers may run and its child frames go.
// Then the loader changes hands, history is brought up to date and the host is told. begin comes
// last, as it replaces the document and m_URL.
void FrameLoader::commitProvisionalLoad()
{
    RefPtr<DocumentLoader> loader = m_provisionalDocumentLoader;
    if (!loader || !m_client)
        return;
    RefPtr<Frame> protect(m_frame);
    // goToItem and reload have saved the view state themselves before their load began.
    if (m_currentHistoryItem && !isBackForwardLoadType(m_loadType) && m_loadType != FrameLoadTypeReload)
        saveScrollPositionAndViewStateToItem(m_currentHistoryItem.get());
    // The old document's loads end with it; its unload handlers run when the control has
    // the room for them.
    if (RefPtr<Document> old = m_frame->document()) {
        if (old->docLoader())
            old->docLoader()->cancelAllLoads();
        if (hasHeadroomForUnload())
            old->dispatchWindowEvent(eventNames().unloadEvent, false, false);
    }
    // A new page in the main frame starts with whatever memory there is.
    if (m_frame->isMainFrame() && WMM::Allocator::exists())
        WMM::Allocator::clearOOMState();
    // Each child that goes makes this frame run checkCompleted. With the provisional loader still
    // in its member, those calls return early instead of completing the old page.
    detachChildren();
    if (m_documentLoader && m_documentLoader != loader)
        m_documentLoader->stopLoading();
    setDocumentLoader(loader.get());
    m_provisionalDocumentLoader = nullptr;
    loader->setCommitted(true);
    setState(FrameStateCommittedPage);
    m_isComplete = false;
    m_committedFirstRealDocumentLoad = true;
    const ResourceResponse& response = loader->response();
    m_frame->setLastModified(response.httpHeaderField("Last-Modified"));
    // The response's address is preferred, as it may differ from the requested one. For substitute
    // data with a failing address that one wins, so an error page appears under the address that
    // could not be loaded.
    KURL url = response.url().isEmpty() ? loader->request().url() : response.url();
    if (!loader->substituteData().failingURL().isEmpty())
        url = loader->substituteData().failingURL();
    // Needs the committed state set above, which makes addHistoryItemForCurrentLoad take the
    // request's address; m_URL still belongs to the old page.
    updateHistoryForCommit();
    m_client->dispatchDidCommitLoad();
    // A subframe's own blank or script document says nothing about the page's connection.
    if (m_frame->isMainFrame() || url.protocolInHTTPFamily())
        m_client->setSecureState(m_frame, url.protocolIs("https"));
    begin(url);
}

void FrameLoader::updateHistoryForCommit()
{
    Page* page = m_frame->page();
    // The load type decides what happens to the list: a history move switches to the waiting item,
    // a reload changes nothing, a replacing load rewrites the current item, and a standard load
    // adds one.
    switch (m_loadType) {
    case FrameLoadTypeBack:
    case FrameLoadTypeForward:
    case FrameLoadTypeIndexedBackForward:
        if (m_provisionalHistoryItem) {
            m_previousHistoryItem = m_currentHistoryItem;
            m_currentHistoryItem = m_provisionalHistoryItem;
            m_provisionalHistoryItem = nullptr;
            if (page && m_frame->isMainFrame())
                page->backForwardList()->goToItem(m_currentHistoryItem.get());
        }
        return;
    case FrameLoadTypeReload:
    case FrameLoadTypeSame:
    case FrameLoadTypeReloadAllowingStaleData:
        return;
    case FrameLoadTypeRedirectWithLockedHistory:
    case FrameLoadTypeReplace:
        // If page B, reached from A, redirects to C with its history locked, the item of B now
        // names C. Going back from C then leads to A and not into the redirect again.
        if (m_currentHistoryItem) {
            m_currentHistoryItem->setURL(activeDocumentLoader()->request().url());
            m_currentHistoryItem->setOriginalURLString(activeDocumentLoader()->originalURL().string());
            return;
        }
        addHistoryItemForCurrentLoad();
        return;
    case FrameLoadTypeStandard:
        addHistoryItemForCurrentLoad();
        return;
    }
}

// Makes a history item for the page on show or being committed. A blank page gets none. The title
// stays empty until setTitle fills it in.
void FrameLoader::addHistoryItemForCurrentLoad()
{
    DocumentLoader* loader = activeDocumentLoader();
    KURL url = loader ? loader->request().url() : m_URL;
    if (m_state != FrameStateProvisional && m_URL.isValid() && m_currentHistoryItem && equalIgnoringRef(url, m_URL) == false)
        url = m_URL;
    // The loader's address is right during the commit. Later, after a jump within the page, only
    // m_URL has the new fragment.
    if (!loader || loader->isCommitted())
        url = loader && loader->isCommitted() && m_state == FrameStateCommittedPage ? loader->request().url() : m_URL;
    if (url.isEmpty() || url.protocolIs("about"))
        return;
    RefPtr<HistoryItem> item = HistoryItem::create(url.string(), String(""), currentTime());
    if (loader)
        item->setOriginalURLString(loader->originalURL().string());
    item->setTarget(m_frame->tree()->name());
    // The form data is kept so that goToItem can send the same POST again.
    if (loader && loader->request().httpMethod() == "POST")
        item->setFormInfo(loader->request().httpBody(), loader->request().httpContentType());
    m_previousHistoryItem = m_currentHistoryItem;
    m_currentHistoryItem = item;
    Page* page = m_frame->page();
    if (!page)
        return;
    if (m_frame->isMainFrame()) {
        page->backForwardList()->addItem(item);
        m_client->updateGlobalHistory(url);
        return;
    }
    // A child frame's page is remembered in its parent's item.
    if (Frame* parent = m_frame->tree()->parent()) {
        if (HistoryItem* parentItem = parent->loader()->currentHistoryItem())
            parentItem->addChildItem(item);
    }
}

// Sets up the frame for a new document: creates it by MIME type, gives it address, cache policy,
// view and decoder, and opens it for data. The opening comes last, when the document has what
// write will need. Without a document loader the type is text/html.
void FrameLoader::begin(const KURL& url)
{
    RefPtr<Frame> protect(m_frame);
    // A new document declares its own icon, if any.
    m_iconURL = KURL();
    String mimeType = m_documentLoader ? m_documentLoader->response().mimeType() : String("text/html");
    if (mimeType.isEmpty())
        mimeType = "text/html";
    RefPtr<Document> document = DOMImplementation::instance()->createDocument(mimeType, m_frame);
    if (!document)
        document = DOMImplementation::instance()->createHTMLDocument(m_frame);
    // Compiled WML is not text, so write and end pass by the decoder for such a document.
    m_binaryDocument = mimeType == "application/vnd.wap.wmlc";
    m_URL = url;
    m_frame->setDocument(document);
    document->setURL(url);
    // Hands the policy of the main request on to the subresources.
    if (m_documentLoader)
        document->docLoader()->setCachePolicy(m_documentLoader->request().cachePolicy());
    // An existing view is kept and used for the new document as well.
    if (!m_frame->view()) {
        FrameView* view = new FrameView(m_frame);
        if (Frame* parent = m_frame->tree()->parent())
            view->setParent(parent->view());
        m_frame->setView(view);
    }
    // Used for scheduled loads that bring no referrer of their own.
    m_outgoingReferrer = url.string();

    // The transport's charset first, else the settings' default.
    Settings* settings = m_frame->settings();
    TextEncoding defaultEncoding(settings ? settings->defaultTextEncodingName() : String("ISO-8859-1"));
    m_decoder = TextResourceDecoder::create(mimeType, defaultEncoding);
    if (m_documentLoader) {
        // An encoding chosen by the user shuts out the one in the response header. With neither,
        // the decoder keeps the default it was created with.
        String charset = m_documentLoader->overrideEncoding();
        if (!charset.isEmpty())
            m_decoder->setEncoding(TextEncoding(charset), TextResourceDecoder::UserChosenEncoding);
        else if (!m_documentLoader->response().textEncodingName().isEmpty())
            m_decoder->setEncoding(TextEncoding(m_documentLoader->response().textEncodingName()), TextResourceDecoder::EncodingFromHTTPHeader);
    }
    document->setDecoder(m_decoder);
    document->open();
}

void FrameLoader::receivedFirstData()
{
    // A refresh header acts as a meta refresh would.
    if (!m_documentLoader)
        return;
    String refresh = m_documentLoader->response().httpHeaderField("Refresh");
    if (!refresh.isEmpty() && m_frame->document())
        m_frame->document()->processHttpEquiv("refresh", refresh);
}

void FrameLoader::write(const char* data, int length)
{
    Document* document = m_frame->document();
    if (!document || length <= 0)
        return;
    // The flag goes down before the call, so the Refresh header is handled once for each load.
    if (m_firstData) {
        m_firstData = false;
        receivedFirstData();
    }
    if (m_binaryDocument) {
        document->writeRawData(data, length);
        return;
    }
    // UTF-8 text reaches the parser as its bytes.
    WTF::Vector<char> utf8;
    String text;
    // The decoder fills one of the two outputs. True means the result is in utf8, which may be
    // empty for this piece of data; false means it is in text.
    if (m_decoder->decodeAsUTF8(data, length, utf8, text)) {
        if (utf8.empty())
            return;
        // The shadow document gets its own copy first: the page's parser may take the bytes.
        if (Document* shadow = document->shadowDocument()) {
            WTF::Vector<char> copy(utf8);
            shadow->writeUTF8(copy);
        }
        document->writeUTF8(utf8);
        return;
    }
    if (text.isEmpty())
        return;
    document->write(text);
    if (Document* shadow = document->shadowDocument())
        shadow->write(text);
}

void FrameLoader::end()
{
    Document* document = m_frame->document();
    if (!document)
        return;
    // The decoder may still hold the start of an unfinished character. What flush returns has to
    // reach the parsers before they are told that the input has ended.
    if (m_decoder && !m_binaryDocument) {
        String rest = m_decoder->flush();
        if (!rest.isEmpty()) {
            document->write(rest);
            if (Document* shadow = document->shadowDocument())
                shadow->write(rest);
        }
    }
    // Finishing the parse may lead to the frame getting another document, and this one is still
    // used below.
    RefPtr<Document> protect(document);
    document->finishParsing();
    if (Document* shadow = document->shadowDocument())
        shadow->finishParsing();
    // Parsed, the page needs its mirror no longer (unless it waits for scripts or memory).
    document->releaseShadowDocument();
}

// While the main resource is loading, finishedLoading or receivedMainResourceError will call end;
// doing it here as well would cut the document short.
void FrameLoader::endIfNotLoadingMainResource()
{
    if (isLoadingMainResource())
        return;
    end();
}

void FrameLoader::finishedLoading(DocumentLoader* loader)
{
    RefPtr<Frame> protect(m_frame);
    RefPtr<DocumentLoader> protectLoader(loader);
    // An empty document is committed when its load ends.
    if (loader == m_provisionalDocumentLoader && !loader->isCommitted())
        commitProvisionalLoad();
    // Checked after the commit, since a loader that did not take over the frame has no document
    // here to end.
    if (loader != m_documentLoader)
        return;
    end();
    checkCompleted();
}

void FrameLoader::receivedMainResourceError(DocumentLoader* loader, const ResourceError& error)
{
    RefPtr<Frame> protect(m_frame);
    RefPtr<DocumentLoader> protectLoader(loader);
    if (!m_client)
        return;
    // Before the commit, the old page is still in the frame and only the provisional load is given
    // up.
    if (loader && loader == m_provisionalDocumentLoader && !loader->isCommitted()) {
        m_client->dispatchDidFailProvisionalLoad(error);
        // The client may have started another load while it was being told, and that one must not
        // be cleared.
        if (loader == m_provisionalDocumentLoader)
            clearProvisionalLoad();
        m_isComplete = false;
        checkCompleted();
        return;
    }
    if (loader && loader == m_documentLoader) {
        // What arrived stays and is shown.
        if (!error.isCancellation() || !m_isStoppingLoad)
            m_client->dispatchDidFailLoad(error);
        // Closes the parser on the part that did arrive, so the frame can still complete.
        end();
        checkCompleted();
    }
}

void FrameLoader::finishedParsing()
{
    RefPtr<Frame> protect(m_frame);
    if (m_client)
        m_client->dispatchDidFinishDocumentLoad();
    // The parser was one of the things checkCompleted waits for.
    checkCompleted();
}

void FrameLoader::didHandleOnloadEvents()
{
    if (m_client)
        m_client->dispatchDidHandleOnloadEvents();
}

// Reached from DocLoader::decrementRequestCount, as the subresource that just ended may have been
// the last.
void FrameLoader::loadDone() { checkCompleted(); }

bool FrameLoader::allChildrenAreComplete() const
{
    for (Frame* child = m_frame->tree()->firstChild(); child; child = child->tree()->nextSibling()) {
        // Asking the direct children is enough, because each of them completes only after its own
        // children.
        if (!child->loader()->m_isComplete)
            return false;
    }
    return true;
}

void FrameLoader::checkCompleted()
{
    // A frame taken out of its page has nobody left to tell.
    if (m_isComplete || m_inCheckCompleted || !m_client)
        return;
    // From here on each test names something still to come: a new load, the parser, the main
    // resource, subresources or child frames. A call made too early just returns, so callers need
    // not know whether theirs was the last obstacle.
    Document* document = m_frame->document();
    if (m_provisionalDocumentLoader || m_policyDocumentLoader)
        return;
    if (document && document->parsing())
        return;
    if (m_documentLoader && m_documentLoader->isLoadingMainResource())
        return;
    if (document && document->hasPendingSubresources())
        return;
    if (!allChildrenAreComplete())
        return;
    // implicitClose may run load handlers that lead back here. This flag and m_isComplete, both
    // set before it, keep the second call from completing the frame twice.
    m_inCheckCompleted = true;
    RefPtr<Frame> protect(m_frame);
    m_isComplete = true;
    if (document)
        document->implicitClose();
    m_inCheckCompleted = false;
    if (document)
        startIconLoader();
    completed();
    // A redirect scheduled while the page was loading has waited for this moment. Its delay counts
    // from here.
    if (m_scheduledRedirection)
        startRedirectionTimer();
    // The host hears of the end before the parent looks again at whether this frame was the last
    // one it waited for.
    checkLoadComplete();
    if (Frame* parent = m_frame->tree()->parent())
        parent->loader()->checkCompleted();
}

// An icon named by the page goes before the site's usual one. Child frames have none.
KURL FrameLoader::iconURLForPage() const
{
    if (!m_frame->isMainFrame())
        return KURL();
    if (!m_iconURL.isEmpty())
        return m_iconURL;
    Document* document = m_frame->document();
    return document ? siteIconURL(document->url()) : KURL();
}

KURL FrameLoader::siteIconURL(const KURL& page)
{
    if (!page.protocolInHTTPFamily())
        return KURL();
    String site = page.protocol() + "://" + page.host();
    // The port is part of the site: a page on port 8080 gets its icon from port 8080 too.
    if (page.hasPort())
        site = site + ":" + String::number(static_cast<unsigned>(page.port()));
    return KURL(site + "/favicon.ico");
}

void FrameLoader::startIconLoader()
{
    if (!m_frame->isMainFrame())
        return;
    KURL url = iconURLForPage();
    IconStorage* storage = IconStorage::shared();
    if (url.isEmpty() || !storage)
        return;
    // An icon that is still fresh is not fetched again, except when the user reloads the page.
    if (m_loadType != FrameLoadTypeReload && storage->isIconFresh(url.string()))
        return;
    if (!m_iconLoader)
        m_iconLoader = std::make_unique<IconLoader>(m_frame);
    m_iconLoader->startLoading(url);
}

void FrameLoader::completed()
{
    if (m_state == FrameStateCommittedPage || m_state == FrameStateProvisional)
        setState(FrameStateComplete);
    // Done at the end, as a page that is still growing may be too short to scroll to the saved
    // place.
    restoreScrollPositionAndViewState();
}

void FrameLoader::checkLoadComplete()
{
    // Makes sure that the host and the progress tracker hear of the end once for each started
    // load. The flag goes down before they are called.
    if (!m_progressStarted || !m_client)
        return;
    m_progressStarted = false;
    // After an error in the main document, the client gets frameLoadCompleted but not the message
    // that the load finished.
    if (m_documentLoader && m_documentLoader->mainDocumentError().isNull())
        m_client->dispatchDidFinishLoad();
    m_client->frameLoadCompleted();
    if (Page* page = m_frame->page())
        page->progress()->progressCompleted(m_frame);
}

void FrameLoader::setTitle(const String& title)
{
    // The title goes to the loader and also to the history item, which was created without one at
    // the commit.
    if (m_documentLoader)
        m_documentLoader->setTitle(title);
    if (m_currentHistoryItem)
        m_currentHistoryItem->setTitle(title);
    if (m_client)
        m_client->dispatchDidReceiveTitle(title);
}

void FrameLoader::setIconURL(const KURL& url)
{
    m_iconURL = url;
    if (m_currentHistoryItem)
        m_currentHistoryItem->setIconURL(url.string());
    if (m_client)
        m_client->dispatchDidReceiveIcon();
}

// Scheduled navigation.

void FrameLoader::scheduleRedirection(double delay, const String& url)
{
    // A negative or far too long delay, or an empty address, leaves an earlier redirect as it was.
    if (delay < 0 || delay > INT32_MAX || url.isEmpty())
        return;
    // An earlier redirect wins over a later one.
    if (m_scheduledRedirection && delay > m_scheduledRedirection->delay)
        return;
    // A delay of 0 or 1 second rewrites the current history item, so going back does not land on a
    // page that sends the user away at once. With a delay of 5 the page keeps its own entry.
    bool lockHistory = delay <= 1;
    // Takes the place of a pending one with an equal or longer delay: 3 replaces 5, while 10 is
    // turned away above.
    m_scheduledRedirection.reset(new ScheduledRedirection { ScheduledRedirection::redirection, delay, url, String(), 0, lockHistory, false });
    // While the page is still loading the timer stays off, and checkCompleted starts it.
    if (m_isComplete)
        startRedirectionTimer();
}

void FrameLoader::scheduleLocationChange(const String& url, const String& referrer, bool lockHistory, bool wasUserGesture)
{
    // Resolved against the document's base address. Without a document, url has to be complete by
    // itself.
    KURL target(m_frame->document() ? m_frame->document()->baseURL() : KURL(), url);
    // A jump inside the page needs no new load.
    if (m_frame->document() && target.hasRef() && equalIgnoringRef(target, m_URL) && !m_provisionalDocumentLoader) {
        scrollToAnchor(target);
        return;
    }
    // The ad blocker judges child frames only; the main frame goes where it is sent.
    if (m_frame->tree()->parent() && isBlockedAd(target, "SUBDOCUMENT"))
        return;
    // Replaces whatever was scheduled. The delay is 0, but the load still waits for the timer, so
    // the calling code can finish before its document is replaced.
    m_scheduledRedirection.reset(new ScheduledRedirection { ScheduledRedirection::locationChange, 0, target.isValid() ? target.string() : url, referrer, 0, lockHistory, wasUserGesture });
    startRedirectionTimer();
}

void FrameLoader::scheduleRefresh(bool wasUserGesture)
{
    if (m_URL.isEmpty())
        return;
    m_scheduledRedirection.reset(new ScheduledRedirection { ScheduledRedirection::locationChange, 0, m_URL.string(), m_outgoingReferrer, 0, true, wasUserGesture });
    startRedirectionTimer();
}

void FrameLoader::scheduleHistoryNavigation(int steps)
{
    Page* page = m_frame->page();
    // A step that leads outside the list also cancels what was scheduled before.
    if (!page || !page->canGoBackOrForward(steps)) {
        cancelRedirection();
        return;
    }
    // Only the number of steps is stored; the page finds the item when the timer fires.
    m_scheduledRedirection.reset(new ScheduledRedirection { ScheduledRedirection::historyNavigation, 0, String(), String(), steps, false, false });
    startRedirectionTimer();
}

// Script moves and history steps count as location changes here, while a timed redirect does not.
bool FrameLoader::isScheduledLocationChangePending() const { return m_scheduledRedirection && m_scheduledRedirection->type != ScheduledRedirection::redirection; }

void FrameLoader::startRedirectionTimer()
{
    if (!m_scheduledRedirection)
        return;
    m_redirectionTimer.startOneShot(m_scheduledRedirection->delay);
    // The host gets both the delay and the point in time at which it ends. A history step has no
    // address to announce.
    if (m_scheduledRedirection->type != ScheduledRedirection::historyNavigation && m_client)
        m_client->dispatchWillPerformClientRedirect(KURL(m_scheduledRedirection->url), m_scheduledRedirection->delay, currentTime() + m_scheduledRedirection->delay);
}

void FrameLoader::stopRedirectionTimer()
{
    // A redirect whose timer never started was not announced either, so there is nothing to take
    // back.
    if (!m_redirectionTimer.isActive())
        return;
    m_redirectionTimer.stop();
    if (m_scheduledRedirection && m_scheduledRedirection->type != ScheduledRedirection::historyNavigation && m_client)
        m_client->dispatchDidCancelClientRedirect();
}

void FrameLoader::cancelRedirection(bool)
{
    stopRedirectionTimer();
    m_scheduledRedirection.reset();
}

void FrameLoader::redirectionTimerFired(Timer<FrameLoader>*)
{
    if (!m_scheduledRedirection)
        return;
    // Moved out of the member first, so that code reached from here can schedule something new
    // without it being lost.
    OwnPtr<ScheduledRedirection> redirection = std::move(m_scheduledRedirection);
    RefPtr<Frame> protect(m_frame);
    if (redirection->type == ScheduledRedirection::historyNavigation) {
        if (Page* page = m_frame->page())
            page->goBackOrForward(redirection->historySteps);
        return;
    }
    KURL url(redirection->url);
    FrameLoadType type = redirection->lockHistory ? FrameLoadTypeRedirectWithLockedHistory : FrameLoadTypeStandard;
    // A refresh to the same page is a reload.
    if (equalIgnoringRef(url, m_URL) && redirection->type == ScheduledRedirection::redirection)
        type = FrameLoadTypeReload;
    ResourceRequest request(url);
    // A redirect from scheduleRedirection carries no referrer and uses the address of the page
    // that asked for it.
    String referrer = redirection->referrer.isEmpty() ? m_outgoingReferrer : redirection->referrer;
    if (KURL(referrer).protocolInHTTPFamily())
        request.setHTTPReferrer(referrer);
    // A page that refreshes itself wants new data, which a cached copy would not give.
    if (type == FrameLoadTypeReload)
        request.setCachePolicy(ReloadIgnoringCacheData);
    if (!m_client)
        return;
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, SubstituteData());
    loader->setIsClientRedirect(true);
    // The page asked for this move: its own address is the origin.
    loadWithDocumentLoader(loader.get(), type, redirection->referrer.isEmpty() ? m_URL : KURL(redirection->referrer));
}

// History.

void FrameLoader::goToItem(HistoryItem* item, FrameLoadType type)
{
    // The host may refuse the move. Otherwise a different place in the same document is reached by
    // scrolling, and another document by a load that prefers the cache.
    if (!item || !m_client || !m_client->shouldGoToHistoryItem(item))
        return;
    // The list may let go of the item while the move is under way.
    RefPtr<HistoryItem> protect(item);
    KURL itemURL = item->url();
    Page* page = m_frame->page();
    // Another place in the same document: scroll there.
    if (m_currentHistoryItem && m_frame->document() && itemURL.hasRef() && equalIgnoringRef(itemURL, m_URL) && !item->formData()) {
        // Saved before the current item changes, so that the position goes to the item being left.
        saveScrollPositionAndViewStateToItem(m_currentHistoryItem.get());
        m_previousHistoryItem = m_currentHistoryItem;
        m_currentHistoryItem = item;
        if (page)
            page->backForwardList()->goToItem(item);
        scrollToAnchor(itemURL);
        restoreScrollPositionAndViewState();
        m_client->dispatchDidChangeLocationWithinPage();
        return;
    }
    saveScrollPositionAndViewStateToItem(m_currentHistoryItem.get());
    // Waits here until the commit, when updateHistoryForCommit makes it current. Until then the
    // old page keeps its own item.
    m_provisionalHistoryItem = item;
    ResourceRequest request(itemURL, ReturnCacheDataElseLoad);
    // A page that came from a form is asked for with the same body and content type.
    if (item->formData()) {
        request.setHTTPMethod("POST");
        request.setHTTPBody(item->formData());
        request.setHTTPContentType(item->formContentType());
    }
    RefPtr<DocumentLoader> loader = m_client->createDocumentLoader(request, SubstituteData());
    loadWithDocumentLoader(loader.get(), type);
}

void FrameLoader::saveScrollPositionAndViewStateToItem(HistoryItem* item)
{
    // Null is accepted, so reload and goToItem can pass the current item even when there is none.
    if (!item)
        return;
    if (FrameView* view = m_frame->view())
        item->setScrollPoint(view->scrollPosition());
    item->setZoomFactor(m_frame->zoomFactor());
    if (m_client)
        m_client->saveViewStateToItem(item);
}

void FrameLoader::restoreScrollPositionAndViewState()
{
    if (!m_currentHistoryItem || !m_committedFirstRealDocumentLoad)
        return;
    // Only a history move or a reload returns to an earlier view; a new page starts with its own.
    if (!isBackForwardLoadType(m_loadType) && m_loadType != FrameLoadTypeReload)
        return;
    // Zoom comes before the scroll position, because it changes the size of the page that the
    // position refers to.
    m_frame->setZoomFactor(m_currentHistoryItem->zoomFactor());
    if (FrameView* view = m_frame->view())
        view->setScrollPosition(m_currentHistoryItem->scrollPoint());
    if (m_client)
        m_client->restoreViewState();
}

} // namespace WebCore
