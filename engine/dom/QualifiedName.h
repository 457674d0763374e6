#pragma once

#include "engine/wtf/AtomicString.h"

namespace WebCore {

// A name with its prefix and namespace, as elements and attributes carry it.
class QualifiedName {
public:
    QualifiedName() = default;
    QualifiedName(const AtomicString& prefix, const AtomicString& localName, const AtomicString& namespaceURI)
        : m_prefix(prefix)
        , m_localName(localName)
        , m_namespace(namespaceURI)
    {
    }

    const AtomicString& prefix() const { return m_prefix; }
    const AtomicString& localName() const { return m_localName; }
    const AtomicString& namespaceURI() const { return m_namespace; }
    void setPrefix(const AtomicString& prefix) { m_prefix = prefix; }
    String toString() const { return m_prefix.isEmpty() ? m_localName.string() : m_prefix + ":" + m_localName.string(); }
    // Same local name and namespace; the prefix does not count.
    bool matches(const QualifiedName& o) const { return m_localName == o.m_localName && m_namespace == o.m_namespace; }

private:
    AtomicString m_prefix;
    AtomicString m_localName;
    AtomicString m_namespace;
};

inline bool operator==(const QualifiedName& a, const QualifiedName& b) { return a.matches(b) && a.prefix() == b.prefix(); }
inline bool operator!=(const QualifiedName& a, const QualifiedName& b) { return !(a == b); }

extern const QualifiedName anyName;

} // namespace WebCore
