#pragma once

#include "engine/wtf/RefCounted.h"

#include <string>
#include <unicode/umachine.h>

namespace WebCore {

typedef std::basic_string<UChar, std::char_traits<UChar>, WTF::FastAllocator<UChar>> UCharBuffer;

// Shared UTF-16 storage of String.
class StringImpl : public RefCounted<StringImpl> {
public:
    explicit StringImpl(UCharBuffer&& data)
        : m_data(std::move(data))
    {
    }
    const UCharBuffer& data() const { return m_data; }
    UCharBuffer& mutableData() { return m_data; }

private:
    UCharBuffer m_data;
};

} // namespace WebCore
