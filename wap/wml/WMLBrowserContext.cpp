/*
 * Keeps a frame's WML variables, tests referring addresses against an access domain and path, and
 * replaces variable references in text. Substitution scans the text once; for each reference it
 * splits off the conversion suffix, follows values that are themselves references, and then
 * escapes or unescapes the outcome. Variables must be added before they can be set, and a null
 * string means "no such variable" throughout, so stored values are never null. The access URL
 * serves only as a holder for the host and path that checkAccess compares.
 */
#include "wap/wml/WMLBrowserContext.h"

#include "engine/history/BackForwardList.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/wtf/ASCIICType.h"
#include "engine/wtf/CurrentTime.h"
#include "engine/wtf/UTF8.h"

#include <algorithm>
#include <random>

namespace WebCore {

// No real referrer is ever on this host, so nothing matches before an access element sets one.
static const char placeholderAccessURL[] = "http://access.invalid/";
// References in values ($b whose b is $c ...) are followed this deep; a cycle stops there.
static const int maximumReferenceDepth = 8;

WMLBrowserContext::WMLBrowserContext(Frame* frame, Page* page)
    : m_frame(frame)
    , m_page(page)
    , m_accessURL(placeholderAccessURL)
{
    if (m_frame)
        m_frame->setWMLBrowserContext(this);
}

WMLBrowserContext::~WMLBrowserContext()
{
    // Another context may have been registered with the frame since, and its registration must
    // stay.
    if (m_frame && m_frame->wmlBrowserContext() == this)
        m_frame->setWMLBrowserContext(nullptr);
}

static void destroyContext(WMLBrowserContext* context) { delete context; }

WMLBrowserContext* WMLBrowserContext::ensure(Frame* frame)
{
    if (!frame)
        return nullptr;
    if (WMLBrowserContext* context = frame->wmlBrowserContext())
        return context;
    auto* context = new WMLBrowserContext(frame, frame->page());
    // The constructor has already registered the context, but without a way to destroy it;
    // registering again with destroyContext is what hands ownership to the frame.
    frame->setWMLBrowserContext(context, destroyContext);
    return context;
}

static bool isASCIILetter(UChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static bool isASCIILetterOrDigit(UChar c) { return isASCIILetter(c) || (c >= '0' && c <= '9'); }

static bool isNameStart(UChar c) { return isASCIILetter(c) || c == '_'; }

static bool isNameCharacter(UChar c) { return isASCIILetterOrDigit(c) || c == '_'; }

bool WMLBrowserContext::isValidVariableName(const String& name)
{
    if (name.isEmpty() || !isNameStart(name[0]))
        return false;
    for (unsigned i = 1; i < name.length(); ++i) {
        if (!isNameCharacter(name[i]))
            return false;
    }
    return true;
}

void WMLBrowserContext::addVariable(const String& name, const String& value, Conversion conversion)
{
    // The first definition wins: adding an existing name changes neither its value nor its
    // conversion. Refusing invalid names here keeps them out of the map altogether, as setVariable
    // never creates an entry.
    if (!isValidVariableName(name) || hasVariable(name))
        return;
    Variable& variable = m_variables[name];
    // A null value is stored as empty text, because variable() returns null to say that the name
    // is unknown.
    variable.value = value.isNull() ? String("") : value;
    variable.conversion = conversion;
}

void WMLBrowserContext::setVariable(const String& name, const String& value)
{
    auto it = m_variables.find(name);
    if (it == m_variables.end())
        return;
    it->second.value = value.isNull() ? String("") : value;
}

String WMLBrowserContext::variable(const String& name) const
{
    auto it = m_variables.find(name);
    if (it == m_variables.end())
        return String();
    return it->second.value;
}

void WMLBrowserContext::clearVariables()
{
    for (auto& entry : m_variables)
        entry.second.value = "";
    m_variables.clear();
}

String WMLBrowserContext::generateVariableName()
{
    // Seeded once: names made within one second must still differ.
    static std::mt19937 generator(static_cast<unsigned>(currentTime() * 1000));
    static unsigned long serial = 0;
    // The serial goes up on each call and is mixed in above bit 19, so the number does not rest on
    // the random generator alone. Both are static and therefore shared by all contexts.
    long number = static_cast<long>((generator() & 0x7fffffffUL) ^ (++serial << 20));
    return String::format("@#%%_var_%ld", number);
}

void WMLBrowserContext::clearHistory()
{
    if (!m_page || !m_page->backForwardList())
        return;
    BackForwardList* list = m_page->backForwardList();
    // The reference keeps the current item alive while the list is emptied, so that it can be put
    // back as the sole entry.
    RefPtr<HistoryItem> current = list->currentItem();
    list->clear();
    if (current)
        list->addItem(current);
}

void WMLBrowserContext::newContext()
{
    clearHistory();
    clearVariables();
}

void WMLBrowserContext::historyBack(int steps)
{
    if (m_frame)
        m_frame->loader()->scheduleHistoryNavigation(-steps);
}

void WMLBrowserContext::historyForward(int steps)
{
    if (m_frame)
        m_frame->loader()->scheduleHistoryNavigation(steps);
}

void WMLBrowserContext::addHistoryEntry(const KURL& url)
{
    if (!m_page || !m_page->backForwardList())
        return;
    m_page->backForwardList()->addItem(HistoryItem::create(url.string(), String()));
}

void WMLBrowserContext::setAccessDomain(const String& host)
{
    // An empty domain leaves the earlier one in force, so an empty attribute does not widen or
    // reset the access rule. setAccessPath treats an empty path the same way.
    if (host.isEmpty())
        return;
    m_accessURL.setHost(host);
}

void WMLBrowserContext::setAccessPath(const String& path)
{
    if (path.isEmpty())
        return;
    // A path without a leading slash is taken from the root: "wap" becomes "/wap".
    m_accessURL.setPath(path.startsWith("/") ? path : "/" + path);
}

static Vector<String> pieces(const String& text, UChar separator)
{
    Vector<String> result;
    // Empty pieces are dropped, so leading, trailing and doubled separators do not count: "/a/b/"
    // gives "a" and "b", and "/" gives no pieces at all, which makes it match every path.
    text.split(separator, false, result);
    return result;
}

// The referring host must end with the access domain, label by label.
static bool domainMatches(const String& accessDomain, const String& host)
{
    Vector<String> access = pieces(accessDomain, '.');
    Vector<String> referring = pieces(host, '.');
    if (referring.size() < access.size())
        return false;
    for (size_t i = 1; i <= access.size(); ++i) {
        if (!equalIgnoringCase(access[access.size() - i], referring[referring.size() - i]))
            return false;
    }
    return true;
}

// The referring directory must begin with the access path, segment by segment.
static bool pathMatches(const String& accessPath, const String& path)
{
    Vector<String> access = pieces(accessPath, '/');
    Vector<String> referring = pieces(path, '/');
    if (referring.size() < access.size())
        return false;
    for (size_t i = 0; i < access.size(); ++i) {
        // Unlike host labels, path segments are compared with case: "/wap" does not admit
        // "/WAP/x".
        if (access[i] != referring[i])
            return false;
    }
    return true;
}

// The directory part of a path: a last component with a '.' is a file name and is dropped.
static String directoryPath(const String& path)
{
    // For "/a/b.wml" the last component "b.wml" has a dot, so "/a" is returned; "/a/b" has none
    // there and comes back unchanged.
    String trimmed = path.endsWith("/") ? path.left(path.length() - 1) : path;
    int slash = trimmed.reverseFind('/');
    if (slash < 0)
        return path;
    String last = trimmed.substring(slash + 1);
    if (last.isEmpty() || last.find('.') < 0)
        return path;
    return trimmed.left(slash);
}

bool WMLBrowserContext::checkAccess(const KURL& referrer) const
{
    // A missing or malformed referrer is refused before any comparison.
    if (referrer.isEmpty() || !referrer.isValid())
        return false;
    if (!domainMatches(m_accessURL.host(), referrer.host()))
        return false;
    return pathMatches(m_accessURL.path(), directoryPath(referrer.path()));
}

// Substitution.

static bool isUnreservedByte(unsigned char c)
{
    // Bytes of 0x80 and above are not ASCII letters, so each byte of a multi-byte character is
    // escaped separately. '%' is not in the list either, so text that is already escaped gets
    // escaped again: "%20" becomes "%2520".
    if (isASCIILetterOrDigit(c) || !c)
        return true;
    switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '_':
    case '{':
    case '|':
    case '}':
    case '~':
    case '`':
        return true;
    default:
        return false;
    }
}

static String escapeValue(const String& value)
{
    CString bytes = value.utf8();
    String result;
    for (size_t i = 0; i < bytes.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes.data()[i]);
        if (isUnreservedByte(c)) {
            result.append(static_cast<UChar>(c));
            continue;
        }
        result.append('%');
        result.append(static_cast<UChar>(upperNibbleToASCIIHexDigit(c)));
        result.append(static_cast<UChar>(lowerNibbleToASCIIHexDigit(c)));
    }
    return result;
}

static bool isEscapeAt(const String& text, unsigned i)
{
    return i + 2 < text.length() && text[i] == '%' && isASCIIHexDigit(text[i + 1]) && isASCIIHexDigit(text[i + 2]);
}

static String unescapeValue(const String& value)
{
    String result;
    unsigned i = 0;
    while (i < value.length()) {
        if (!isEscapeAt(value, i)) {
            result.append(value[i++]);
            continue;
        }
        unsigned start = i;
        std::string bytes;
        // Adjacent escapes are gathered before decoding because one UTF-8 character may span
        // several: "%C3%A9" is two bytes but a single character.
        while (isEscapeAt(value, i)) {
            bytes.push_back(static_cast<char>(toASCIIHexValue(value[i + 1]) * 16 + toASCIIHexValue(value[i + 2])));
            i += 3;
        }
        String decoded = String::fromUTF8(bytes.data(), bytes.size());
        // When the bytes decode to nothing, the escapes are kept as they were written rather than
        // lost.
        result.append(decoded.isEmpty() ? value.substring(start, i - start) : decoded);
    }
    return result;
}

static String convertValue(const String& value, WMLBrowserContext::Conversion conversion)
{
    if (conversion == WMLBrowserContext::Escape)
        return escapeValue(value);
    if (conversion == WMLBrowserContext::Unescape)
        return unescapeValue(value);
    return value;
}

// The variable a value "$other" (or "$(other)") refers to; null when it refers to none.
static String referencedName(const String& value)
{
    if (value.length() < 2 || value[0] != '$')
        return String();
    if (value[1] == '(') {
        int close = value.find(')', 2);
        // For "$(b)" close is 3 and the name is "b"; for "$()" close is 2, so there is no name.
        // Text after the reference is ignored, since the whole value is replaced.
        return close > 2 ? value.substring(2, close - 2) : String();
    }
    unsigned end = 1;
    while (end < value.length() && isNameCharacter(value[end]))
        ++end;
    return end > 1 ? value.substring(1, end - 1) : String();
}

// A value that refers to another variable stands for that variable's value, followed as deep
// as the bound allows; a cycle leaves the first value as it is.
static String resolveValue(const WMLBrowserContext* context, const String& name)
{
    String first = context->variable(name);
    if (first.isNull())
        return "";
    Vector<String> seen { name };
    String value = first;
    // With a = "$b", b = "$c" and c = "x", a resolves to "x". With a = "$b" and b = "$a", the
    // second step meets a again and "$b" is returned. Seven references in a row still resolve; an
    // eighth uses up the loop and gives the first value back.
    for (int depth = 0; depth < maximumReferenceDepth; ++depth) {
        String other = referencedName(value);
        if (other.isNull() || !context->hasVariable(other))
            return value;
        if (std::find(seen.begin(), seen.end(), other) != seen.end())
            return first;
        seen.push_back(other);
        value = context->variable(other);
    }
    return first;
}

// Splits a bracketed name from its conversion suffix; the suffix, when known, sets conversion.
static String splitConversion(const String& reference, WMLBrowserContext::Conversion& conversion)
{
    int colon = reference.find(':');
    if (colon < 0)
        return reference;
    String suffix = reference.substring(colon + 1);
    if (suffix == "e" || suffix == "escape")
        conversion = WMLBrowserContext::Escape;
    else if (suffix == "u" || suffix == "unesc")
        conversion = WMLBrowserContext::Unescape;
    else if (suffix == "n" || suffix == "noesc")
        conversion = WMLBrowserContext::NoEscape;
    else
        return reference;
    return reference.left(colon);
}

static String valueOf(const WMLBrowserContext* context, const String& name, WMLBrowserContext::Conversion conversion)
{
    if (!context)
        return "";
    // Conversion comes last, so it applies to the value at the end of a reference chain, not to
    // the reference.
    return convertValue(resolveValue(context, name), conversion);
}

String substituteVariables(const WMLBrowserContext* context, const String& text, WMLBrowserContext::Conversion defaultConversion)
{
    if (text.isNull())
        return String();
    if (text.find('$') < 0)
        return text;
    String result;
    unsigned length = text.length();
    unsigned i = 0;
    while (i < length) {
        UChar c = text[i];
        // A dollar that ends the text cannot start a reference and is copied; testing this first
        // also makes reading text[i + 1] valid below.
        if (c != '$' || i + 1 == length) {
            result.append(c);
            ++i;
            continue;
        }
        UChar next = text[i + 1];
        if (next == '$') {
            result.append('$');
            i += 2;
            continue;
        }
        if (next == '(') {
            int close = text.find(')', i + 2);
            // With no closing bracket only the dollar is copied, and scanning resumes at the
            // bracket as plain text.
            if (close < 0) {
                result.append(c);
                ++i;
                continue;
            }
            // Starts from the caller's default for each reference, so a suffix affects only its
            // own: with n = "a b", "$(n:e)" gives "a%20b" whatever the default.
            WMLBrowserContext::Conversion conversion = defaultConversion;
            String name = splitConversion(text.substring(i + 2, close - i - 2), conversion);
            result.append(valueOf(context, name, conversion));
            i = close + 1;
            continue;
        }
        if (!isNameStart(next)) {
            result.append(c);
            ++i;
            continue;
        }
        unsigned end = i + 1;
        while (end < length && isNameCharacter(text[end]))
            ++end;
        result.append(valueOf(context, text.substring(i + 1, end - i - 1), defaultConversion));
        // Scanning resumes after the reference in the source text, so the inserted value is not
        // itself searched for dollars.
        i = end;
    }
    return result;
}

String substituteVariables(Frame* frame, const String& text, WMLBrowserContext::Conversion defaultConversion)
{
    return substituteVariables(frame ? frame->wmlBrowserContext() : nullptr, text, defaultConversion);
}

} // namespace WebCore
