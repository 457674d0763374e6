#pragma once

#include "engine/wtf/StringImpl.h"

namespace WebCore {

// A run of UTF-16 text to measure or draw, in logical order. The characters are not copied:
// they must outlive the run.
class TextRun {
public:
    TextRun(const UChar* characters, int length, bool rtl = false)
        : m_characters(characters)
        , m_length(length > 0 ? length : 0)
        , m_rtl(rtl)
    {
    }

    UChar operator[](int i) const { return m_characters[i]; }
    const UChar* data(int from) const { return m_characters + from; }
    const UChar* characters() const { return m_characters; }
    int length() const { return m_length; }
    bool rtl() const { return m_rtl; }
    void setRTL(bool rtl) { m_rtl = rtl; }

private:
    const UChar* m_characters;
    int m_length;
    bool m_rtl;
};

} // namespace WebCore
