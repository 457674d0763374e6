/*
 * Serves the engine's network needs for a frame: it starts main and subresource loads, passes
 * script cookies and cache directives to the request manager's stores, and asks the ad blocker.
 * createResourceHandle() checks whether the URL may be loaded, then the request is copied into a
 * record and handed to the loader with a new listener. Starting a main resource also records the
 * document URL that later subresource checks use. Cache directives that arrive during a main load
 * are held until mainResourceEnded(), which drops them or has a timer apply them.
 */
#include "network/Bridge/WebKitBridge.h"

#include "engine/loader/FrameLoader.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "engine/platform/network/ResourceRequest.h"
#include "memory/InstanceScope.h"
#include "network/AdBlock/AdBlocker.h"
#include "network/Bridge/BridgeControl.h"
#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"
#include "network/Bridge/ResourceLoader/LoadErrors.h"
#include "network/Bridge/ResourceLoader/PageLoadListener.h"
#include "network/Bridge/ResourceLoader/RequestDispatcher.h"
#include "network/Bridge/ResourceLoader/ResourceLoadListener.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"
#include "network/Bridge/ResourceLoader/WebKitLoader.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

namespace WebCore {

WebKitBridge::WebKitBridge(BridgeControl* control)
    : m_control(control)
    , m_loader(new WebKitLoader(this))
    , m_cacheDirectiveTimer(this, &WebKitBridge::cacheDirectiveTimerFired)
{
}

// The loader goes first: cancelling its loads reports to this bridge.
WebKitBridge::~WebKitBridge() { m_loader.reset(); }

// A new request record with what every load copies from the engine request: URL, method and
// body, header fields, cache policy and the owning control.
static UrlRequestInfo* makeRequestInfo(const ResourceRequest& request, BridgeControl* control)
{
    UrlRequestInfo* info = new UrlRequestInfo;
    if (!info) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure pReqInfo\n");
        return nullptr;
    }
    // The record makes its own copy, since the latin1() temporary ends with this statement.
    info->setURL(request.url().string().latin1().data());
    info->m_owningControl = control;
    // The record knows only Get and Post: anything but an exact "POST" stays Get, and its body is
    // not copied.
    if (request.httpMethod() == "POST") {
        info->m_method = UrlRequestInfo::Post;
        if (FormData* body = request.httpBody()) {
            // Keeps both a flattened string and a counted reference to the body itself, so the
            // body stays alive as long as the record.
            info->setFlattenedFormData(body->flattenToString());
            info->setFormData(body);
        }
    }
    info->m_headerFields = request.httpHeaderFields();
    info->m_cacheMode = static_cast<uint8_t>(request.cachePolicy());
    return info;
}

PassRefPtr<ResourceHandle> WebKitBridge::createResourceHandle(const ResourceRequest& request, ResourceHandleClient* client, Frame*, bool, bool)
{
    if (!client)
        return nullptr;
    if (client->loadsMainResource()) {
        // A file is opened only for a page that may reach it: the user, a file page of a
        // folder above it, never a remote page.
        if (!FrameLoader::canLoad(request.url(), KURL(request.httpReferrer())))
            return nullptr;
        return loadMainResource(request, client);
    }
    // Subresources are checked against the document that loadMainResource() recorded last, which
    // is about:blank before the first one.
    if (!FrameLoader::canLoad(request.url(), KURL(m_loader->mainDocumentURL())))
        return nullptr;
    return loadSubresource(request, client);
}

PassRefPtr<ResourceHandle> WebKitBridge::loadMainResource(const ResourceRequest& request, ResourceHandleClient* client)
{
    UrlRequestInfo* info = makeRequestInfo(request, m_control);
    if (!info)
        return nullptr;
    String url = request.url().string();
    // Recorded before the load starts, so whatever reads the document URL during the load already
    // sees the new page.
    m_loader->setMainDocumentURL(url);
    // A main resource is its own main document.
    info->setMainDocumentURL(info->url());
    info->m_priority = 10;
    info->m_sniffAllowed = 1;
    info->m_mainResource = 1;
    RefPtr<BridgeResourceHandle> handle = BridgeResourceHandle::create(m_loader.get(), request, client);
    RefPtr<PageLoadListener> listener = PageLoadListener::create(m_loader.get(), handle.get(), url);
    bool taken = false;
    int result = m_loader->load(info, listener.get(), taken);
    if (taken) {
        m_mainResourceLoading = true;
        // Directives still held from the previous main resource must not be applied after this
        // one.
        m_cacheDirectives.clear();
        return handle.release();
    }
    int code = LoadErrors::NotStarted;
    // Not taken has three outcomes: result 0 means no loader was needed and becomes HostAccepted,
    // the dispatcher's HostRefused keeps its own code, and any other result stays NotStarted.
    if (!result)
        code = LoadErrors::HostAccepted;
    else if (result == RequestDispatcher::HostRefused)
        code = LoadErrors::HostRefused;
    // Reported now, inside the engine's load call, which then lets the handle go.
    client->didFail(handle.get(), ResourceError(String(""), code, url, String("")));
    return handle.release();
}

PassRefPtr<ResourceHandle> WebKitBridge::loadSubresource(const ResourceRequest& request, ResourceHandleClient* client)
{
    UrlRequestInfo* info = makeRequestInfo(request, m_control);
    if (!info)
        return nullptr;
    // The priority comes from the engine here, where a main resource has a fixed 10; the sniffing
    // and main resource flags stay 0.
    info->m_priority = request.priority();
    info->setMainDocumentURL(m_loader->mainDocumentURL().latin1().data());
    // For a widget this replaces the cache policy that makeRequestInfo() copied from the engine
    // request.
    if (m_control && m_control->isWidget())
        info->m_cacheMode = ReloadIgnoringCacheData;
    RefPtr<BridgeResourceHandle> handle = BridgeResourceHandle::create(m_loader.get(), request, client);
    RefPtr<ResourceLoadListener> listener = ResourceLoadListener::create(m_loader.get(), handle.get());
    bool taken = false;
    m_loader->load(info, listener.get(), taken);
    // A subresource that did not start is told by the null handle alone; the client gets no
    // didFail() from here, unlike for a main resource.
    if (!taken)
        return nullptr;
    return handle.release();
}

void WebKitBridge::cancelLoad(ResourceHandleClient* client)
{
    m_loader->cancel(client, IContentListener::Cancelled);
}

void WebKitBridge::cancelAllLoads()
{
    m_loader->cancelAll(IContentListener::Cancelled);
}

int WebKitBridge::RedirectTransaction(ResourceHandleClient* client, int32_t& requestManagerId)
{
    // Answers 0 with the id filled in, or 1 when the client has no load to hand over.
    return m_loader->detach(client, requestManagerId);
}

String WebKitBridge::cookies(const KURL& url)
{
    if (!m_control)
        return String("");
    QVBCookieContext* store = QVBRmGetCookieHandle(m_control->requestManagerClient());
    // A missing store and a missing text both end in the empty string below.
    char* text = store ? QVBGetJavaScriptCookie(store, url.string().latin1().data()) : nullptr;
    if (!text)
        return String("");
    // The text is copied into a String before its buffer goes back to the platform allocator.
    String cookies = String::fromUTF8(text);
    QVBalMemFree(text);
    return cookies;
}

// A script's cookie goes to the host of the control that wrote it; nobody to ask refuses it.
static void onScriptCookie(int32_t client, int32_t request, void* appData, const char* domain, int32_t, const char* url, QVBCookie* cookie,
    QVBRmCookieDecision decide)
{
    BridgeControl* control = static_cast<BridgeControl*>(appData);
    // True means the control has taken the decision over, so decide must not be called here as
    // well.
    if (control && control->confirmCookie(client, request, domain, url, cookie, decide))
        return;
    // The 0 is the refusal, given at once.
    if (decide)
        decide(client, request, 0, cookie);
}

void WebKitBridge::setCookies(const KURL& url, const KURL&, const String& value)
{
    // Only a null value is turned away; an empty one still goes on to the store.
    if (!m_control || value.isNull())
        return;
    int32_t client = m_control->requestManagerClient();
    QVBCookieContext* store = QVBRmGetCookieHandle(client);
    if (!store)
        return;
    // A host that has cookies enabled is not asked.
    QVBRmCookieConfirmCallback confirm = m_control->cookiesEnabled() ? nullptr : onScriptCookie;
    // The control travels as the callback's appData, which onScriptCookie() casts back. The value
    // is sent as UTF-8, the encoding in which cookies() reads the text.
    QVBSetJavaScriptCookie(confirm, 0, client, m_control, store, url.string().latin1().data(), value.utf8().data());
}

// The module's ad blocker judges; what it keeps lives in the global allocator instance.
bool WebKitBridge::isAdvertisement(const KURL& url, const char* typeWord, const String& documentDomain)
{
    // Has to be in place before the ad blocker runs and last until it has answered.
    WMM::InstanceScope scope(0);
    return isAd_Banner(url.string().latin1().data(), typeWord, documentDomain.latin1().data());
}

// Without a control cookies count as enabled, although cookies() then gives an empty string and
// setCookies() does nothing.
bool WebKitBridge::cookiesEnabled() const { return !m_control || m_control->cookiesEnabled(); }

void WebKitBridge::updateCacheMetaData(const char* url, const char* name, const char* value)
{
    if (!m_control || !url || !name || !value)
        return;
    // Copies the strings, because a held directive outlives this call.
    CacheDirective directive { CString(url), CString(name), CString(value) };
    if (!m_mainResourceLoading) {
        applyCacheDirective(directive);
        return;
    }
    // Held in order of arrival. With two directives held, mainResourceEnded(true) starts the
    // timer, which applies the first and then the second; mainResourceEnded(false) leaves none to
    // apply.
    m_cacheDirectives.push_back(directive);
}

void WebKitBridge::mainResourceEnded(bool finished)
{
    // From here on updateCacheMetaData() applies new directives directly instead of holding them.
    m_mainResourceLoading = false;
    if (!finished) {
        m_cacheDirectives.clear();
        return;
    }
    // Reported from inside the request manager's last callback, before it stores the copy.
    if (!m_cacheDirectives.empty())
        m_cacheDirectiveTimer.startOneShot(0);
}

// The control's response cache applies the directive to its entry of the URL, when it has one.
void WebKitBridge::applyCacheDirective(const CacheDirective& directive)
{
    // Needs a control: updateCacheMetaData() returns early without one, so no directive is held or
    // applied in that case.
    if (QVBCacheContext* cache = QVBRmGetCacheHandle(m_control->requestManagerClient()))
        QVBUpdateCacheMetaData(cache, directive.url.data(), directive.name.data(), directive.value.data());
}

void WebKitBridge::cacheDirectiveTimerFired(Timer<WebKitBridge>*)
{
    Vector<CacheDirective> directives;
    // Emptying the member first means a directive added while these are applied goes into a fresh
    // list, not into the vector being walked.
    directives.swap(m_cacheDirectives);
    for (const CacheDirective& directive : directives)
        applyCacheDirective(directive);
}

} // namespace WebCore
