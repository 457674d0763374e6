/*
 * Describes the answer to a request: where it came from, what it holds, and its HTTP status and
 * header fields. The type, length, encoding and file name are stored apart from the header map, so
 * setting a header field does not change them, nor the reverse. What is derived from headers, such
 * as the modification date, is read from the map when asked for.
 */
#pragma once

#include "engine/platform/KURL.h"
#include "engine/platform/network/HTTPHeaderMap.h"

namespace WebCore {

class ResourceResponse {
public:
    ResourceResponse() = default;
    ResourceResponse(const KURL& url, const String& mimeType, long long expectedLength, const String& textEncodingName, const String& filename)
        : m_url(url)
        , m_mimeType(mimeType.lower())
        , m_expectedContentLength(expectedLength)
        , m_textEncodingName(textEncodingName)
        , m_suggestedFilename(filename)
        , m_isNull(false)
    {
    }

    bool isNull() const { return m_isNull; }
    bool isHTTP() const { return m_url.protocolInHTTPFamily(); }
    const KURL& url() const { return m_url; }
    void setURL(const KURL& url)
    {
        m_url = url;
        // Giving an address makes a default-constructed response real; the other setters leave it
        // null.
        m_isNull = false;
    }
    const String& mimeType() const { return m_mimeType; }
    void setMimeType(const String& type) { m_mimeType = type.lower(); }
    long long expectedContentLength() const { return m_expectedContentLength; }
    void setExpectedContentLength(long long length) { m_expectedContentLength = length; }
    const String& textEncodingName() const { return m_textEncodingName; }
    void setTextEncodingName(const String& name) { m_textEncodingName = name; }
    const String& suggestedFilename() const { return m_suggestedFilename; }
    void setSuggestedFilename(const String& name) { m_suggestedFilename = name; }
    int httpStatusCode() const { return m_httpStatusCode; }
    void setHTTPStatusCode(int code) { m_httpStatusCode = code; }
    const String& httpStatusText() const { return m_httpStatusText; }
    void setHTTPStatusText(const String& text) { m_httpStatusText = text; }
    const HTTPHeaderMap& httpHeaderFields() const { return m_httpHeaderFields; }
    // Gives a null string when the field is absent; the case of the name does not matter.
    String httpHeaderField(const String& name) const { return m_httpHeaderFields.get(name); }
    // Replaces an earlier value instead of combining the two.
    void setHTTPHeaderField(const String& name, const String& value) { m_httpHeaderFields.set(name, value); }
    // Seconds since the epoch from Last-Modified; NaN when absent.
    double lastModifiedDate() const;
    bool isAttachment() const;

private:
    KURL m_url;
    String m_mimeType;
    // Signed and stored unchecked, so users must allow for a negative value; PluginStream clamps
    // it.
    long long m_expectedContentLength { 0 };
    String m_textEncodingName;
    String m_suggestedFilename;
    // Stays 0 until a status is set; PluginStream passes no header text on for 0.
    int m_httpStatusCode { 0 };
    String m_httpStatusText;
    HTTPHeaderMap m_httpHeaderFields;
    bool m_isNull { true };
};

} // namespace WebCore
