/*
 * Declares the engine's text type, a single reference to a shared StringImpl, so copying a String
 * only raises a count. Functions marked const leave the text alone and return new or shared
 * strings; append, insert, remove and truncate change this string only, after separating it from
 * other holders. Indexes and lengths count UTF-16 units, so a character outside the basic plane
 * takes two. The helpers at the end let strings be compared, joined, printed and used as hash
 * keys.
 */
#pragma once

#include "engine/wtf/CString.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/StringImpl.h"
#include "engine/wtf/Vector.h"

#include <functional>
#include <string>

namespace WebCore {

// UTF-16 text with value semantics over shared storage. A null string differs from an empty one.
class String {
public:
    // Makes a null string, with no storage behind it.
    String() = default;
    // Copies the characters, so the source need not outlive the string.
    String(const UChar* characters, size_t length);
    String(const UChar* zeroTerminated);
    String(const char* latin1); // bytes taken as Latin-1
    String(const char* latin1, size_t length);
    String(const std::string& latin1)
        : String(latin1.data(), latin1.size())
    {
    }
    String(const std::u16string&);
    // Explicit, since it empties the caller's buffer. The text stays in a growable buffer, so
    // later appends by a sole holder extend it in place.
    explicit String(UCharBuffer&&);
    // Takes over the reference without touching the count; a null pointer gives a null string.
    String(RefPtr<StringImpl>&& impl)
        : m_impl(std::move(impl))
    {
    }

    // Decodes UTF-8, whereas the const char* constructors widen each byte: the two bytes C3 A9
    // give one character here and two there.
    static String fromUTF8(const char*, size_t length);
    static String fromUTF8(const char*);
    static String number(int);
    static String number(unsigned);
    static String number(long long);
    static String number(unsigned long long);
    static String number(long n) { return number(static_cast<long long>(n)); }
    static String number(unsigned long n) { return number(static_cast<unsigned long long>(n)); }
    static String number(double);
    static String format(const char*, ...) __attribute__((format(printf, 1, 2)));

    bool isNull() const { return !m_impl; }
    // True for null as well as empty; isNull() tells them apart.
    bool isEmpty() const { return !m_impl || !m_impl->length(); }
    unsigned length() const { return m_impl ? m_impl->length() : 0; }
    // Not zero-terminated, so always use it together with length(). Null for a null string, and
    // valid only until the string is changed or released.
    const UChar* characters() const { return m_impl ? m_impl->characters() : nullptr; }
    // An index past the end reads as 0, so a scanner may look one character ahead without a length
    // test.
    UChar operator[](unsigned index) const { return index < length() ? m_impl->characters()[index] : 0; }
    UChar characterAt(unsigned index) const { return (*this)[index]; }
    StringImpl* impl() const { return m_impl.get(); }
    std::u16string toU16() const;

    CString latin1() const; // characters above 0xFF become '?'
    CString utf8() const;
    std::string utf8String() const { return utf8().toStdString(); }
    std::string ascii() const { return latin1().toStdString(); }

    String lower() const; // ASCII and Unicode simple case mapping
    String upper() const;
    String stripWhiteSpace() const;
    String simplifyWhiteSpace() const;
    // The default length means the rest of the text, as it is cut to what remains after position.
    String substring(unsigned position, unsigned length = UINT32_MAX) const;
    String left(unsigned length) const { return substring(0, length); }
    String right(unsigned length) const;
    String replace(UChar from, UChar to) const;
    String replace(const String& from, const String& to) const;
    String removeCharacters(bool (*shouldRemove)(UChar)) const;

    bool startsWith(const String&, bool caseSensitive = true) const;
    bool endsWith(const String&, bool caseSensitive = true) const;
    // An empty pattern is found at 0, so this is true for it even on a null string.
    bool contains(const String& s, bool caseSensitive = true) const { return find(s, 0, caseSensitive) != -1; }
    bool contains(UChar c) const { return find(c) != -1; }
    int find(UChar, int start = 0) const;
    int find(const String&, int start = 0, bool caseSensitive = true) const;
    // Builds a temporary String from Latin-1 bytes on each call.
    int find(const char* s, int start = 0, bool caseSensitive = true) const { return find(String(s), start, caseSensitive); }
    // The default start of -1 searches from the end.
    int reverseFind(UChar, int start = -1) const;
    int reverseFind(const String&, int start = -1) const;
    void split(UChar separator, bool allowEmptyEntries, WTF::Vector<String>& result) const;
    // Drops empty entries.
    void split(UChar separator, WTF::Vector<String>& result) const { split(separator, false, result); }

    void append(const String&);
    void append(UChar);
    void append(const UChar*, unsigned length);
    void insert(const String&, unsigned position);
    void remove(unsigned position, unsigned length = 1);
    void truncate(unsigned length);

    // ok may be null. These conversions return 0 on failure and reject trailing text other than
    // white space.
    int toInt(bool* ok = nullptr) const;
    unsigned toUInt(bool* ok = nullptr) const;
    long long toInt64(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    // Leading integer of the text, ignoring what follows ("12px" gives 12).
    int toIntPrefix(bool* ok = nullptr) const;

    bool isAllASCII() const;
    size_t hash() const;

private:
    // After any change through this buffer, m_impl->bufferChanged() has to run, or length() and
    // characters() keep describing the old text.
    UCharBuffer& mutableBuffer();
    RefPtr<StringImpl> m_impl;
};

bool operator==(const String&, const String&);
bool operator==(const String&, const char*);
inline bool operator==(const char* a, const String& b) { return b == a; }
inline bool operator!=(const String& a, const String& b) { return !(a == b); }
inline bool operator!=(const String& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const String& b) { return !(b == a); }
bool operator<(const String&, const String&);
String operator+(const String&, const String&);
String operator+(const String&, const char*);
String operator+(const char*, const String&);
String operator+(const String&, UChar);
bool equalIgnoringCase(const String&, const String&);
bool equalIgnoringCase(const String&, const char*);
bool isSpaceOrNewline(UChar);

struct StringHash {
    size_t operator()(const String& s) const { return s.hash(); }
};
// Hashes a lowercased copy, so "ID" and "id" give the same value at the cost of an allocation per
// lookup.
struct CaseFoldingHash {
    size_t operator()(const String& s) const { return s.lower().hash(); }
};
struct CaseFoldingEqual {
    bool operator()(const String& a, const String& b) const { return equalIgnoringCase(a, b); }
};

// Printable form for test failure messages.
std::ostream& operator<<(std::ostream&, const String&);

} // namespace WebCore

namespace std {
// Lets String be a key in std::unordered_map and std::unordered_set without naming a hasher.
template <>
struct hash<WebCore::String> {
    size_t operator()(const WebCore::String& s) const { return s.hash(); }
};
} // namespace std
