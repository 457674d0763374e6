/*
 * Wraps a String so that names have a type of their own, with queries, comparisons and hashing all
 * forwarded to the wrapped value. There is no shared table of names, so two equal names may be
 * separate objects and must be compared with ==, not by address. Conversion works implicitly both
 * ways, which lets a name be passed wherever a const String& is expected.
 */
#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// A string used as a name (tag, attribute, event type). Compared by value; kept as its own
// type so that names read as names.
class AtomicString {
public:
    AtomicString() = default;
    AtomicString(const char* s)
        : m_string(s)
    {
    }
    AtomicString(const UChar* s, size_t length)
        : m_string(s, length)
    {
    }
    AtomicString(const String& s)
        : m_string(s)
    {
    }

    // The reference points into this object, so it must not outlive it; take a String copy to keep
    // the value beyond a temporary name.
    operator const String&() const { return m_string; }
    const String& string() const { return m_string; }
    bool isNull() const { return m_string.isNull(); }
    bool isEmpty() const { return m_string.isEmpty(); }
    unsigned length() const { return m_string.length(); }
    const UChar* characters() const { return m_string.characters(); }
    UChar operator[](unsigned i) const { return m_string[i]; }
    AtomicString lower() const { return m_string.lower(); }
    CString latin1() const { return m_string.latin1(); }
    CString utf8() const { return m_string.utf8(); }
    bool contains(UChar c) const { return m_string.contains(c); }
    int find(UChar c, int start = 0) const { return m_string.find(c, start); }
    bool startsWith(const String& s, bool caseSensitive = true) const { return m_string.startsWith(s, caseSensitive); }

private:
    String m_string;
};

inline bool operator==(const AtomicString& a, const AtomicString& b) { return a.string() == b.string(); }
inline bool operator==(const AtomicString& a, const String& b) { return a.string() == b; }
inline bool operator==(const String& a, const AtomicString& b) { return a == b.string(); }
// Taking the literal directly avoids building a temporary AtomicString for each comparison.
inline bool operator==(const AtomicString& a, const char* b) { return a.string() == b; }
inline bool operator!=(const AtomicString& a, const AtomicString& b) { return !(a == b); }
inline bool operator!=(const AtomicString& a, const String& b) { return !(a == b); }
inline bool operator!=(const String& a, const AtomicString& b) { return !(a == b); }
inline bool operator!=(const AtomicString& a, const char* b) { return !(a == b); }
inline bool equalIgnoringCase(const AtomicString& a, const char* b) { return equalIgnoringCase(a.string(), b); }
inline String operator+(const AtomicString& a, const char* b) { return a.string() + b; }

// Static initialisers in other source files must not use these, because the order of
// initialisation between files is not fixed.
extern const AtomicString nullAtom;
extern const AtomicString emptyAtom;
extern const AtomicString starAtom;

} // namespace WebCore

namespace std {
template <>
struct hash<WebCore::AtomicString> {
    // Must agree with operator==: equal names need equal hashes, or lookups in HashMap and HashSet
    // would miss them.
    size_t operator()(const WebCore::AtomicString& s) const { return s.string().hash(); }
};
} // namespace std
