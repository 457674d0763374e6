#pragma once

#include <unicode/umachine.h>

namespace WTF {

// Character tests and conversions that look at ASCII only; any other character is left as it
// is, whatever its Unicode properties.

inline bool isASCIIHexDigit(UChar32 c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The value of a hexadecimal digit; c must pass isASCIIHexDigit.
inline int toASCIIHexValue(UChar32 c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The upper-case hexadecimal digits of a byte's high and low four bits, as in "%C3".
inline char upperNibbleToASCIIHexDigit(unsigned char byte) { return "0123456789ABCDEF"[byte >> 4]; }
inline char lowerNibbleToASCIIHexDigit(unsigned char byte) { return "0123456789ABCDEF"[byte & 0xF]; }

inline UChar toASCIILower(UChar c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
inline UChar toASCIIUpper(UChar c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

} // namespace WTF

using WTF::isASCIIHexDigit;
using WTF::lowerNibbleToASCIIHexDigit;
using WTF::toASCIIHexValue;
using WTF::toASCIILower;
using WTF::toASCIIUpper;
using WTF::upperNibbleToASCIIHexDigit;
