/*
 * Describes one load to be made: the address, method, header fields and body, together with its
 * cache policy, priority and timeout. The accessors for content type, referrer and user agent are
 * views of the one header map, so a change through the general header methods shows in them too.
 * Copying a request copies the reference to its body, so the copies share one FormData.
 */
#pragma once

#include "engine/platform/KURL.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/network/HTTPHeaderMap.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

enum ResourceRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

enum ResourceLoadPriority { ResourceLoadPriorityLow = 0,
    ResourceLoadPriorityMedium = 1,
    ResourceLoadPriorityHigh = 2 };

class ResourceRequest {
public:
    ResourceRequest() = default;
    // Not explicit, so a KURL can be passed where a request is expected; such a request is a GET
    // without body or header fields.
    ResourceRequest(const KURL& url, ResourceRequestCachePolicy policy = UseProtocolCachePolicy)
        : m_url(url)
        , m_cachePolicy(policy)
    {
    }
    ResourceRequest(const String& url)
        : m_url(KURL(url))
    {
    }
    ResourceRequest(const KURL& url, const String& referrer)
        : m_url(url)
    {
        // Goes through the setter so that an empty referrer leaves no field behind.
        setHTTPReferrer(referrer);
    }

    // The address alone decides this; a request with header fields but no address can still be
    // null.
    bool isNull() const { return m_url.isNull(); }
    bool isEmpty() const { return m_url.isEmpty(); }
    const KURL& url() const { return m_url; }
    void setURL(const KURL& url) { m_url = url; }
    const KURL& mainDocumentURL() const { return m_mainDocumentURL; }
    void setMainDocumentURL(const KURL& url) { m_mainDocumentURL = url; }
    ResourceRequestCachePolicy cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(ResourceRequestCachePolicy policy) { m_cachePolicy = policy; }
    ResourceLoadPriority priority() const { return m_priority; }
    void setPriority(ResourceLoadPriority priority) { m_priority = priority; }
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }

    const String& httpMethod() const { return m_httpMethod; }
    // Stored in upper case, so "post" reads back as "POST" and comparisons need only that form.
    void setHTTPMethod(const String& method) { m_httpMethod = method.upper(); }
    const HTTPHeaderMap& httpHeaderFields() const { return m_httpHeaderFields; }
    // Gives a null string when the field is absent; the case of the name does not matter.
    String httpHeaderField(const String& name) const { return m_httpHeaderFields.get(name); }
    void setHTTPHeaderField(const String& name, const String& value) { m_httpHeaderFields.set(name, value); }
    // Keeps an earlier value: adding "b" to a field holding "a" gives "a, b", where
    // setHTTPHeaderField would leave just "b".
    void addHTTPHeaderField(const String& name, const String& value) { m_httpHeaderFields.add(name, value); }
    void clearHTTPHeaderField(const String& name) { m_httpHeaderFields.remove(name); }
    String httpContentType() const { return httpHeaderField("Content-Type"); }
    void setHTTPContentType(const String& type) { setHTTPHeaderField("Content-Type", type); }
    String httpReferrer() const { return httpHeaderField("Referer"); }
    void setHTTPReferrer(const String& referrer)
    {
        // Removes the field instead of storing an empty one, which would still count as present.
        if (referrer.isEmpty())
            clearHTTPHeaderField("Referer");
        else
            setHTTPHeaderField("Referer", referrer);
    }
    void clearHTTPReferrer() { clearHTTPHeaderField("Referer"); }
    String httpUserAgent() const { return httpHeaderField("User-Agent"); }
    void setHTTPUserAgent(const String& agent) { setHTTPHeaderField("User-Agent", agent); }
    // A borrowed pointer, null when there is no body; hold a reference to keep it beyond the
    // request.
    FormData* httpBody() const { return m_httpBody.get(); }
    void setHTTPBody(PassRefPtr<FormData> body) { m_httpBody = body; }

private:
    KURL m_url;
    KURL m_mainDocumentURL;
    ResourceRequestCachePolicy m_cachePolicy { UseProtocolCachePolicy };
    ResourceLoadPriority m_priority { ResourceLoadPriorityMedium };
    // In seconds.
    double m_timeoutInterval { 60 };
    String m_httpMethod { "GET" };
    HTTPHeaderMap m_httpHeaderFields;
    RefPtr<FormData> m_httpBody;
};

} // namespace WebCore
