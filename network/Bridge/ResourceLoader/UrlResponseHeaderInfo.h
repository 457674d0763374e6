#pragma once

#include "engine/platform/network/HTTPHeaderMap.h"
#include "engine/wtf/CString.h"
#include "memory/CObjectBase.h"

#include <cstdint>

namespace WebCore {

// What the server answered before the body: built by the transaction from the first header
// line on, read by the load listeners.
class UrlResponseHeaderInfo : public WMM::CObjectBase {
public:
    UrlResponseHeaderInfo() = default;
    virtual ~UrlResponseHeaderInfo() = default;

    int32_t requestId() const { return m_requestId; }
    bool isMainResource() const { return m_mainResource; }
    const char* originalUrl() const { return m_requestedURL.data(); }
    void setRequestedURL(const char* url) { m_requestedURL = CString(url); }
    const char* url() const { return m_url.data(); }
    void setURL(const char* url) { m_url = CString(url); }
    uint16_t statusCode() const { return m_statusCode; }
    const char* mimeType() const { return m_mimeType.data(); }
    void setMimeType(const char* type) { m_mimeType = CString(type); }
    const char* contentLocation() const { return m_contentLocation.data(); }
    void setContentLocation(const char* location) { m_contentLocation = CString(location); }
    double expectedContentLength() const { return m_expectedContentLength; }
    const HTTPHeaderMap& headerMap() const { return m_headerMap; }
    String headerText() const { return m_headerText; }
    const char* redirectedURL() const { return m_redirectedURL.data(); }
    void setRedirectedURL(const char* url) { m_redirectedURL = CString(url); }

    // Replaces the field's entry in the map.
    void setHeader(const String& name, const String& value) { m_headerMap.set(name, value); }
    // Adds a raw line (with its CR LF) to the header text.
    void appendHeaderLine(const String& line) { m_headerText.append(line); }

    uint16_t m_statusCode { 200 };
    int32_t m_requestId { 0 };
    uint8_t m_mainResource { 0 };
    double m_expectedContentLength { 0 };
    uint8_t m_redirected { 0 };
    uint8_t m_sniffPending { 1 };

private:
    CString m_requestedURL;
    CString m_url;
    // Empty until Content-Type or sniffing gives one; the listeners decide the default.
    CString m_mimeType;
    CString m_contentLocation;
    HTTPHeaderMap m_headerMap;
    String m_headerText;
    CString m_redirectedURL;
};

} // namespace WebCore
