/*
 * Turns single header values, and the refresh text of a meta element, into plain values. The
 * functions share no state, and text that does not fit is an ordinary result: the string functions
 * give an empty string, the refresh parser false and the date parser NaN, which needs an isnan
 * test because it compares unequal even to itself.
 */
#include "engine/platform/network/HTTPParsers.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace WebCore {

String extractMIMETypeFromMediaType(const String& mediaType)
{
    // A comma ends the type too, so a combined field such as "text/html, text/plain" gives its
    // first type.
    unsigned end = 0;
    while (end < mediaType.length() && mediaType[end] != ';' && mediaType[end] != ',')
        ++end;
    return mediaType.left(end).stripWhiteSpace().lower();
}

String extractCharsetFromMediaType(const String& mediaType)
{
    int position = 0;
    for (;;) {
        int found = mediaType.find("charset", position, false);
        if (found < 0)
            return String("");
        unsigned i = found + 7;
        // The next search starts behind this word, so a "charset" without "=" is passed over and
        // the loop still moves on.
        position = i;
        while (i < mediaType.length() && mediaType[i] <= ' ')
            ++i;
        if (i >= mediaType.length() || mediaType[i] != '=')
            continue;
        ++i;
        while (i < mediaType.length() && mediaType[i] <= ' ')
            ++i;
        UChar quote = i < mediaType.length() && (mediaType[i] == '"' || mediaType[i] == '\'') ? mediaType[i] : 0;
        if (quote)
            ++i;
        unsigned start = i;
        // Either quote character ends the value, so a missing closing quote is tolerated: the
        // value then runs to ";", white space or the end.
        while (i < mediaType.length() && mediaType[i] != ';' && mediaType[i] > ' ' && mediaType[i] != quote && mediaType[i] != '"' && mediaType[i] != '\'')
            ++i;
        return mediaType.substring(start, i - start);
    }
}

String filenameFromHTTPContentDisposition(const String& value)
{
    WTF::Vector<String> parts;
    value.split(';', parts);
    for (const String& part : parts) {
        String trimmed = part.stripWhiteSpace();
        int equals = trimmed.find('=');
        if (equals < 0)
            continue;
        // The whole name must match, so a "filename*" parameter is passed over.
        if (!equalIgnoringCase(trimmed.left(equals).stripWhiteSpace(), "filename"))
            continue;
        String name = trimmed.substring(equals + 1).stripWhiteSpace();
        if (name.length() >= 2 && (name[0] == '"' || name[0] == '\'') && name[name.length() - 1] == name[0])
            name = name.substring(1, name.length() - 2);
        // A server-given name must not carry a directory.
        int slash = std::max(name.reverseFind('/'), name.reverseFind('\\'));
        // The later of the two separators counts: "a/b\c.txt" becomes "c.txt".
        if (slash >= 0)
            name = name.substring(slash + 1);
        // These two name directories, so they cannot serve as a file name.
        if (name == "." || name == "..")
            return String("");
        return name;
    }
    return String("");
}

// Use delay and url only after true: delay may already be overwritten when a later step fails.
bool parseHTTPRefresh(const String& refresh, bool fromHttpEquivMeta, double& delay, String& url)
{
    unsigned length = refresh.length();
    unsigned pos = 0;
    while (pos < length && refresh[pos] <= ' ')
        ++pos;
    unsigned delayStart = pos;
    while (pos < length && ((refresh[pos] >= '0' && refresh[pos] <= '9') || refresh[pos] == '.'))
        ++pos;
    if (pos == delayStart)
        return false;
    bool ok = false;
    delay = refresh.substring(delayStart, pos - delayStart).toDouble(&ok);
    if (!ok)
        return false;
    while (pos < length && refresh[pos] <= ' ')
        ++pos;
    // A bare delay such as "5" is a valid refresh with a null url.
    if (pos == length) {
        url = String();
        return true;
    }
    // Only the meta form may leave the separator out, as in "5 url=next.html".
    if (refresh[pos] != ';' && refresh[pos] != ',' && !fromHttpEquivMeta)
        return false;
    if (refresh[pos] == ';' || refresh[pos] == ',')
        ++pos;
    while (pos < length && refresh[pos] <= ' ')
        ++pos;
    String rest = refresh.substring(pos);
    // In the meta form, text that merely begins with "url" is itself the address: "5; urls.html"
    // gives "urls.html".
    if (rest.startsWith("url", false)) {
        unsigned i = 3;
        while (i < rest.length() && rest[i] <= ' ')
            ++i;
        if (i < rest.length() && rest[i] == '=') {
            rest = rest.substring(i + 1).stripWhiteSpace();
        } else if (!fromHttpEquivMeta)
            return false;
    }
    if (rest.length() >= 2 && (rest[0] == '"' || rest[0] == '\'')) {
        // For 'next.html' in quotes the closing one is at 10, so 9 characters from index 1 are
        // kept; without a closing quote the rest is taken.
        int close = rest.find(rest[0], 1);
        rest = close > 0 ? rest.substring(1, close - 1) : rest.substring(1);
    }
    url = rest.stripWhiteSpace();
    return true;
}

double parseDate(const String& value)
{
    CString text = value.stripWhiteSpace().latin1();
    struct tm tm;
    // Tried in order. "Sun, 06-Nov-1994 08:49:37" fails the second format, where %y takes only
    // "19", and matches the fourth.
    static const char* formats[] = { "%a, %d %b %Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S", "%a %b %d %H:%M:%S %Y", "%a, %d-%b-%Y %H:%M:%S", "%d %b %Y %H:%M:%S" };
    for (const char* format : formats) {
        // strptime sets only the fields its format names, and a failed attempt may leave some
        // behind.
        std::memset(&tm, 0, sizeof(tm));
        const char* end = strptime(text.data(), format, &tm);
        if (!end)
            continue;
        while (*end == ' ')
            ++end;
        // Only a missing zone or one that means UTC is accepted, since no offset is applied.
        if (*end && std::strncmp(end, "GMT", 3) && std::strncmp(end, "UTC", 3) && std::strncmp(end, "+0000", 5) && *end != 'Z')
            continue;
        // timegm reads the fields as UTC, where mktime would apply the local time zone.
        time_t seconds = timegm(&tm);
        if (seconds == static_cast<time_t>(-1))
            continue;
        return static_cast<double>(seconds);
    }
    return std::nan("");
}

} // namespace WebCore
