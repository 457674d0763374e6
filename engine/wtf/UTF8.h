#pragma once

#include <cstddef>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace WTF {

// Reads the code point at index of a UTF-16 text and moves index past it. An unpaired
// surrogate reads as U+FFFD, so that what is encoded from it is well-formed UTF-8.
inline UChar32 nextCodePointReplacingUnpairedSurrogates(const UChar* characters, size_t length, size_t& index)
{
    UChar32 c;
    U16_NEXT(characters, index, length, c);
    return U_IS_SURROGATE(c) ? 0xFFFD : c;
}

// Writes the UTF-8 bytes of a code point that is not a surrogate into bytes, which has room for
// four, and returns how many were written.
inline unsigned encodeUTF8(UChar32 codePoint, char* bytes)
{
    unsigned length = 0;
    U8_APPEND_UNSAFE(bytes, length, codePoint);
    return length;
}

} // namespace WTF

using WTF::encodeUTF8;
using WTF::nextCodePointReplacingUnpairedSurrogates;
