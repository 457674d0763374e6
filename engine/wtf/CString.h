#pragma once

#include "engine/wtf/Vector.h"

#include <cstring>
#include <string>

namespace WebCore {

// An 8-bit string with a terminating zero, the result of latin1() and utf8().
class CString {
public:
    CString() = default;
    CString(const char* text)
        : CString(text, text ? std::strlen(text) : 0)
    {
    }
    CString(const char* text, size_t length)
    {
        if (!text)
            return;
        m_buffer.assign(text, text + length);
        m_buffer.push_back('\0');
    }
    // Takes the bytes as they are; the last one is the terminating zero.
    explicit CString(WTF::Vector<char>&& terminated)
        : m_buffer(std::move(terminated))
    {
    }

    const char* data() const { return m_buffer.empty() ? "" : m_buffer.data(); }
    size_t length() const { return m_buffer.empty() ? 0 : m_buffer.size() - 1; }
    bool isNull() const { return m_buffer.empty(); }
    std::string toStdString() const { return std::string(data(), length()); }

private:
    WTF::Vector<char> m_buffer;
};

inline bool operator==(const CString& a, const CString& b) { return a.length() == b.length() && !std::memcmp(a.data(), b.data(), a.length()); }
inline bool operator==(const CString& a, const char* b) { return !std::strcmp(a.data(), b ? b : ""); }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }

} // namespace WebCore
