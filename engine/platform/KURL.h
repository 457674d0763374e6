#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// A URL in canonical form: scheme and host lower-cased, default ports dropped, dot segments
// removed, an empty hierarchical path made "/", and characters outside printable ASCII
// percent-encoded as UTF-8. A relative reference is resolved against a base on construction.
class KURL {
public:
    KURL() = default;
    explicit KURL(const String& absolute);
    explicit KURL(const char* absolute)
        : KURL(String(absolute))
    {
    }
    KURL(const KURL& base, const String& relative);

    bool isNull() const { return m_string.isNull(); }
    bool isEmpty() const { return m_string.isEmpty(); }
    bool isValid() const { return m_isValid; }
    const String& string() const { return m_string; }

    String protocol() const { return m_protocol; }
    String host() const { return m_host; }
    unsigned short port() const { return m_port; }
    bool hasPort() const { return m_hasPort; }
    String user() const { return m_user; }
    String pass() const { return m_password; }
    String path() const { return m_path; }
    String query() const { return m_query; } // without the '?'
    String ref() const { return m_ref; } // without the '#'
    bool hasRef() const { return m_hasRef; }
    bool hasQuery() const { return m_hasQuery; }
    bool isHierarchical() const { return m_hierarchical; }
    String lastPathComponent() const;
    String baseAsString() const; // the URL up to and including the last '/' of the path
    String withoutRef() const;

    bool protocolIs(const char*) const;
    bool isLocalFile() const { return protocolIs("file"); }
    bool protocolInHTTPFamily() const { return protocolIs("http") || protocolIs("https"); }
    // The local path of a file: URL, escapes decoded.
    String fileSystemPath() const;

    void setProtocol(const String&);
    void setHost(const String&);
    void setPort(unsigned short);
    void removePort();
    void setUser(const String&);
    void setPass(const String&);
    void setPath(const String&);
    void setQuery(const String&); // with or without the leading '?'
    void setRef(const String&);
    void removeRef();

    String prettyURL() const { return m_string; }

private:
    void parse(const String&);
    void rebuild();
    void invalidate(const String& original);

    String m_string;
    bool m_isValid { false };
    bool m_hierarchical { false };
    bool m_hasPort { false };
    bool m_hasQuery { false };
    bool m_hasRef { false };
    bool m_hasCredentials { false };
    unsigned short m_port { 0 };
    String m_protocol;
    String m_user;
    String m_password;
    String m_host;
    String m_path; // for a non-hierarchical URL, everything after the scheme
    String m_query;
    String m_ref;
};

bool operator==(const KURL&, const KURL&);
inline bool operator!=(const KURL& a, const KURL& b) { return !(a == b); }
bool equalIgnoringRef(const KURL&, const KURL&);
const KURL& blankURL();

// Percent-decoding of URL text (bytes taken as UTF-8; invalid sequences stay as they are).
String decodeURLEscapeSequences(const String&);
// Percent-encoding for a component: everything but unreserved characters.
String encodeWithURLEscapeSequences(const String&);
bool portAllowed(const KURL&);

} // namespace WebCore
