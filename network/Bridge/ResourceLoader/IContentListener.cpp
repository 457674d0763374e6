/*
 * Holds what listeners share: access to the engine's client through the handle, and the
 * translation of header records into engine objects. buildResponse makes a ResourceResponse from a
 * record, and reportRedirect announces a redirect to the client and tells whether the load still
 * has one afterwards.
 */
#include "network/Bridge/ResourceLoader/IContentListener.h"

#include "engine/platform/network/HTTPParsers.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "network/Bridge/ResourceLoader/BridgeResourceHandle.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"

namespace WebCore {

IContentListener::IContentListener(WebKitLoader* loader, BridgeResourceHandle* handle)
    : m_loader(loader)
    , m_handle(handle)
{
}

IContentListener::~IContentListener()
{
    // The handle can outlive this listener; once detached, its cancel no longer reaches for the
    // loader.
    if (m_handle)
        m_handle->detach();
}

ResourceHandleClient* IContentListener::client() const { return m_handle ? m_handle->client() : nullptr; }

ResourceResponse IContentListener::buildResponse(const UrlResponseHeaderInfo& info, const String& emptyType)
{
    // One header gives two values: "text/html; charset=utf-8" yields the type "text/html" and the
    // charset "utf-8". The caller's emptyType is used only when no type is left.
    String contentType(info.mimeType());
    String mimeType = extractMIMETypeFromMediaType(contentType).stripWhiteSpace();
    if (mimeType.isEmpty())
        mimeType = emptyType;
    String filename = filenameFromHTTPContentDisposition(info.headerMap().get("Content-Disposition"));
    KURL url(String(info.url()));
    // A record with an empty response URL falls back to its original URL.
    if (!*info.url())
        url = KURL(String(info.originalUrl()));
    ResourceResponse response(url, mimeType, static_cast<long long>(info.expectedContentLength()), extractCharsetFromMediaType(contentType), filename);
    response.setHTTPStatusCode(info.statusCode());
    for (const auto& header : info.headerMap())
        response.setHTTPHeaderField(header.first, header.second);
    // The engine reads the modification time from Last-Modified; Date stands in without one.
    if (response.httpHeaderField("Last-Modified").isEmpty() && !response.httpHeaderField("Date").isEmpty())
        response.setHTTPHeaderField("Last-Modified", response.httpHeaderField("Date"));
    return response;
}

bool IContentListener::reportRedirect(const UrlResponseHeaderInfo& info)
{
    // With no redirect to report, or nobody to hear it, the answer is true and nothing is changed.
    if (!info.m_redirected || !*info.redirectedURL() || !client())
        return true;
    RefPtr<BridgeResourceHandle> protect(m_handle);
    ResourceRequest request = m_handle->request();
    ResourceResponse redirectResponse(request.url(), String(""), 0, String(), String());
    redirectResponse.setHTTPStatusCode(302);
    request.setURL(KURL(String(info.redirectedURL())));
    // The announced request is a GET without a body, even if the handle's own request was a POST;
    // this edits a local copy.
    request.setHTTPMethod("GET");
    request.setHTTPBody(nullptr);
    client()->willSendRequest(m_handle.get(), request, redirectResponse);
    // The client may cancel the handle inside willSendRequest, which clears the client, so it is
    // asked for again and the result is then false.
    return client();
}

} // namespace WebCore
