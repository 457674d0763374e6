/*
 * Turns a binary WML deck into XML text with libwbxml2. The deck is first walked token by token in
 * validate, which checks lengths, string table references and nesting, so the converter is called
 * just for decks that passed. After that toXML reads the header again to find the charset, may
 * rewrite that field in a copy of the deck, converts the copy and decodes the output. Failure
 * gives a null String and a message in error.
 */
#include "engine/dom/WBXMLDecoder.h"

#include "engine/platform/text/TextEncoding.h"
#include "engine/wtf/Vector.h"

#include <cstring>
#include <wbxml/wbxml.h>

extern "C" {
// Exported by libwbxml2 but missing from its installed headers.
void wbxml_free(void*);
}

namespace WebCore {

static const uint32_t mibUTF8 = 106;
static const uint32_t mibUSASCII = 3;

// Reads a multi-byte unsigned integer; false when it runs off the end or overflows.
static bool readMultiByteInteger(const unsigned char* data, size_t length, size_t& position, uint32_t& value)
{
    value = 0;
    // Seven bits come from each byte, so five bytes are enough for 32 bits; a fifth byte that
    // still has its high bit set fails.
    for (int i = 0; i < 5; ++i) {
        if (position >= length)
            return false;
        unsigned char byte = data[position++];
        // The bytes 0x81 0x20 give 1, then (1 << 7) | 0x20 = 160.
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Answers null for a number that is not listed, which toXML reports as an unsupported charset.
const char* WBXMLDecoder::charsetName(uint32_t mibEnum)
{
    static const struct {
        uint32_t mib;
        const char* name;
    } charsets[] = {
        { 3, "US-ASCII" },
        { 4, "ISO-8859-1" },
        { 5, "ISO-8859-2" },
        { 6, "ISO-8859-3" },
        { 7, "ISO-8859-4" },
        { 8, "ISO-8859-5" },
        { 9, "ISO-8859-6" },
        { 10, "ISO-8859-7" },
        { 11, "ISO-8859-8" },
        { 12, "ISO-8859-9" },
        { 13, "ISO-8859-10" },
        { 17, "Shift_JIS" },
        { 18, "EUC-JP" },
        { 36, "KS_C_5601-1987" },
        { 38, "EUC-KR" },
        { 106, "UTF-8" },
        { 109, "ISO-8859-13" },
        { 110, "ISO-8859-14" },
        { 111, "ISO-8859-15" },
        { 113, "GBK" },
        { 114, "GB18030" },
        { 2025, "GB2312" },
        { 2026, "Big5" },
        { 2084, "KOI8-R" },
        { 2250, "windows-1250" },
        { 2251, "windows-1251" },
        { 2252, "windows-1252" },
        { 2253, "windows-1253" },
        { 2254, "windows-1254" },
        { 2255, "windows-1255" },
        { 2256, "windows-1256" },
        { 2257, "windows-1257" },
        { 2258, "windows-1258" },
    };
    for (const auto& entry : charsets) {
        if (entry.mib == mibEnum)
            return entry.name;
    }
    return nullptr;
}

// Reads a zero-terminated inline string; false when it runs off the end.
static bool skipInlineString(const unsigned char* data, size_t length, size_t& position)
{
    const void* end = position < length ? std::memchr(data + position, 0, length - position) : nullptr;
    if (!end)
        return false;
    // Moves past the terminator, so an empty string still takes one byte.
    position = static_cast<const unsigned char*>(end) - data + 1;
    return true;
}

bool WBXMLDecoder::validate(const unsigned char* data, size_t length, String& error)
{
    size_t position = 0;
    // The position is captured by reference, so the message names the place reached when the check
    // failed: a bad version byte, already read, is reported at byte 1.
    auto fail = [&](const char* message) {
        error = String::format("%s at byte %zu", message, position);
        return false;
    };
    if (length < 4)
        return fail("deck too short");
    unsigned char version = data[position++];
    if (version > 3)
        return fail("unknown WBXML version");
    uint32_t publicId = 0;
    uint32_t publicIdIndex = 0;
    if (!readMultiByteInteger(data, length, position, publicId))
        return fail("bad public id");
    // A public id of 0 means that a second integer follows, the offset of the id's name in the
    // string table. That offset can be checked only once the table's length is known, further
    // down.
    if (!publicId && !readMultiByteInteger(data, length, position, publicIdIndex))
        return fail("bad public id");
    uint32_t charset = 0;
    if (version >= 1 && !readMultiByteInteger(data, length, position, charset))
        return fail("bad charset");
    uint32_t tableLength = 0;
    // Comparing with length - position cannot wrap, since position never passes length, whereas
    // adding a huge tableLength to position could.
    if (!readMultiByteInteger(data, length, position, tableLength) || tableLength > length - position)
        return fail("bad string table");
    const unsigned char* table = data + position;
    position += tableLength;
    // WML 1.0 to 1.3 by number, or by name in the string table.
    bool wml = publicId == 0x02 || publicId == 0x04 || publicId == 0x09 || publicId == 0x0A;
    if (!publicId) {
        if (publicIdIndex >= tableLength)
            return fail("bad public id");
        const char* name = reinterpret_cast<const char*>(table + publicIdIndex);
        size_t room = tableLength - publicIdIndex;
        // The prefix is 20 characters long. The comparison stops at the end of the table, so a
        // name cut short there could match on its few characters; the test on room refuses it.
        wml = !strncmp(name, "-//WAPFORUM//DTD WML", std::min<size_t>(room, 20)) && room >= 20;
    }
    if (!wml)
        return fail("not a WML deck");

    // Counts the open elements that have content; an element without content gets no END of its
    // own and is not counted.
    unsigned depth = 0;
    bool sawRoot = false;
    bool inAttributes = false;
    bool elementPending = false; // the start tag whose attributes are being read has content
    while (position < length) {
        unsigned char token = data[position++];
        uint32_t value = 0;
        switch (token) {
        case 0x00: // SWITCH_PAGE: WML has one code page
            if (position >= length || data[position++])
                return fail("unknown code page");
            continue;
        case 0x01: // END
            // An END closes the attribute list if one is open, else the innermost element. For a
            // root token 0xC5 (attributes and content) the first END raises depth to 1 and the
            // second brings it back to 0, which ends the deck.
            if (inAttributes) {
                inAttributes = false;
                if (elementPending)
                    ++depth;
                if (depth > maximumNestingDepth)
                    return fail("elements nested too deeply");
                // Still 0 here means a root with attributes but no content: nothing more may
                // follow.
                if (!depth)
                    goto done;
                continue;
            }
            if (!depth)
                return fail("unbalanced end");
            if (!--depth)
                goto done;
            continue;
        case 0x02: // ENTITY
            if (!readMultiByteInteger(data, length, position, value) || value > 0x10FFFF)
                return fail("bad entity");
            continue;
        case 0x03: // STR_I
        case 0x40: // EXT_I_0..2
        case 0x41:
        case 0x42:
            if (!skipInlineString(data, length, position))
                return fail("unterminated string");
            continue;
        case 0x83: // STR_T
        case 0x80: // EXT_T_0..2
        case 0x81:
        case 0x82:
            if (!readMultiByteInteger(data, length, position, value) || value >= tableLength)
                return fail("bad string table reference");
            continue;
        case 0x43: // PI
            return fail("processing instruction");
        case 0xC0: // EXT_0..2
        case 0xC1:
        case 0xC2:
            continue;
        case 0xC3: // OPAQUE
            // The length is checked before position moves, which keeps position within the deck
            // for the subtractions above.
            if (!readMultiByteInteger(data, length, position, value) || value > length - position)
                return fail("bad opaque data");
            position += value;
            continue;
        case 0x04: // LITERAL, LITERAL_C, LITERAL_A, LITERAL_AC: a name from the string table
        case 0x44:
        case 0x84:
        case 0xC4:
            // The name's offset is consumed here, then the token goes on to the tag code below:
            // its two high bits mean the same as on any tag, so 0x44 has content, 0x84 attributes
            // and 0xC4 both.
            if (!readMultiByteInteger(data, length, position, value) || value >= tableLength)
                return fail("bad string table reference");
            break;
        default:
            break;
        }
        // Within an attribute list the high bits are part of the token's code, not the attribute
        // and content flags, so the tag code must not see it.
        if (inAttributes)
            continue; // attribute start or value token
        if (depth == 0 && sawRoot)
            return fail("data after the deck");
        sawRoot = true;
        bool hasAttributes = token & 0x80;
        bool hasContent = token & 0x40;
        // The element is not counted yet: its content starts after the END of the attributes,
        // where elementPending is looked at.
        if (hasAttributes) {
            inAttributes = true;
            elementPending = hasContent;
            continue;
        }
        // A depth equal to the maximum is still accepted.
        if (hasContent && ++depth > maximumNestingDepth)
            return fail("elements nested too deeply");
        // A root with neither attributes nor content is the whole deck.
        if (!hasContent && !depth)
            goto done;
    }
    return fail("deck ends inside an element");
done:
    // The root has closed, so a byte left over is an error.
    if (position != length)
        return fail("data after the deck");
    return true;
}

String WBXMLDecoder::toXML(const char* rawData, size_t length, String& error)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(rawData);
    if (!validate(data, length, error))
        return String();
    if (length < 4 || length > 0x7FFFFFFF) {
        error = "deck too short";
        return String();
    }
    // These fields passed validate already; they are read again to learn the charset and which
    // bytes hold it.
    size_t position = 0;
    unsigned char version = data[position++];
    uint32_t publicId = 0;
    if (!readMultiByteInteger(data, length, position, publicId)) {
        error = "bad header";
        return String();
    }
    if (!publicId) {
        uint32_t index = 0;
        if (!readMultiByteInteger(data, length, position, index)) {
            error = "bad header";
            return String();
        }
    }
    // WBXML 1.0 has no charset field and is UTF-8 by default.
    uint32_t charset = mibUTF8;
    size_t charsetStart = position;
    if (version >= 1 && !readMultiByteInteger(data, length, position, charset)) {
        error = "bad header";
        return String();
    }
    size_t charsetEnd = position;
    // A charset of 0 names none and is taken as UTF-8, like the missing field of version 0.
    if (!charset)
        charset = mibUTF8;
    const char* name = charsetName(charset);
    if (!name) {
        error = String::format("unsupported charset %u", charset);
        return String();
    }

    Vector<unsigned char> deck(data, data + length);
    // For other charsets the converter is told the deck is UTF-8, and its output is decoded below
    // under the real name. US-ASCII needs none of this, being a subset of UTF-8.
    bool relabel = charset != mibUTF8 && charset != mibUSASCII && version >= 1;
    if (relabel) {
        // The old field may take several bytes while 106 fits in one: 2252 is stored as 0x91 0x4C
        // and becomes 0x6A. String table references count from the table's start, so the shift
        // does not disturb them.
        deck.erase(deck.begin() + charsetStart, deck.begin() + charsetEnd);
        deck.insert(deck.begin() + charsetStart, static_cast<unsigned char>(mibUTF8));
    }

    WBXMLGenXMLParams params;
    params.gen_type = WBXML_GEN_XML_COMPACT;
    params.lang = WBXML_LANG_UNKNOWN;
    params.charset = WBXML_CHARSET_UNKNOWN;
    params.indent = 0;
    params.keep_ignorable_ws = TRUE;
    WB_UTINY* xml = nullptr;
    WB_ULONG xmlLength = 0;
    // The converter is marked deprecated in favour of an object interface that does the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    WBXMLError result = wbxml_conv_wbxml2xml_withlen(deck.data(), static_cast<WB_ULONG>(deck.size()), &xml, &xmlLength, &params);
#pragma GCC diagnostic pop
    // Success without any output counts as a failure too, and output that comes with an error
    // still has to be freed.
    if (result != WBXML_OK || !xml) {
        error = String(reinterpret_cast<const char*>(wbxml_errors_string(result)));
        if (xml)
            wbxml_free(xml);
        return String();
    }
    String text = relabel ? TextEncoding(name).decode(reinterpret_cast<const char*>(xml), xmlLength) : String::fromUTF8(reinterpret_cast<const char*>(xml), xmlLength);
    // The buffer came from libwbxml2 and goes back through its own free function, after the text
    // has been decoded from it.
    wbxml_free(xml);
    return text;
}

} // namespace WebCore
