#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// Turns a binary deck into XML text with libwbxml2. The library converts only UTF-8 and
// US-ASCII decks; for decks in another charset (gateways send ISO-8859-1) the header is
// relabelled UTF-8 so the library passes the string bytes through unchanged, and the result
// is decoded with the deck's real charset.
class WBXMLDecoder {
public:
    // Null with error set when the deck cannot be read.
    static String toXML(const char* data, size_t length, String& error);
    // Checks the structure of a binary WML deck before libwbxml2 sees it: the library trusts
    // its input and crashes on some malformed streams. False with error set when the deck is
    // not a well-formed WML deck.
    static bool validate(const unsigned char*, size_t, String& error);
    static constexpr unsigned maximumNestingDepth = 256;
    // The charset name of an IANA MIBenum, or null when unknown.
    static const char* charsetName(uint32_t mibEnum);
};

} // namespace WebCore
