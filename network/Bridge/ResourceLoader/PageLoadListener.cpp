/*
 * Passes the main resource's headers, body chunks and end on to the engine client, and tells the
 * bridge how the load ended. A running count of delivered bytes links the steps: when an error
 * status ends with nothing delivered, the load fails with that status's error number instead of
 * finishing. Both normal completion and failure report to the bridge even when the client is gone.
 */
#include "network/Bridge/ResourceLoader/PageLoadListener.h"

#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"
#include "network/Bridge/ResourceLoader/LoadErrors.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseInfo.h"
#include "network/Bridge/ResourceLoader/WebKitLoader.h"
#include "network/Bridge/WebKitBridge.h"
#include "platform/QVBalDebug.h"

namespace WebCore {

PageLoadListener::PageLoadListener(WebKitLoader* loader, BridgeResourceHandle* handle, const String& url)
    : IContentListener(loader, handle)
    , m_url(url)
{
}

PassRefPtr<PageLoadListener> PageLoadListener::create(WebKitLoader* loader, BridgeResourceHandle* handle, const String& url)
{
    return adoptRef(new PageLoadListener(loader, handle, url));
}

// Besides 204, everything outside 200 to 299 counts except 302, so 301 and 304 are errors here. A
// status of 0, meaning no header record, would count too, which is why callers test for it first.
static bool isErrorStatus(int status)
{
    return status == 204 || ((status < 200 || status > 299) && status != 302);
}

void PageLoadListener::Header(int32_t, UrlResponseInfo* response)
{
    // A client callback may drop other references to this listener; this one keeps it and its
    // members alive until the method returns.
    RefPtr<IContentListener> protect(this);
    UrlResponseHeaderInfo* info = response->headerInfo();
    // The client is looked up after the redirect report, since that call reaches the engine, which
    // may let go of the handle.
    if (!info || !reportRedirect(*info) || !client())
        return;
    client()->didReceiveResponse(m_handle.get(), buildResponse(*info, "text/plain"));
}

void PageLoadListener::Response(int32_t, UrlResponseInfo* response)
{
    RefPtr<IContentListener> protect(this);
    int status = response->headerInfo() ? response->headerInfo()->statusCode() : 0;
    // Nothing is sent to the client here. The byte count stays 0, and Complete() turns the status
    // into the failure.
    if (!m_delivered && !response->dataLength() && status && isErrorStatus(status)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "PageLoadListener::Response() NULL body, statuscode=%d\n", status);
        return;
    }
    // Reached when a 204 does carry bytes: they are dropped and not counted, so Complete() still
    // fails the load, with error 73.
    if (status == 204) {
        QVBalDebug(QVBAL_TRACE_ERROR, "PageLoadListener::Response() NULL body, statuscode=%d\n", status);
        return;
    }
    if (!client() || response->dataLength() <= 0)
        return;
    client()->didReceiveData(m_handle.get(), reinterpret_cast<const char*>(response->data()), response->dataLength(), 0);
    m_delivered += response->dataLength();
}

void PageLoadListener::Complete(int32_t, UrlResponseInfo* response, int reason)
{
    RefPtr<IContentListener> protect(this);
    int status = response && response->headerInfo() ? response->headerInfo()->statusCode() : 0;
    // An error status with a delivered body, such as a 404 page, skips this and finishes normally.
    // A cancelled load is not turned into a status error either.
    if (!m_delivered && reason != Cancelled && status && isErrorStatus(status)) {
        fail(LoadErrors::fromHTTPStatus(status));
        return;
    }
    if (reason != Cancelled && client())
        client()->didFinishLoading(m_handle.get());
    // After the engine's last parse, which may still pass cache directives.
    m_loader->bridge()->mainResourceEnded(reason != Cancelled);
}

void PageLoadListener::Error(int32_t, int code)
{
    RefPtr<IContentListener> protect(this);
    fail(LoadErrors::fromRequestManager(code));
}

void PageLoadListener::fail(int engineError)
{
    // The bridge hears of the failure before the client check, so it is told even when no client
    // remains.
    m_loader->bridge()->mainResourceEnded(false);
    if (!client())
        return;
    client()->didFail(m_handle.get(), ResourceError(String(""), engineError, m_url, String("")));
}

} // namespace WebCore
