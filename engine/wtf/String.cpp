/*
 * Implements String, UTF-16 text whose copies share one StringImpl. Queries and conversions read
 * the characters and length from it, while functions that return text build a new StringImpl or
 * hand back the same one. Members that change a string in place go through mutableBuffer(), which
 * makes sure that this string alone holds a growable buffer, and then call bufferChanged() so that
 * the stored pointer and length match it. truncate() can skip that for characters stored inline.
 * Null and empty are separate states, so many functions test m_impl before anything else.
 */
#include "engine/wtf/String.h"

#include "engine/wtf/ASCIICType.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/UTF8.h"
#include "memory/Allocator.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace WebCore {

// A large string made in a control's instance is tried against the memory first. When the
// memory is not there the out-of-memory state is entered and the creation fails as a failed
// allocation does (std::bad_alloc), instead of giving a string shorter than asked for.
static void precheckCharacters(size_t length)
{
    // Keeps the doubling below from wrapping to a small byte count.
    if (length > SIZE_MAX / 2)
        throw std::bad_alloc();
    size_t bytes = length * 2;
    // Up to 0x7FFFF bytes the memory is not asked about: 262143 characters take 524286 bytes and
    // pass at once, 262144 take 524288 and are checked.
    if (bytes <= 0x7FFFF || WTF::precheckMemory(bytes, true))
        return;
    WMM::Allocator::setOOMState();
    throw std::bad_alloc();
}

// A null pointer gives a null string whatever the length; a valid pointer with length 0 gives an
// empty one.
String::String(const UChar* characters, size_t length)
{
    if (!characters)
        return;
    precheckCharacters(length);
    m_impl = StringImpl::create(characters, length);
}

String::String(const UChar* characters)
{
    if (!characters)
        return;
    size_t length = 0;
    while (characters[length])
        ++length;
    precheckCharacters(length);
    m_impl = StringImpl::create(characters, length);
}

String::String(const char* latin1)
{
    if (!latin1)
        return;
    *this = String(latin1, std::strlen(latin1));
}

String::String(const char* latin1, size_t length)
{
    if (!latin1)
        return;
    precheckCharacters(length);
    // createUninitialized() points characters into the new block, which must be filled before the
    // string is shared.
    UChar* characters = nullptr;
    m_impl = StringImpl::createUninitialized(length, characters);
    // The cast to unsigned char keeps byte 0xE9 as U+00E9; where char is signed, a plain
    // conversion would give 0xFFE9.
    for (size_t i = 0; i < length; ++i)
        characters[i] = static_cast<unsigned char>(latin1[i]);
}

String::String(const std::u16string& text)
    : String(text.data(), text.size())
{
}

// The buffer is moved into the new StringImpl, so its characters are not copied one by one into a
// second block.
String::String(UCharBuffer&& buffer)
    : m_impl(StringImpl::adopt(std::move(buffer)))
{
}

std::u16string String::toU16() const { return m_impl ? std::u16string(characters(), length()) : std::u16string(); }

String String::fromUTF8(const char* text) { return text ? fromUTF8(text, std::strlen(text)) : String(); }

String String::fromUTF8(const char* text, size_t length)
{
    if (!text)
        return String();
    // ICU takes its lengths as int32_t, so longer input gives a null string.
    if (length > INT32_MAX)
        return String();
    // UTF-8 never takes fewer units than UTF-16: the string is made at the byte count.
    UChar* characters = nullptr;
    RefPtr<StringImpl> impl = StringImpl::createUninitialized(length, characters);
    // ASCII, most text, is widened directly; the rest is ICU's from the first other byte.
    size_t ascii = 0;
    // The first byte with its top bit set ends this loop, which is a sequence boundary, so ICU can
    // start there.
    while (ascii < length && !(static_cast<unsigned char>(text[ascii]) & 0x80)) {
        characters[ascii] = static_cast<unsigned char>(text[ascii]);
        ++ascii;
    }
    if (ascii == length)
        return String(std::move(impl));
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Malformed sequences become U+FFFD rather than losing the whole text.
    u_strFromUTF8WithSub(characters + ascii, static_cast<int32_t>(length - ascii), &written, text + ascii, static_cast<int32_t>(length - ascii), 0xFFFD, nullptr, &status);
    // When the output exactly fills the block, ICU has no room for a terminator and reports a
    // warning, which U_FAILURE does not count as an error.
    if (U_FAILURE(status))
        return String();
    // For 100 bytes holding 10 two-byte sequences, total is 90 and the 10 unused units are within
    // the limit of 25, so the block is kept. For 50 two-byte sequences total is 50, and the text
    // is copied.
    size_t total = ascii + written;
    // Text mostly of multi-byte sequences would leave much of the block unused: it is copied.
    if (length - total > length / 4)
        return String(characters, total);
    // Shortening in place is allowed because impl is still the only reference.
    impl->shrinkInline(static_cast<unsigned>(total));
    return String(std::move(impl));
}

String String::number(int n) { return String(std::to_string(n)); }
String String::number(unsigned n) { return String(std::to_string(n)); }
String String::number(long long n) { return String(std::to_string(n)); }
String String::number(unsigned long long n) { return String(std::to_string(n)); }

String String::number(double n)
{
    // The C library's spelling of NaN varies between platforms, so it is fixed here.
    if (std::isnan(n))
        return "NaN";
    char buffer[64];
    // Six significant digits, without trailing zeros: 0.5 gives "0.5" and 1234567 gives
    // "1.23457e+06".
    std::snprintf(buffer, sizeof(buffer), "%.6g", n);
    return String(buffer);
}

// Formats twice, first to measure and then to write. The resulting bytes are widened as Latin-1,
// so UTF-8 passed for %s is not decoded. A formatting error gives a null string.
String String::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring call uses up its argument list, so it gets a copy and args stays fresh for the
    // second call.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        return String();
    }
    // One more than the length, for the terminating zero that vsnprintf writes.
    WTF::Vector<char> buffer(length + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return String(buffer.data(), length);
}

CString String::latin1() const
{
    if (!m_impl)
        return CString();
    std::string out;
    out.reserve(length());
    for (unsigned i = 0; i < length(); ++i) {
        UChar c = characters()[i];
        out.push_back(c > 0xFF ? '?' : static_cast<char>(c));
    }
    return CString(out.data(), out.size());
}

CString String::utf8() const
{
    if (!m_impl)
        return CString();
    // Measured first, then written straight into the result's buffer.
    const UChar* characters = this->characters();
    // Both passes must step through the text alike, since the second one writes without a bounds
    // check. U+00E9 counts 2 bytes, and a surrogate pair counts 4 for its two units.
    size_t length = this->length();
    size_t bytes = 0;
    for (size_t i = 0; i < length;) {
        if (characters[i] < 0x80) {
            ++bytes;
            ++i;
            continue;
        }
        // This call moves i forward, by two for a surrogate pair, so the loop has no step of its
        // own.
        UChar32 c = nextCodePointReplacingUnpairedSurrogates(characters, length, i);
        bytes += U8_LENGTH(c); // a macro: its argument is read more than once
    }
    WTF::Vector<char> out(bytes + 1);
    char* write = out.data();
    for (size_t i = 0; i < length;) {
        if (characters[i] < 0x80) {
            *write++ = static_cast<char>(characters[i++]);
            continue;
        }
        write += encodeUTF8(nextCodePointReplacingUnpairedSurrogates(characters, length, i), write);
    }
    return CString(std::move(out));
}

// A new string of the same length, each character mapped.
template <typename Map>
static String mapCharacters(const String& text, Map map)
{
    if (text.isNull())
        return String();
    UChar* characters = nullptr;
    RefPtr<StringImpl> impl = StringImpl::createUninitialized(text.length(), characters);
    const UChar* source = text.characters();
    for (unsigned i = 0; i < text.length(); ++i)
        characters[i] = map(source[i]);
    return String(std::move(impl));
}

// Maps one unit to one unit, so the length never changes. Surrogates map to themselves, which
// leaves characters outside the basic plane as they are.
String String::lower() const
{
    return mapCharacters(*this, [](UChar c) { return c < 0x80 ? toASCIILower(c) : static_cast<UChar>(u_tolower(c)); });
}

// Simple mapping only: U+00DF stays as it is and does not become "SS".
String String::upper() const
{
    return mapCharacters(*this, [](UChar c) { return c < 0x80 ? toASCIIUpper(c) : static_cast<UChar>(u_toupper(c)); });
}

// U+00A0, the no-break space, is not in this set and therefore survives trimming.
bool isSpaceOrNewline(UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x0B; }

String String::stripWhiteSpace() const
{
    if (!m_impl)
        return String();
    const UChar* data = characters();
    size_t start = 0;
    size_t end = length();
    while (start < end && isSpaceOrNewline(data[start]))
        ++start;
    // Stopping at start keeps the range valid for text that is all white space, which gives an
    // empty string and not a null one.
    while (end > start && isSpaceOrNewline(data[end - 1]))
        --end;
    return String(data + start, end - start);
}

// Each run of white space becomes one space, and runs at either end vanish: "  a \n b " gives "a
// b".
String String::simplifyWhiteSpace() const
{
    if (!m_impl)
        return String();
    UCharBuffer out;
    bool pendingSpace = false;
    for (unsigned i = 0; i < length(); ++i) {
        UChar c = characters()[i];
        if (isSpaceOrNewline(c)) {
            // A space is only remembered once something has been written, which drops the leading
            // run. It is written before the next visible character, so a trailing run is never
            // written.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out.push_back(' ');
        pendingSpace = false;
        out.push_back(c);
    }
    return String(std::move(out));
}

String String::substring(unsigned position, unsigned length) const
{
    if (!m_impl)
        return String();
    unsigned total = this->length();
    // A position at or past the end gives an empty string, while a null string stays null.
    if (position >= total)
        return String("");
    // Compared with what remains, because position + length could wrap: the default length is
    // UINT32_MAX.
    if (length > total - position)
        length = total - position;
    return String(characters() + position, length);
}

// For "abcde" and a count of 2 this is substring(3), "de". A count that covers the text returns
// the same shared string.
String String::right(unsigned count) const
{
    unsigned total = length();
    return count >= total ? *this : substring(total - count);
}

String String::replace(UChar from, UChar to) const
{
    return mapCharacters(*this, [from, to](UChar c) { return c == from ? to : c; });
}

// Replaces matches from left to right without overlap: in "aaa", replacing "aa" with "b" gives
// "ba".
String String::replace(const String& from, const String& to) const
{
    // An empty pattern would match at every position without moving start forward, and the loop
    // would not end.
    if (!m_impl || from.isEmpty())
        return *this;
    String result("");
    int start = 0;
    for (;;) {
        int found = find(from, start);
        if (found < 0)
            break;
        result.append(substring(start, found - start));
        result.append(to);
        // The search resumes after the match in the source text, so inserted text is not searched
        // again.
        start = found + from.length();
    }
    result.append(substring(start));
    return result;
}

String String::removeCharacters(bool (*shouldRemove)(UChar)) const
{
    if (!m_impl)
        return String();
    UCharBuffer out;
    for (unsigned i = 0; i < length(); ++i) {
        UChar c = characters()[i];
        if (!shouldRemove(c))
            out.push_back(c);
    }
    return String(std::move(out));
}

// Folds one unit at a time, so equality ignoring case does not match a character with a longer
// expansion.
static inline UChar foldCase(UChar c) { return c < 0x80 ? toASCIILower(c) : static_cast<UChar>(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

// The caller has checked that both ranges hold length units. With length 0 neither pointer is
// read, so null strings may be passed.
static bool matchesAt(const UChar* text, const UChar* pattern, unsigned length, bool caseSensitive)
{
    for (unsigned i = 0; i < length; ++i) {
        if (caseSensitive ? text[i] != pattern[i] : foldCase(text[i]) != foldCase(pattern[i]))
            return false;
    }
    return true;
}

// An empty or null prefix matches any string, including a null one.
bool String::startsWith(const String& prefix, bool caseSensitive) const
{
    if (prefix.length() > length())
        return false;
    return matchesAt(characters(), prefix.characters(), prefix.length(), caseSensitive);
}

bool String::endsWith(const String& suffix, bool caseSensitive) const
{
    if (suffix.length() > length())
        return false;
    return matchesAt(characters() + length() - suffix.length(), suffix.characters(), suffix.length(), caseSensitive);
}

int String::find(UChar c, int start) const
{
    if (start < 0)
        start = 0;
    for (unsigned i = start; i < length(); ++i) {
        if (characters()[i] == c)
            return i;
    }
    return -1;
}

// Finds the first match at or after start; a negative start counts as 0. An empty pattern matches
// at start itself, up to and including the end: in "abc" start 3 gives 3 and start 4 gives -1.
int String::find(const String& pattern, int start, bool caseSensitive) const
{
    if (start < 0)
        start = 0;
    unsigned patternLength = pattern.length();
    // The first test must come first, or length() - start could wrap.
    if (static_cast<unsigned>(start) > length() || patternLength > length() - start)
        return -1;
    if (!patternLength)
        return start;
    for (unsigned i = start; i + patternLength <= length(); ++i) {
        if (matchesAt(characters() + i, pattern.characters(), patternLength, caseSensitive))
            return i;
    }
    return -1;
}

// Searches backwards from start, or from the last character when start is negative or past the
// end. In "a.b.c" a '.' is found at 3, and with start 2 at 1.
int String::reverseFind(UChar c, int start) const
{
    if (isEmpty())
        return -1;
    int i = start < 0 || static_cast<unsigned>(start) >= length() ? length() - 1 : start;
    for (; i >= 0; --i) {
        if (characters()[i] == c)
            return i;
    }
    return -1;
}

// Here start is the highest index at which a match may begin: for "ab" in "abab" the default gives
// 2, and start 1 gives 0.
int String::reverseFind(const String& pattern, int start) const
{
    unsigned patternLength = pattern.length();
    if (patternLength > length())
        return -1;
    int last = length() - patternLength;
    int i = start < 0 || start > last ? last : start;
    for (; i >= 0; --i) {
        if (matchesAt(characters() + i, pattern.characters(), patternLength, true))
            return i;
    }
    return -1;
}

// "a,,b" splits into "a" and "b", or into "a", "" and "b" when empty entries are allowed. An empty
// string then gives one entry. The string being split must not be an element of result, which is
// cleared first.
void String::split(UChar separator, bool allowEmptyEntries, WTF::Vector<String>& result) const
{
    result.clear();
    unsigned start = 0;
    // Runs one step past the last character, so that the end of the text closes the final piece.
    for (unsigned i = 0; i <= length(); ++i) {
        if (i < length() && characters()[i] != separator)
            continue;
        if (allowEmptyEntries || i > start)
            result.push_back(substring(start, i - start));
        start = i + 1;
    }
}

// A string changes its own buffer while it holds it alone; else it takes a copy to change.
UCharBuffer& String::mutableBuffer()
{
    // A new buffer is needed for a null string, for shared storage and for inline characters. The
    // copy is complete before m_impl lets go of the old storage. Pointers taken earlier from
    // characters() may be stale afterwards.
    if (!m_impl || !m_impl->hasOneRef() || !m_impl->hasBuffer())
        m_impl = StringImpl::adopt(m_impl ? UCharBuffer(characters(), length()) : UCharBuffer());
    return m_impl->buffer();
}

void String::append(const String& s)
{
    // Appending a null string changes nothing, whereas appending an empty one turns a null string
    // into an empty one.
    if (s.isNull())
        return;
    mutableBuffer().append(s.characters(), s.length());
    m_impl->bufferChanged();
}

void String::append(UChar c)
{
    mutableBuffer().push_back(c);
    m_impl->bufferChanged();
}

void String::append(const UChar* text, unsigned length)
{
    mutableBuffer().append(text, length);
    m_impl->bufferChanged();
}

void String::insert(const String& s, unsigned position)
{
    UCharBuffer& buffer = mutableBuffer();
    // A position past the end appends, as the buffer's own insert would throw for it.
    if (position > buffer.size())
        position = buffer.size();
    if (!s.isEmpty())
        buffer.insert(position, s.characters(), s.length());
    m_impl->bufferChanged();
}

// A position past the end does nothing, and a count that reaches too far is cut at the end by
// erase().
void String::remove(unsigned position, unsigned count)
{
    if (position >= length())
        return;
    mutableBuffer().erase(position, count);
    m_impl->bufferChanged();
}

void String::truncate(unsigned newLength)
{
    // Also returns for a null string, whose length is 0, so m_impl is set from here on.
    if (newLength >= length())
        return;
    // Sole inline storage just gets a smaller length, with no allocation.
    if (m_impl->hasOneRef() && !m_impl->hasBuffer()) {
        m_impl->shrinkInline(newLength);
        return;
    }
    mutableBuffer().resize(newLength);
    m_impl->bufferChanged();
}

// Accepts white space, one sign, digits and more white space; allowTrailing lets anything follow
// the digits. The sign must touch the digits, so "- 5" fails. value is written only on success.
static bool parseInteger(const String& s, bool allowTrailing, long long& value)
{
    unsigned i = 0;
    unsigned n = s.length();
    while (i < n && isSpaceOrNewline(s[i]))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    unsigned digitsStart = i;
    unsigned long long magnitude = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > (1ULL << 62))
            return false;
    }
    // A sign alone, or text without a leading digit, is not a number.
    if (i == digitsStart)
        return false;
    unsigned end = i;
    while (i < n && isSpaceOrNewline(s[i]))
        ++i;
    if (!allowTrailing && i != n)
        return false;
    (void)end;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

// A failure returns 0, the same as the text "0"; only ok tells them apart.
long long String::toInt64(bool* ok) const
{
    long long value = 0;
    bool parsed = parseInteger(*this, false, value);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

int String::toInt(bool* ok) const
{
    bool parsed = false;
    long long value = toInt64(&parsed);
    // "2147483648" parses as a long long but is one above INT32_MAX, so it fails and gives 0.
    if (parsed && (value > INT32_MAX || value < INT32_MIN))
        parsed = false;
    if (ok)
        *ok = parsed;
    return parsed ? static_cast<int>(value) : 0;
}

int String::toIntPrefix(bool* ok) const
{
    long long value = 0;
    bool parsed = parseInteger(*this, true, value) && value <= INT32_MAX && value >= INT32_MIN;
    if (ok)
        *ok = parsed;
    return parsed ? static_cast<int>(value) : 0;
}

unsigned String::toUInt(bool* ok) const
{
    bool parsed = false;
    long long value = toInt64(&parsed);
    // A negative number is refused and not wrapped: "-1" gives 0 with ok false, while "4294967295"
    // passes.
    if (parsed && (value < 0 || value > UINT32_MAX))
        parsed = false;
    if (ok)
        *ok = parsed;
    return parsed ? static_cast<unsigned>(value) : 0;
}

// Accepts what strtod does, such as "1e3" for 1000. A character above 0xFF becomes '?' in
// latin1(), which stops the parse.
double String::toDouble(bool* ok) const
{
    CString text = stripWhiteSpace().latin1();
    char* end = nullptr;
    double value = std::strtod(text.data(), &end);
    // The whole text has to be consumed, so "1.5px" fails, and so does an empty text.
    bool parsed = text.length() && end == text.data() + text.length();
    if (ok)
        *ok = parsed;
    return parsed ? value : 0.0;
}

bool String::isAllASCII() const
{
    for (unsigned i = 0; i < length(); ++i) {
        if (characters()[i] > 0x7F)
            return false;
    }
    return true;
}

// Depends on the characters alone, not on how they are stored. Null and empty give the same value
// although they compare unequal. The arithmetic wraps at the width of size_t, so values differ
// between 32-bit and 64-bit builds.
size_t String::hash() const
{
    size_t h = 2166136261u;
    for (unsigned i = 0; i < length(); ++i)
        h = (h ^ characters()[i]) * 16777619u;
    return h;
}

bool operator==(const String& a, const String& b)
{
    if (a.impl() == b.impl())
        return true; // the same characters, or both null: shared names compare at once
    // Keeps null apart from empty; the length test below would take them as equal.
    if (a.isNull() != b.isNull())
        return false;
    if (a.length() != b.length())
        return false;
    return !a.length() || !std::char_traits<UChar>::compare(a.characters(), b.characters(), a.length());
}

// Compares against Latin-1 bytes. A null pointer equals only a null string, but "" equals both an
// empty and a null one.
bool operator==(const String& a, const char* b)
{
    if (!b)
        return a.isNull();
    size_t length = std::strlen(b);
    if (length != a.length())
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (a[i] != static_cast<unsigned char>(b[i]))
            return false;
    }
    return true;
}

// Orders by unit value, not by language: "Z" comes before "a", and a prefix before the longer
// text. Null and empty rank as equivalent.
bool operator<(const String& a, const String& b)
{
    unsigned n = std::min(a.length(), b.length());
    for (unsigned i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return a.length() < b.length();
}

String operator+(const String& a, const String& b)
{
    // Starting from an empty string makes the result non-null even when both sides are null.
    // Otherwise it shares the storage of a until append() takes a copy.
    String result = a.isNull() ? String("") : a;
    result.append(b);
    return result;
}

String operator+(const String& a, const char* b) { return a + String(b); }
String operator+(const char* a, const String& b) { return String(a) + b; }

String operator+(const String& a, UChar c)
{
    String result = a;
    result.append(c);
    return result;
}

// Null and empty count as equal here, unlike in operator==.
bool equalIgnoringCase(const String& a, const String& b)
{
    if (a.length() != b.length())
        return false;
    return matchesAt(a.characters(), b.characters(), a.length(), false);
}

bool equalIgnoringCase(const String& a, const char* b) { return equalIgnoringCase(a, String(b)); }

// The temporary from utf8() lives until the whole expression ends, so its data stays valid while
// it is written.
std::ostream& operator<<(std::ostream& stream, const String& s) { return stream << (s.isNull() ? "(null)" : s.utf8().data()); }

} // namespace WebCore
