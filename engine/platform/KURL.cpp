/*
 * Splits URL text into parts, brings each into canonical form and joins them into m_string, the
 * text that comparison works on. A relative reference is first joined with pieces of its base into
 * absolute text, then takes the same way through parse(). parse() ends in rebuild() on success and
 * in invalidate() on refusal. The setters change one part and call rebuild(), so the parts and
 * m_string stay in step.
 */
#include "engine/platform/KURL.h"

#include "engine/wtf/ASCIICType.h"
#include "engine/wtf/UTF8.h"

namespace WebCore {

static bool isSchemeFirstChar(UChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool isSchemeChar(UChar c) { return isSchemeFirstChar(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

static unsigned short defaultPort(const String& scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    if (scheme == "ftp")
        return 21;
    return 0;
}

// These schemes are split into host and path even when "//" is missing; for other schemes parse()
// looks for the "//".
static bool isHierarchicalScheme(const String& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" || scheme == "ws" || scheme == "wss";
}

// Appends one byte as "%XX".
static void appendEscapedByte(String& out, unsigned char byte)
{
    out.append('%');
    out.append(upperNibbleToASCIIHexDigit(byte));
    out.append(lowerNibbleToASCIIHexDigit(byte));
}

// Percent-encodes one character's UTF-8 bytes into out.
static void appendEscaped(String& out, UChar32 c)
{
    // Four bytes hold the longest UTF-8 sequence. U+00E9 gives the two bytes C3 and A9, hence two
    // escapes.
    char bytes[4];
    unsigned length = encodeUTF8(c, bytes);
    for (unsigned i = 0; i < length; ++i)
        appendEscapedByte(out, bytes[i]);
}

// Escapes what may not stand in a URL as it is: controls, space, non-ASCII and the few
// printable characters browsers always escape. Existing escapes are kept.
static String canonicalizeComponent(const String& text, bool escapeHash)
{
    // Starts as empty rather than null, so an empty component gives an empty string. A second pass
    // over the result changes nothing, which matters because base parts are parsed again when a
    // reference is resolved.
    String out("");
    for (size_t i = 0; i < text.length();) {
        size_t start = i;
        // Moves i past the whole character, two units for a surrogate pair, so start keeps the
        // position for the look-ahead below.
        UChar32 c = nextCodePointReplacingUnpairedSurrogates(text.characters(), text.length(), i);
        bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || (escapeHash && c == '#');
        // A '%' counts as an existing escape only with two hex digits after it: "%41" stays, while
        // "%4" at the end becomes "%254".
        if (c == '%' && !(start + 2 < text.length() && isASCIIHexDigit(text[start + 1]) && isASCIIHexDigit(text[start + 2])))
            escape = true;
        if (escape)
            appendEscaped(out, c);
        else
            out.append(static_cast<UChar>(c));
    }
    return out;
}

// Removes "." and ".." segments of an absolute path.
static String removeDotSegments(const String& path)
{
    // Works as a stack: a name is pushed and ".." pops one. "/a/./b/../c" gives "/a/c", and
    // "/a/b/.." gives "/a/" because a final dot segment names a directory.
    WTF::Vector<String> segments;
    path.split('/', true, segments);
    WTF::Vector<String> out;
    bool trailingSlash = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const String& segment = segments[i];
        bool last = i + 1 == segments.size();
        // The piece before the leading slash is empty. Keeping it would double the slash, as the
        // join below writes one before each segment.
        if (!i && segment.isEmpty())
            continue;
        if (segment == "." || equalIgnoringCase(segment, "%2e")) {
            trailingSlash = last;
            continue;
        }
        // Escaped dots count as dots, since canonicalizeComponent() leaves existing escapes alone.
        // At the root there is nothing to pop and ".." is dropped.
        if (segment == ".." || equalIgnoringCase(segment, ".%2e") || equalIgnoringCase(segment, "%2e.") || equalIgnoringCase(segment, "%2e%2e")) {
            if (!out.empty())
                out.pop_back();
            trailingSlash = last;
            continue;
        }
        out.push_back(segment);
        trailingSlash = false;
    }
    String result("");
    for (const String& segment : out) {
        result.append('/');
        result.append(segment);
    }
    if (trailingSlash || result.isEmpty())
        result.append('/');
    return result;
}

// Trims the ends and removes tabs and line breaks inside, so a URL wrapped over two lines still
// reads as one. Inner spaces stay here and are escaped later in the components that are
// canonicalized.
static String stripURLWhiteSpace(const String& input)
{
    String trimmed = input.stripWhiteSpace();
    if (trimmed.find('\t') < 0 && trimmed.find('\n') < 0 && trimmed.find('\r') < 0)
        return trimmed;
    return trimmed.removeCharacters([](UChar c) { return c == '\t' || c == '\n' || c == '\r'; });
}

// Length of the scheme at the start of text, or 0 when there is none.
static unsigned schemeLength(const String& text)
{
    // The result is also the index of the colon: 4 for "http:". A character outside the scheme set
    // ends the search, so "dir/x:y" has no scheme and is relative.
    if (text.isEmpty() || !isSchemeFirstChar(text[0]))
        return 0;
    for (unsigned i = 1; i < text.length(); ++i) {
        if (text[i] == ':')
            return i;
        if (!isSchemeChar(text[i]))
            return 0;
    }
    return 0;
}

KURL::KURL(const String& absolute)
{
    parse(stripURLWhiteSpace(absolute));
}

KURL::KURL(const KURL& base, const String& relativeInput)
{
    String relative = stripURLWhiteSpace(relativeInput);
    // A null reference counts as an empty one, which resolves to the base without its fragment.
    if (relative.isNull())
        relative = "";
    unsigned schemeEnd = schemeLength(relative);
    if (schemeEnd) {
        String scheme = relative.left(schemeEnd).lower();
        // "http:page.html" against an http base is relative, as browsers have always read it.
        bool sameHierarchical = base.isValid() && base.m_hierarchical && scheme == base.m_protocol && !relative.substring(schemeEnd + 1).startsWith("/");
        if (!sameHierarchical) {
            parse(relative);
            return;
        }
        relative = relative.substring(schemeEnd + 1);
    }
    // Absolute references have been parsed and returned by now, so a bad base spoils only the
    // relative ones.
    if (!base.isValid()) {
        invalidate(relative);
        return;
    }
    // A base such as "about:blank" has no path to resolve against. It accepts only a fragment,
    // giving "about:blank#top", or an empty reference.
    if (!base.m_hierarchical) {
        if (relative.startsWith("#") || relative.isEmpty()) {
            String text = base.withoutRef() + relative;
            parse(text);
            return;
        }
        invalidate(relative);
        return;
    }
    // Rebuilt from the parts for the branches below that keep the base's host. The parts are
    // canonical already, so parsing them again does not alter them.
    String baseAuthority = base.m_protocol + "://";
    if (base.m_hasCredentials) {
        baseAuthority.append(base.m_user);
        if (!base.m_password.isEmpty())
            baseAuthority.append(":" + base.m_password);
        baseAuthority.append('@');
    }
    baseAuthority.append(base.m_host);
    if (base.m_hasPort)
        baseAuthority.append(":" + String::number(base.m_port));

    // Only the scheme comes from the base here; host, port and credentials come from the
    // reference.
    if (relative.startsWith("//") || relative.startsWith("\\\\")) {
        parse(base.m_protocol + ":" + relative);
        return;
    }
    if (relative.isEmpty()) {
        parse(base.withoutRef());
        return;
    }
    if (relative[0] == '#') {
        parse(base.withoutRef() + relative);
        return;
    }
    if (relative[0] == '?') {
        parse(baseAuthority + base.m_path + relative);
        return;
    }
    if (relative[0] == '/') {
        parse(baseAuthority + relative);
        return;
    }
    String basePath = base.m_path;
    int lastSlash = basePath.reverseFind('/');
    String directory = lastSlash >= 0 ? basePath.left(lastSlash + 1) : String("/");
    parse(baseAuthority + directory + relative);
}

// Resets every field first, so nothing from a half-finished parse() lingers in an invalid URL. A
// null text is stored as empty, so isNull() is then false.
void KURL::invalidate(const String& original)
{
    *this = KURL();
    m_string = original.isNull() ? String("") : original;
    m_isValid = false;
}

void KURL::parse(const String& input)
{
    unsigned schemeEnd = schemeLength(input);
    if (!schemeEnd) {
        invalidate(input);
        return;
    }
    m_protocol = input.left(schemeEnd).lower();
    String rest = input.substring(schemeEnd + 1);
    m_hierarchical = isHierarchicalScheme(m_protocol) || rest.startsWith("//");
    // setProtocol() runs this on a filled object, so the old parts must go before the new ones are
    // read.
    m_hasPort = m_hasQuery = m_hasRef = m_hasCredentials = false;
    m_port = 0;
    m_user = m_password = m_host = m_query = m_ref = String("");

    int hash = rest.find('#');
    if (hash >= 0) {
        m_hasRef = true;
        m_ref = canonicalizeComponent(rest.substring(hash + 1), false);
        rest = rest.left(hash);
    }
    // The rest stays one opaque text, neither escaped nor split: in "mailto:a?b" the '?' belongs
    // to m_path and m_hasQuery stays false.
    if (!m_hierarchical) {
        m_path = rest;
        m_isValid = true;
        rebuild();
        return;
    }
    int question = rest.find('?');
    if (question >= 0) {
        m_hasQuery = true;
        m_query = canonicalizeComponent(rest.substring(question + 1), true);
        rest = rest.left(question);
    }
    // Done after the query and fragment are cut off, so backslashes in those survive.
    rest = rest.replace('\\', '/');
    String path;
    if (rest.startsWith("//")) {
        rest = rest.substring(2);
        int slash = rest.find('/');
        String authority = slash >= 0 ? rest.left(slash) : rest;
        path = slash >= 0 ? rest.substring(slash) : String("");
        // The last '@' ends the credentials, but the first ':' in them ends the user name, so a
        // password may contain colons.
        int at = authority.reverseFind('@');
        if (at >= 0) {
            m_hasCredentials = true;
            String credentials = authority.left(at);
            authority = authority.substring(at + 1);
            int colon = credentials.find(':');
            m_user = canonicalizeComponent(colon >= 0 ? credentials.left(colon) : credentials, true);
            m_password = colon >= 0 ? canonicalizeComponent(credentials.substring(colon + 1), true) : String("");
        }
        int colon = authority.reverseFind(':');
        // A ']' after the last colon means the colon lies inside an IPv6 literal: "[::1]" has no
        // port, "[::1]:8080" has one.
        if (colon >= 0 && authority.find(']', colon) < 0) {
            String portText = authority.substring(colon + 1);
            authority = authority.left(colon);
            // "host:" with nothing after the colon is accepted as having no port.
            if (!portText.isEmpty()) {
                bool ok = false;
                unsigned port = portText.toUInt(&ok);
                for (unsigned i = 0; i < portText.length(); ++i)
                    ok = ok && portText[i] >= '0' && portText[i] <= '9';
                // The range test must come before the cast to unsigned short, where 65616 would
                // turn into 80.
                if (!ok || port > 65535) {
                    invalidate(input);
                    return;
                }
                if (port != defaultPort(m_protocol)) {
                    m_hasPort = true;
                    m_port = static_cast<unsigned short>(port);
                }
            }
        }
        // The host is not percent-encoded as the other parts are, so characters that cannot stand
        // there make the URL invalid.
        for (unsigned i = 0; i < authority.length(); ++i) {
            UChar c = authority[i];
            if (c <= 0x20 || c == '<' || c == '>' || c == '"') {
                invalidate(input);
                return;
            }
        }
        m_host = authority.lower();
        if (m_host.isEmpty() && m_protocol != "file") {
            invalidate(input);
            return;
        }
    } else {
        if (m_protocol != "file") {
            // "http:/path" with no authority cannot be fetched.
            invalidate(input);
            return;
        }
        path = rest;
    }
    if (path.isEmpty() || path[0] != '/')
        path = "/" + path;
    m_path = removeDotSegments(canonicalizeComponent(path, true));
    m_isValid = true;
    rebuild();
}

void KURL::rebuild()
{
    String s = m_protocol + ":";
    if (m_hierarchical) {
        s.append("//");
        if (m_hasCredentials) {
            s.append(m_user);
            if (!m_password.isEmpty())
                s.append(":" + m_password);
            s.append('@');
        }
        s.append(m_host);
        if (m_hasPort)
            s.append(":" + String::number(m_port));
        s.append(m_path);
        if (m_hasQuery)
            s.append("?" + m_query);
    } else
        s.append(m_path);
    if (m_hasRef)
        s.append("#" + m_ref);
    m_string = s;
}

String KURL::withoutRef() const
{
    if (!m_hasRef)
        return m_string;
    return m_string.left(m_string.length() - m_ref.length() - 1);
}

String KURL::lastPathComponent() const
{
    if (!m_hierarchical)
        return String("");
    // Starts before a trailing slash, so that "/a/b/" yields "b" and not an empty name. A path of
    // just "/" yields an empty string.
    int slash = m_path.reverseFind('/', m_path.length() > 1 && m_path.endsWith("/") ? m_path.length() - 2 : -1);
    String last = m_path.substring(slash + 1);
    return last.endsWith("/") ? last.left(last.length() - 1) : last;
}

String KURL::baseAsString() const
{
    int slash = m_string.find('?') >= 0 ? m_string.reverseFind('/', m_string.find('?')) : m_string.reverseFind('/');
    return slash >= 0 ? m_string.left(slash + 1) : m_string;
}

bool KURL::protocolIs(const char* scheme) const { return m_isValid && m_protocol == scheme; }

String KURL::fileSystemPath() const
{
    if (!isLocalFile())
        return String();
    return decodeURLEscapeSequences(m_path);
}

void KURL::setProtocol(const String& protocol)
{
    m_protocol = protocol.lower();
    rebuild();
    parse(m_string);
}

void KURL::setHost(const String& host)
{
    m_host = host.lower();
    rebuild();
}

void KURL::setPort(unsigned short port)
{
    // Drops the default port just as parse() does; otherwise equal URLs would differ in text.
    m_hasPort = port != defaultPort(m_protocol);
    m_port = m_hasPort ? port : 0;
    rebuild();
}

void KURL::removePort()
{
    m_hasPort = false;
    m_port = 0;
    rebuild();
}

void KURL::setUser(const String& user)
{
    m_user = canonicalizeComponent(user, true);
    // Depends on both parts, so clearing the user keeps the '@' as long as a password remains.
    m_hasCredentials = !m_user.isEmpty() || !m_password.isEmpty();
    rebuild();
}

void KURL::setPass(const String& password)
{
    m_password = canonicalizeComponent(password, true);
    m_hasCredentials = !m_user.isEmpty() || !m_password.isEmpty();
    rebuild();
}

void KURL::setPath(const String& path)
{
    if (!m_hierarchical)
        return;
    String absolute = path.startsWith("/") ? path : "/" + path;
    m_path = removeDotSegments(canonicalizeComponent(absolute, true));
    rebuild();
}

void KURL::setQuery(const String& query)
{
    String text = query.startsWith("?") ? query.substring(1) : query;
    // Null removes the query together with its '?', while an empty string leaves a bare '?'.
    m_hasQuery = !query.isNull();
    m_query = canonicalizeComponent(text, true);
    rebuild();
}

void KURL::setRef(const String& ref)
{
    m_hasRef = !ref.isNull();
    m_ref = canonicalizeComponent(ref, false);
    rebuild();
}

void KURL::removeRef()
{
    m_hasRef = false;
    m_ref = String("");
    rebuild();
}

bool operator==(const KURL& a, const KURL& b) { return a.string() == b.string(); }

bool equalIgnoringRef(const KURL& a, const KURL& b) { return a.withoutRef() == b.withoutRef(); }

const KURL& blankURL()
{
    // Created on the first call and never deleted, so the reference stays valid until the process
    // ends.
    static const KURL* url = [] {
        WTF::ProcessWideAllocationScope scope;
        return new KURL("about:blank");
    }();
    return *url;
}

String decodeURLEscapeSequences(const String& text)
{
    std::string bytes;
    bool escaped = false;
    String result("");
    // Escaped bytes are gathered and converted together, since one character may span several
    // escapes: "%C3%A9" is a single letter. An ordinary character or the end of the text closes
    // the run.
    auto flush = [&]() {
        if (bytes.empty())
            return;
        result.append(String::fromUTF8(bytes.data(), bytes.size()));
        bytes.clear();
    };
    for (unsigned i = 0; i < text.length(); ++i) {
        UChar c = text[i];
        if (c == '%' && i + 2 < text.length() && isASCIIHexDigit(text[i + 1]) && isASCIIHexDigit(text[i + 2])) {
            bytes.push_back(static_cast<char>(toASCIIHexValue(text[i + 1]) * 16 + toASCIIHexValue(text[i + 2])));
            i += 2;
            escaped = true;
            continue;
        }
        flush();
        result.append(c);
    }
    flush();
    (void)escaped;
    return result;
}

// Meant for one component of raw text: '/' and '%' are encoded too, so "%20" would become "%2520".
String encodeWithURLEscapeSequences(const String& text)
{
    CString utf8 = text.utf8();
    String out("");
    for (size_t i = 0; i < utf8.length(); ++i) {
        unsigned char c = utf8.data()[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out.append(static_cast<UChar>(c));
            continue;
        }
        appendEscapedByte(out, c);
    }
    return out;
}

bool portAllowed(const KURL& url)
{
    // Ports of mail and other line protocols that a page must not reach through HTTP.
    static const unsigned short blocked[] = { 1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 77, 79, 87, 95, 101, 102, 103, 104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 139, 143, 179, 389, 465, 512, 513, 514, 515, 526, 530, 531, 532, 540, 556, 563, 587, 601, 636, 993, 995, 2049, 4045, 6000 };
    // parse() has dropped a default port already, so only a port that is kept in the URL is
    // checked.
    if (!url.hasPort())
        return true;
    if (url.protocolIs("ftp") && (url.port() == 21 || url.port() == 22))
        return true;
    for (unsigned short port : blocked) {
        if (url.port() == port)
            return false;
    }
    return true;
}

} // namespace WebCore
